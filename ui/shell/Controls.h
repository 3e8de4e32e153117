#pragma once

#include "ui/ZorImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace q7juce { class Q7Led; }

// Control makers shared by everything the editor shows (the main views, the live view, the
// mobile browser and its write-slot picker).
namespace zor::controls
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

// The views' grey for their text buttons.
inline const juce::Colour buttonColour { 0xff505050 };

// An octave button of an on-screen keyboard: a text button in the button grey with all edges
// connected.
std::unique_ptr<juce::TextButton> makeOctaveButton (const juce::String& text);

// Adds `child` to `parent` as a visible child, above the children added before it; a
// non-empty `bounds` places it (an empty one leaves it to the parent's resized()).
void place (juce::Component& parent, juce::Component& child, juce::Rectangle<int> bounds = {});
} // namespace zor::controls
