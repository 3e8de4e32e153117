#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The effects tab box of the desktop view: each tab carries a small lamp before its text that
// is lit while the tab's effect is on.
class ZorFxTabbedComponent : public juce::TabbedComponent
{
public:
    // The lamp: a red bar, dark red while unlit. 10 x 30.
    class CustomTabButton : public juce::Component
    {
    public:
        static constexpr juce::uint32 litColour = 0xffff0000;
        static constexpr juce::uint32 unlitColour = 0xff8b0000;

        CustomTabButton();
        void paint (juce::Graphics&) override;

        bool lit = false;
    };

    explicit ZorFxTabbedComponent (juce::TabbedButtonBar::Orientation = juce::TabbedButtonBar::TabsAtTop);

    // The lamp of a tab; null for an index without a tab.
    CustomTabButton* getLamp (int tabIndex) const;

    // Sets a tab's lamp and repaints it when the flag changed; false when nothing changed.
    bool setLampLit (int tabIndex, bool lit);

protected:
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;
};
