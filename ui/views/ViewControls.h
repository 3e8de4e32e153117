#pragma once

#include "ui/ZorKeyboard.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace q7juce { class Q7Led; }

// Groups of controls the mobile main view and the live view both lay out.
namespace zor::views
{
// The five controller indicators with their labels, in the order they are added (later ones
// above earlier ones): pitch bend, glide, raw vibrato, vibrato, breath; each label before its
// indicator but for breath, whose indicator comes first.
struct Indicators
{
    enum { pitchBend, glide, rawVibrato, vibrato, breath, count };
    std::unique_ptr<juce::Label> labels[count];
    std::unique_ptr<q7juce::Q7Led> leds[count];

    // Creates them (labels at the font height, centred-left), places them and adds them to
    // `parent` as visible children.
    void addTo (juce::Component& parent, float fontHeight, const juce::Rectangle<int> (&labelBounds)[count],
                const juce::Rectangle<int> (&ledBounds)[count]);
    void fillSlots (q7juce::Q7Led*& pitchBendLed, q7juce::Q7Led*& glideLed, q7juce::Q7Led*& rawVibratoLed,
                    q7juce::Q7Led*& vibratoLed, q7juce::Q7Led*& breathLed) const;
};

// The on-screen keyboard with its octave buttons, 64 high: "<" at the left edge, the keyboard
// (510 wide) centred, ">" at the right edge; the keyboard plays the view's key state, both
// buttons are in the button grey with all edges connected.
struct KeyboardStrip
{
    std::unique_ptr<ZorKeyboard> keyboard;
    std::unique_ptr<juce::TextButton> octaveUp, octaveDown;
    int top = 0;

    // Creates them and adds them to `parent` as visible children (keyboard, ">", "<"), "<"
    // already at (0, stripTop), 29 x 64.
    void addTo (juce::Component& parent, juce::MidiKeyboardState& state, int stripTop);
    // Places the keyboard and ">" for a parent `width` wide (from its resized()).
    void layOut (int width) const;
};
} // namespace zor::views
