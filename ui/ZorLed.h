#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An indicator lamp: a frame of a film strip chosen by `value`, or without a strip a black
// disc under a disc of `ledColour` whose opacity follows `value` (0 to 1).
class ZorLed : public juce::Component
{
public:
    ZorLed() = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Store the value or colour and repaint (the value only when it changed).
    void setValue (float newValue);
    void setLedColour (juce::Colour newColour);

    const juce::Image* filmStrip = nullptr; // not owned
    juce::int32 frameCount = 0;
    float value = 0.0f;
    juce::Colour ledColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorLed)
};
