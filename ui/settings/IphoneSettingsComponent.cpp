/*
 * Builds the mobile settings panel: a few controls from a row table, plus a tab box holding four
 * pages that each load their own values. The constructor builds the rows first, because the quit
 * button is found by its row index, then fills the tab box and sets the size last. Clicks come in
 * through buttonClicked, which keeps the quit button for itself and hands the others to
 * SettingsPanel.
 */
#include "ui/settings/IphoneSettingsComponent.h"

#include "ui/settings/IphoneSettingsPages.h"

namespace
{
using Kind = SettingsPanel::Kind;
using Slot = SettingsPanel::Slot;
using Placement = SettingsPanel::Placement;

// Zero-based index of "Quit App" in rows. build makes one control per row in the same order, so
// moving that row means changing this number.
constexpr int quitRow = 2;

// In creation order; the tab box comes between the title and "Quit App".
const SettingsPanel::Row rows[] = {
    { Kind::whiteTextButton, "X", { 252, 8, 24, 24 }, 0.0f, Slot::close, Placement::fromCentre },
    { Kind::label, "SETTINGS", { 8, 8, 128, 24 }, 24.0f },
    { Kind::whiteTextButton, "Quit App", { 132, 8, 88, 24 }, 0.0f, Slot::none, Placement::fromCentre },
};
} // namespace

IphoneSettingsComponent::IphoneSettingsComponent (ZorAudioProcessor* p) : SettingsPanel (p)
{
    build (rows);
    // build makes each control visible, so hiding has to come after it.
    getQuitButton().setVisible (false);

    addAndMakeVisible (tabs);
    tabs.setTabBarDepth (tabBarDepth);
    // Tabs are numbered in the order they are added, and enum Tab is used as that number, so both
    // orders must stay the same.
    tabs.addTab (TRANS ("AUDIO"), tabColour, new IphoneAudioSettingsComponent (p), true);
    tabs.addTab (TRANS ("MIDI"), tabColour, new IphoneMidiSettingsComponent (p), true);
    tabs.addTab (TRANS ("PRESETS"), tabColour, new IphonePresetsSettingsComponent (p), true);
    tabs.addTab (TRANS ("UI"), tabColour, new IphoneUISerttingsComponent (p), true);
    tabs.setCurrentTabIndex (audioTab);
    // The box ends at 32 + 143 = 175, the panel's height; less the 29 of the tab bar, 114 remain
    // for a page.
    tabs.setBounds (tabBoxBounds);
    tabs.setIndent (0);
    tabs.setOutline (0);

    // "Quit App" lies above the tab box, as it was created after it.
    getQuitButton().toFront (false);

    initialize();
    // Setting the size runs resized, which places the centred rows: "X" lands at 568 / 2 + 252 =
    // 536.
    setSize (width, height);
}

juce::Button& IphoneSettingsComponent::getQuitButton() const
{
    return *dynamic_cast<juce::Button*> (control (quitRow));
}

void IphoneSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void IphoneSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button == &getQuitButton())
        askToQuit();
    else
        SettingsPanel::buttonClicked (button); // "X" closes this panel: nothing of it is touched afterwards
}

void IphoneSettingsComponent::askToQuit()
{
    if (! isStandalone())
        return;

    // The callback captures its own copy of this function and not the panel, so an answer that
    // arrives after the panel is gone still works.
    auto quit = services.quitApplication;
    showAlert (SettingsServices::AlertKind::yesNo, TRANS ("Quit"), TRANS ("Are you sure to quit from the app?"),
               [quit] (int button) {
                   if (button == 1 && quit)
                       quit();
               });
}
