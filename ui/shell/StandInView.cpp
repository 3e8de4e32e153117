/*
 * Draws a titled, bordered box with a row of buttons, and listens to the processor from
 * construction to destruction.
 */
#include "ui/shell/StandInView.h"

StandInView::StandInView (ZorAudioProcessor* p, const juce::String& title, int width, int height)
    : processor (p)
{
    setName (title);
    setSize (width, height);
    if (processor != nullptr)
        processor->addListener (this);
}

StandInView::~StandInView()
{
    if (processor != nullptr)
        processor->removeListener (this);
}

juce::TextButton& StandInView::addButton (const juce::String& text, std::function<void()> onClick)
{
    // The array owns the button, so the returned reference lasts as long as the view.
    auto* button = buttons.add (new juce::TextButton (text));
    button->onClick = std::move (onClick);
    addAndMakeVisible (button);
    resized();
    return *button;
}

void StandInView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c1c));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRect (getLocalBounds(), 2);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.setFont (juce::Font (juce::jmax (12.0f, (float) getHeight() / 24.0f)));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred);
}

void StandInView::resized()
{
    // Each button takes 120 px less 2 px at either side: the first starts at x = 10, the second at
    // 8 + 120 + 2 = 130.
    auto row = getLocalBounds().reduced (8).removeFromTop (28);
    for (auto* button : buttons)
        button->setBounds (row.removeFromLeft (120).reduced (2, 0));
}
