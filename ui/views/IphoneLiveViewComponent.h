#pragma once

#include "ui/shell/MainComponentBase.h"

// The performance view (568 x 320) in its simplest form: a main view of its own with the
// breath indicator, and a "Main" button that closes it on the view that contains it.
class IphoneLiveViewComponent : public MainComponentBase
{
public:
    explicit IphoneLiveViewComponent (ZorAudioProcessor* processor);
    ~IphoneLiveViewComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::TextButton mainButton { "Main" };
    juce::Label numberLabel, nameLabel;
};
