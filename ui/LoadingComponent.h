#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The translucent overlay that covers a main view while the wave tables are built or loaded at
// the first start: a waiting text over an endless busy indicator.
class LoadingComponent : public juce::Component
{
public:
    static constexpr juce::uint32 overlayColour = 0xc0000000;
    static const char* const waitingText;

    LoadingComponent();
    ~LoadingComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getLabel() { return *label; }
    juce::ProgressBar& getProgressBar() { return *progressBar; }

private:
    double progress = -1.0; // negative: the progress bar shows its busy animation
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingComponent)
};
