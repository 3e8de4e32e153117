#pragma once

#include "ui/pages/SectionPage.h"

// Filter 3: on/off, number of stages, frequency, resonance and mix.
class IphoneFilter3Editor : public SectionPage
{
public:
    IphoneFilter3Editor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneFilter3Editor() override;
};
