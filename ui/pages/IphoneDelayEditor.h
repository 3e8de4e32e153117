#pragma once

#include "ui/ZorLookAndFeel.h"
#include "ui/pages/EffectPage.h"

// One of the two delays (index 0 or 1): time (seconds), feedback, lowpass and highpass (Hz)
// and wet/dry.
class IphoneDelayEditor : public EffectPage
{
public:
    IphoneDelayEditor(ZorAudioProcessor* processor, FlickListener* flickListener, int delayIndex);
    ~IphoneDelayEditor() override;

    const int delayIndex;

private:
    ZorLookAndFeelHz hzLookAndFeel;
    ZorLookAndFeelSec secLookAndFeel;
};
