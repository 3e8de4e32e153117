#pragma once

#include "ui/pages/SectionPage.h"

// Two neighbouring modulation-matrix slots (firstSlot 0, 2, 4 or 6 and the next): two
// sources, a destination and a depth each.
class IphoneModEditor : public SectionPage
{
public:
    IphoneModEditor(ZorAudioProcessor* processor, FlickListener* flickListener, int firstSlot);
    ~IphoneModEditor() override;

    // Host parameters of matrix slot s: source 1, source 2, destination, depth from here.
    static constexpr int firstParameter = 84;

    const int firstSlot;
    const int parameterOffset;
};
