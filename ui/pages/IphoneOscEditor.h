#pragma once

#include "ui/pages/SectionPage.h"

// One oscillator (index 0 to 3): sync and outputs, pitch, the three waveform levels, pulse
// width (oscillator 4: noise level and lo-fi) and the second waveform's choice.
class IphoneOscEditor : public SectionPage
{
public:
    IphoneOscEditor(ZorAudioProcessor* processor, FlickListener* flickListener, int oscIndex);
    ~IphoneOscEditor() override;

    void paint(juce::Graphics& g) override;

    const int oscIndex;
};
