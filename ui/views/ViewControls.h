#pragma once

#include "ui/ZorImages.h"
#include "ui/ZorKeyboard.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace q7juce { class Q7Led; }

// Control makers shared by the main views (desktop card, mobile main view, live view).
namespace zor::views
{
// A plain label: font height, plain style, not editable; its in-place editor draws black text
// on a transparent ground.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, float fontHeight, juce::Justification);

// A view's program name: a plain label whose in-place editor takes the look-and-feel's text
// editor colours, as the desktop board's name does, so what the player types stays legible on
// the dark header band.
std::unique_ptr<juce::Label> makeProgramNameLabel (const juce::String& text, float fontHeight, juce::Justification);

// A controller indicator on the unipolar or the bipolar strip (101 frames).
std::unique_ptr<q7juce::Q7Led> makeIndicator (bool bipolar);

// A text button; a non-transparent colour sets its button colour.
std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& text, juce::Colour colour = {});

// An icon button with the icon's three 128 x 128 pictures, scaled to the button with their
// proportions kept, full opacity, no overlay colour.
std::unique_ptr<juce::ImageButton> makeIconButton (zor::images::HeaderIcon icon);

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

// The view's grey for its text buttons.
inline const juce::Colour buttonColour { 0xff505050 };

// An octave button of an on-screen keyboard: a text button in the button grey with all edges
// connected.
std::unique_ptr<juce::TextButton> makeOctaveButton (const juce::String& text);

// Adds `child` to `parent` as a visible child, above the children added before it; a
// non-empty `bounds` places it (an empty one leaves it to the parent's resized()).
void place (juce::Component& parent, juce::Component& child, juce::Rectangle<int> bounds = {});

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
