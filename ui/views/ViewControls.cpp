#include "ui/views/ViewControls.h"

#include "widgets/Q7Led.h"

namespace zor::views
{
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, float fontHeight, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (juce::Font (fontHeight, juce::Font::plain));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    return label;
}

std::unique_ptr<juce::Label> makeProgramNameLabel (const juce::String& text, float fontHeight, juce::Justification justification)
{
    auto label = makeLabel (text, fontHeight, justification);
    label->removeColour (juce::Label::textWhenEditingColourId);
    return label;
}

std::unique_ptr<q7juce::Q7Led> makeIndicator (bool bipolar)
{
    return std::make_unique<q7juce::Q7Led> (bipolar ? zor::images::bipolarIndicatorStrip()
                                                    : zor::images::unipolarIndicatorStrip(),
                                            zor::images::indicatorFrames);
}

void Indicators::addTo (juce::Component& parent, float fontHeight, const juce::Rectangle<int> (&labelBounds)[count],
                        const juce::Rectangle<int> (&ledBounds)[count])
{
    static const char* const names[count] = { "PITCH B.", "GLIDE", "VIB.RAW", "VIBRATO", "BREATH" };
    static const bool bipolar[count] = { true, false, false, true, false };
    for (int i = 0; i < count; ++i)
    {
        labels[i] = makeLabel (names[i], fontHeight, juce::Justification::centredLeft);
        labels[i]->setBounds (labelBounds[i]);
        leds[i] = makeIndicator (bipolar[i]);
        leds[i]->setBounds (ledBounds[i]);
        if (i == breath)
            parent.addAndMakeVisible (*leds[i]);
        parent.addAndMakeVisible (*labels[i]);
        if (i != breath)
            parent.addAndMakeVisible (*leds[i]);
    }
}

void Indicators::fillSlots (q7juce::Q7Led*& pitchBendLed, q7juce::Q7Led*& glideLed, q7juce::Q7Led*& rawVibratoLed,
                            q7juce::Q7Led*& vibratoLed, q7juce::Q7Led*& breathLed) const
{
    pitchBendLed = leds[pitchBend].get();
    glideLed = leds[glide].get();
    rawVibratoLed = leds[rawVibrato].get();
    vibratoLed = leds[vibrato].get();
    breathLed = leds[breath].get();
}

std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& text, juce::Colour colour)
{
    auto button = std::make_unique<juce::TextButton> (text);
    if (! colour.isTransparent())
        button->setColour (juce::TextButton::buttonColourId, colour);
    return button;
}

std::unique_ptr<juce::ImageButton> makeIconButton (zor::images::HeaderIcon icon)
{
    using zor::images::IconState;
    auto button = std::make_unique<juce::ImageButton>();
    button->setImages (false, true, true,
                       zor::images::headerIcon (icon, IconState::normal), 1.0f, {},
                       zor::images::headerIcon (icon, IconState::over), 1.0f, {},
                       zor::images::headerIcon (icon, IconState::down), 1.0f, {});
    return button;
}

std::unique_ptr<juce::TextButton> makeOctaveButton (const juce::String& text)
{
    auto button = makeTextButton (text, buttonColour);
    button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                               | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    return button;
}

void place (juce::Component& parent, juce::Component& child, juce::Rectangle<int> bounds)
{
    if (! bounds.isEmpty())
        child.setBounds (bounds);
    parent.addAndMakeVisible (child);
}

void KeyboardStrip::addTo (juce::Component& parent, juce::MidiKeyboardState& state, int stripTop)
{
    top = stripTop;
    keyboard = std::make_unique<ZorKeyboard> (state);
    place (parent, *keyboard);
    octaveUp = makeOctaveButton (">");
    place (parent, *octaveUp);
    octaveDown = makeOctaveButton ("<");
    place (parent, *octaveDown, { 0, top, 29, 64 });
}

void KeyboardStrip::layOut (int width) const
{
    keyboard->setBounds (width / 2 - 255, top, 510, 64);
    octaveUp->setBounds (width - 29, top, 29, 64);
}
} // namespace zor::views
