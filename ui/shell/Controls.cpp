/*
 * Builds configured JUCE controls and hands them over as unique_ptr, so the caller owns them and
 * keeps them alive while they are shown. Specialised makers start from a plain one and change what
 * differs. place() then adds a control to its parent without taking ownership. No state is kept
 * here and no callbacks are set, so wiring a control is left to its caller.
 */
#include "ui/shell/Controls.h"

#include "widgets/Q7Led.h"

namespace zor::controls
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

std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& text, juce::Colour colour)
{
    auto button = std::make_unique<juce::TextButton> (text);
    // The default colour is fully transparent and means "not given": the button then keeps the
    // look-and-feel's colour instead of being painted see-through.
    if (! colour.isTransparent())
        button->setColour (juce::TextButton::buttonColourId, colour);
    return button;
}

std::unique_ptr<juce::ImageButton> makeIconButton (zor::images::HeaderIcon icon)
{
    using zor::images::IconState;
    auto button = std::make_unique<juce::ImageButton>();
    // The first flag leaves the button's size alone, so the bounds its parent gives it decide how
    // large the picture is drawn.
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
    // Bounds are set before the child joins the parent, so the parent gets no child-bounds
    // callback for this first placement.
    if (! bounds.isEmpty())
        child.setBounds (bounds);
    parent.addAndMakeVisible (child);
}
} // namespace zor::controls
