/*
 * Shows a value as a film strip frame or as the opacity of a coloured disc. The setters repaint,
 * whereas writing the public fields directly does not.
 */
#include "ui/ZorLed.h"

#include "widgets/Q7Led.h"

#include <cmath>

void ZorLed::paint (juce::Graphics& g)
{
    if (filmStrip != nullptr)
    {
        q7juce::drawFilmStripFrame (g, *filmStrip, frameCount, q7juce::Q7Led::frameIndex (frameCount, value),
                                    getLocalBounds());
        return;
    }

    // The clamp alone would not catch a NaN, so it is turned into 0 first. A value of 0.2 gives
    // alpha 51.
    const float level = std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black);
    g.fillEllipse (area);
    g.setColour (ledColour.withAlpha ((juce::uint8) juce::roundToInt (level * 255.0f)));
    g.fillEllipse (area);
}

void ZorLed::resized()
{
}

void ZorLed::setValue (float newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    repaint();
}

void ZorLed::setLedColour (juce::Colour newColour)
{
    ledColour = newColour;
    repaint();
}
