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

std::unique_ptr<q7juce::Q7Led> makeIndicator (bool bipolar)
{
    return std::make_unique<q7juce::Q7Led> (bipolar ? zor::images::bipolarIndicatorStrip()
                                                    : zor::images::unipolarIndicatorStrip(),
                                            zor::images::indicatorFrames);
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
} // namespace zor::views
