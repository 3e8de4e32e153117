#pragma once

#include "ui/pages/EffectPage.h"

// The reverb: room size, width, high damping and wet/dry.
class IphoneReverbEditor : public EffectPage
{
public:
    IphoneReverbEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneReverbEditor() override;
};
