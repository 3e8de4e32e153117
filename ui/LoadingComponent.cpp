/*
 * Lays a text and a busy indicator over a translucent ground. The progress bar keeps a reference
 * to the progress member and reads it by itself, so no caller has to drive the animation.
 */
#include "ui/LoadingComponent.h"

const char* const LoadingComponent::waitingText =
    "Getting ready to play beautiful sounds...\n"
    "We need to run this one-time setup. This might take a few minutes, please don't close the app.";

LoadingComponent::LoadingComponent()
{
    label = std::make_unique<juce::Label> (juce::String(), waitingText);
    label->setFont (juce::Font (15.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false);
    addAndMakeVisible (*label);

    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setColour (juce::ProgressBar::backgroundColourId, juce::Colours::transparentBlack);
    progressBar->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffffffff));
    addAndMakeVisible (*progressBar);

    // Calls resized, which uses the label and the bar, so both must exist by now.
    setSize (640, 320);
}

LoadingComponent::~LoadingComponent()
{
    progressBar.reset();
    label.reset();
}

void LoadingComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (overlayColour));
}

void LoadingComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 640 x 320 the label takes 608 x 56 at (16, 72) and the bar 64 x 64 at (288, 144), 16
    // pixels below it.
    label->setBounds (w / 2 - (w - 32) / 2, h / 2 - 88, w - 32, 56);
    progressBar->setBounds (w / 2 - 32, h / 2 - 16, 64, 64);
}
