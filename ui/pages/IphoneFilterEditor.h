#pragma once

#include "ui/pages/SectionPage.h"

// Filter 1 or 2 (index 0 or 1): type, cutoff, resonance, key tracking, breath amount and
// breath source.
class IphoneFilterEditor : public SectionPage
{
public:
    IphoneFilterEditor(ZorAudioProcessor* processor, FlickListener* flickListener, int filterIndex);
    ~IphoneFilterEditor() override;

    const int filterIndex;
};
