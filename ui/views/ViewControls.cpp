/*
 * Creates two groups of controls, attaches them to a parent component and keeps owning them. In
 * both groups addTo has to run first: fillSlots hands out pointers to what it made, and layOut
 * dereferences them. The order of attachment is also the stacking order, so reordering the calls
 * changes which control is drawn on top.
 */
#include "ui/views/ViewControls.h"

#include "ui/shell/Controls.h"
#include "widgets/Q7Led.h"

namespace zor::views
{
using zor::controls::place;

void Indicators::addTo (juce::Component& parent, float fontHeight, const juce::Rectangle<int> (&labelBounds)[count],
                        const juce::Rectangle<int> (&ledBounds)[count])
{
    static const char* const names[count] = { "PITCH B.", "GLIDE", "VIB.RAW", "VIBRATO", "BREATH" };
    static const bool bipolar[count] = { true, false, false, true, false };
    for (int i = 0; i < count; ++i)
    {
        labels[i] = zor::controls::makeLabel (names[i], fontHeight, juce::Justification::centredLeft);
        labels[i]->setBounds (labelBounds[i]);
        leds[i] = zor::controls::makeIndicator (bipolar[i]);
        leds[i]->setBounds (ledBounds[i]);
        if (i == breath)
            parent.addAndMakeVisible (*leds[i]);
        parent.addAndMakeVisible (*labels[i]);
        if (i != breath)
            parent.addAndMakeVisible (*leds[i]);
    }
}

// The slots receive borrowed pointers: null before addTo has run, and dangling once this group is
// destroyed or addTo replaces its indicators.
void Indicators::fillSlots (q7juce::Q7Led*& pitchBendLed, q7juce::Q7Led*& glideLed, q7juce::Q7Led*& rawVibratoLed,
                            q7juce::Q7Led*& vibratoLed, q7juce::Q7Led*& breathLed) const
{
    pitchBendLed = leds[pitchBend].get();
    glideLed = leds[glide].get();
    rawVibratoLed = leds[rawVibrato].get();
    vibratoLed = leds[vibrato].get();
    breathLed = leds[breath].get();
}

void KeyboardStrip::addTo (juce::Component& parent, juce::MidiKeyboardState& state, int stripTop)
{
    top = stripTop;
    keyboard = std::make_unique<ZorKeyboard> (state);
    place (parent, *keyboard);
    octaveUp = zor::controls::makeOctaveButton (">");
    place (parent, *octaveUp);
    octaveDown = zor::controls::makeOctaveButton ("<");
    // Placed once here, since its position does not depend on the parent's width.
    place (parent, *octaveDown, { 0, top, 29, 64 });
}

void KeyboardStrip::layOut (int width) const
{
    // At width 568 the keyboard starts at 284 - 255 = 29 and ends at 539, exactly between the two
    // 29-wide buttons.
    keyboard->setBounds (width / 2 - 255, top, 510, 64);
    octaveUp->setBounds (width - 29, top, 29, 64);
}
} // namespace zor::views
