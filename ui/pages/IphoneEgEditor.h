#pragma once

#include "ui/pages/SectionPage.h"

// One envelope (index 0 to 3): attack, decay, sustain, release and retrigger.
class IphoneEgEditor : public SectionPage
{
public:
    IphoneEgEditor(ZorAudioProcessor* processor, FlickListener* flickListener, int egIndex);
    ~IphoneEgEditor() override;

    const int egIndex;
};
