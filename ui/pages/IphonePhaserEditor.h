#pragma once

#include "ui/ZorLookAndFeel.h"
#include "ui/pages/EffectPage.h"

// The phaser: stereo, rate (Hz), feedback, high damping and wet/dry.
class IphonePhaserEditor : public EffectPage
{
public:
    IphonePhaserEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphonePhaserEditor() override;

private:
    ZorLookAndFeelHz hzLookAndFeel;
};
