#pragma once

#include "ui/pages/SectionPage.h"

// Both amplifiers: level, breath amount and the breath source the amount scales.
class IphoneAmpEditor : public SectionPage
{
public:
    IphoneAmpEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneAmpEditor() override;
};
