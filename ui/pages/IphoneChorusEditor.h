#pragma once

#include "ui/ZorLookAndFeel.h"
#include "ui/pages/EffectPage.h"

// The chorus: rate (Hz), depth and mix.
class IphoneChorusEditor : public EffectPage
{
public:
    IphoneChorusEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneChorusEditor() override;

private:
    ZorLookAndFeelHz hzLookAndFeel;
};
