/*
 * Gives each tab a lamp and switches it by tab index. The framework calls createTabButton as tabs
 * are added; the lamp is stored as the button's extra component, where getLamp looks it up again
 * for setLampLit.
 */
#include "ui/ZorFxTabbedComponent.h"

ZorFxTabbedComponent::CustomTabButton::CustomTabButton()
{
    setSize (10, 30);
}

void ZorFxTabbedComponent::CustomTabButton::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (lit ? litColour : unlitColour));
    // At 10 x 30 the bar is 6 x 24.
    g.fillRect (2, 3, getWidth() - 4, getHeight() - 6);
}

ZorFxTabbedComponent::ZorFxTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation)
{
}

juce::TabBarButton* ZorFxTabbedComponent::createTabButton (const juce::String& tabName, int)
{
    auto* button = new juce::TabBarButton (tabName, getTabbedButtonBar());
    // The button owns the lamp, so a pointer from getLamp is valid only as long as its tab exists.
    button->setExtraComponent (new CustomTabButton(), juce::TabBarButton::beforeText);
    return button;
}

ZorFxTabbedComponent::CustomTabButton* ZorFxTabbedComponent::getLamp (int tabIndex) const
{
    if (auto* button = getTabbedButtonBar().getTabButton (tabIndex))
        return dynamic_cast<CustomTabButton*> (button->getExtraComponent());
    return nullptr;
}

bool ZorFxTabbedComponent::setLampLit (int tabIndex, bool lit)
{
    auto* lamp = getLamp (tabIndex);
    if (lamp == nullptr || lamp->lit == lit)
        return false;
    lamp->lit = lit;
    lamp->repaint();
    return true;
}
