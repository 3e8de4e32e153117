#pragma once

#include "ui/pages/SectionPage.h"

// Breath response and the master controls: analog, EQ low and high, tune and volume.
class IphoneMasterEditor : public SectionPage
{
public:
    IphoneMasterEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneMasterEditor() override;
};
