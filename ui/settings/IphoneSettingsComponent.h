#pragma once

#include "ui/settings/SettingsPanel.h"

// The settings panel of the mobile view (568 x 175): the title "SETTINGS" and the "X" above a
// tab box whose tabs "AUDIO", "MIDI", "PRESETS" and "UI" sit at the bottom (the pages are in
// IphoneSettingsPages.h). Every panel is new: it opens on "AUDIO" and its pages read their
// values once. The view that opened it owns it; its "X" asks that view to close it.
//
// "Quit App" is built hidden and nothing shows it. It quits only the standalone application:
// in a plug-in the message loop belongs to the host.
class IphoneSettingsComponent : public SettingsPanel
{
public:
    static constexpr int width = 568;
    static constexpr int height = 175;
    static constexpr int tabBarDepth = 29;
    static inline const juce::Rectangle<int> tabBoxBounds { 0, 32, 568, 143 };
    static inline const juce::Colour panelBackground { 0xff202020 };
    static inline const juce::Colour tabColour { 0xffd3d3d3 };

    enum Tab { audioTab, midiTab, presetsTab, uiTab };

    // The tab box owns the pages and deletes them with itself.
    explicit IphoneSettingsComponent (ZorAudioProcessor* processor);

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    juce::TabbedComponent& getTabs() { return tabs; }
    // The page of a tab; its type is the class of that tab's page.
    template <typename Page>
    Page* getPage (Tab tab) { return dynamic_cast<Page*> (tabs.getTabContentComponent (tab)); }

    juce::Button& getQuitButton() const;

private:
    // Asks "Quit" / "Are you sure to quit from the app?"; Yes ends the standalone application.
    void askToQuit();

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtBottom };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneSettingsComponent)
};
