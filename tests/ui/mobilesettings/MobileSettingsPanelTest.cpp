/*
 * Drives the mobile settings panel in two settings: loose, from the fixture's makeMobilePanel, and
 * opened by the settings button of the mobile view inside a real editor. The loose panel is
 * measured and painted, since its geometry and colours need no owner. The editor tests follow
 * ownership: the view holds the panel, replaces it on a second click, drops it on "X" and keeps it
 * while the desktop view is shown. Quitting goes through the fixture's recorded services, so
 * alerts and the quit call are inspected instead of happening.
 */
#include "MobileSettingsFixture.h"

#include "ui/shell/MainComponentBase.h"
#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"

namespace
{
using MobileSettingsPanel = MobileSettingsFixture;
using Tab = IphoneSettingsComponent::Tab;

// Painted pixels are compared with these two, so they have to stay in step with what the panel and
// its tab box draw.
const juce::Colour background { 0xff202020 };
const juce::Colour tabColour { 0xffd3d3d3 };
} // namespace

//==============================================================================
TEST_F (MobileSettingsPanel, TitleCloseAndFourTabsAtTheBottom)
{
    auto& panel = makeMobilePanel();
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 568, 175));

    // Children in creation order: "X", title, tab box, the hidden "Quit App".
    ASSERT_EQ (panel.getNumChildComponents(), 4);
    // The casts check the kind as well as the position; the asserts that follow stop the test
    // before a null pointer is used.
    auto* close = dynamic_cast<juce::TextButton*> (panel.getChildComponent (0));
    auto* title = dynamic_cast<juce::Label*> (panel.getChildComponent (1));
    ASSERT_NE (close, nullptr);
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (panel.getChildComponent (2), &panel.getTabs());
    EXPECT_EQ (panel.getChildComponent (3), &panel.getQuitButton());

    EXPECT_EQ (close->getButtonText(), "X");
    // The button sits 8 pixels from the right edge: 536 + 24 = 560 of 568.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (536, 8, 24, 24));
    EXPECT_EQ (close->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff808080));
    EXPECT_EQ (close->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffb0b0b0));
    EXPECT_EQ (close->findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_EQ (panel.closeButton, close) << "the base closes the panel";

    EXPECT_EQ (title->getText(), "SETTINGS");
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (8, 8, 128, 24));
    EXPECT_FLOAT_EQ (title->getFont().getHeight(), 24.0f);
    EXPECT_FALSE (title->getFont().isBold());

    EXPECT_EQ (panel.getQuitButton().getButtonText(), "Quit App");
    // Ends at 416 + 88 = 504, which leaves 32 pixels before "X" at 536. The bounds are set even
    // though the button is hidden, so showing it needs no new layout.
    EXPECT_EQ (panel.getQuitButton().getBounds(), juce::Rectangle<int> (416, 8, 88, 24));
    EXPECT_FALSE (panel.getQuitButton().isVisible());

    auto& tabs = panel.getTabs();
    // The tab box starts right below the title row (8 + 24 = 32) and takes the remaining height,
    // 175 - 32 = 143.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 32, 568, 143));
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (tabs.getTabBarDepth(), 29);
    // Relative to the tab box, not the panel: 143 - 29 = 114, which is also the height left for a
    // page.
    EXPECT_EQ (tabs.getTabbedButtonBar().getBounds(), juce::Rectangle<int> (0, 114, 568, 29));
    EXPECT_EQ (tabs.getTabNames().joinIntoString (","), "AUDIO,MIDI,PRESETS,UI");
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);

    // Every page gets the content area, whichever tab is shown.
    for (int tab = 0; tab < 4; ++tab)
    {
        // The content component is the current tab's page, so each tab has to be selected before
        // its page can be measured.
        tabs.setCurrentTabIndex (tab);
        auto* shown = tabs.getCurrentContentComponent();
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (0, 0, 568, 114)) << tab;
        EXPECT_TRUE (shown->isVisible()) << tab;
        EXPECT_EQ (tabs.getTabBackgroundColour (tab), tabColour) << tab;
    }
}

TEST_F (MobileSettingsPanel, PanelAndEveryPageDrawOnDarkGrey)
{
    auto& panel = makeMobilePanel();
    auto& tabs = panel.getTabs();

    for (int tab = 0; tab < 4; ++tab)
    {
        tabs.setCurrentTabIndex (tab);
        // Painting the whole panel puts the pixels in panel coordinates: the page covers y 32 to
        // 145 and the tab bar 146 to 174. A point at y 145 is therefore the last row of the page.
        const auto image = zor::test::paint (panel);

        // The strip above the tab box, the page's free corners, and its bottom edge right above
        // the tab bar.
        for (auto [x, y] : { std::pair { 300, 2 }, { 200, 30 }, { 2, 34 }, { 565, 34 }, { 565, 144 }, { 300, 145 } })
            EXPECT_TRUE (zor::test::pixelIs (image, x, y, background)) << "tab " << tab;

        // The tab bar below the page is no longer the page's colour.
        EXPECT_FALSE (zor::test::near (image.getPixelAt (70, 160), background)) << "tab " << tab;
    }

    // Each tab draws in the tab colour; the current one is drawn over the others.
    tabs.setCurrentTabIndex (Tab::midiTab);
    // A fresh image is needed, because the one in the loop was painted before the MIDI tab was
    // selected.
    const auto image = zor::test::paint (panel);
    const auto tabArea = zor::test::boundsOfColour (image, tabColour, 12, { 0, 146, 568, 29 });
    // The search covers just the tab bar, from 32 + 114 = 146 down. A width above 500 out of 568
    // means the tab colour reaches close to both ends, not merely the selected tab.
    EXPECT_GT (tabArea.getWidth(), 500) << tabArea.toString();
}

TEST_F (MobileSettingsPanel, OpenedFromTheMobileViewReplacedAndClosedByX)
{
    auto& p = makeProcessor();
    // Set before the editor opens, because the flag decides which view the new editor shows; the
    // cast below relies on getting the mobile one.
    p.mobileEditor = true;
    openEditor();
    auto* view = dynamic_cast<IphoneMainComponent*> (p.getEditorComponent());
    ASSERT_NE (view, nullptr);
    ASSERT_NE (view->settingsButton, nullptr);

    view->handleButton (view->settingsButton);
    auto* first = view->getSettingsPanel();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), view);
    // JUCE paints children in order, so the last child lies over its siblings.
    EXPECT_EQ (view->getChildComponent (view->getNumChildComponents() - 1), first) << "on top";
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 568, 175));

    // A second click replaces the panel with a new one on "AUDIO" that reads the values again.
    first->getTabs().setCurrentTabIndex (Tab::uiTab);
    // The value is stored straight in the engine after the first panel was built. The text
    // "11:EXPRESSION" further down can then come only from a page that read the engine again.
    p.engine->glideCC.store (11);
    // A SafePointer turns null when its component is deleted. It has to be taken before the click,
    // since the raw pointer may not be used once the panel has gone.
    const juce::Component::SafePointer<juce::Component> firstAlive (first);
    view->handleButton (view->settingsButton);
    EXPECT_EQ (firstAlive, nullptr);
    auto* second = view->getSettingsPanel();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (second->getPage<SettingsPanel> (Tab::midiTab)->glideControlBox->getText(), "11:EXPRESSION");

    // "X" asks the view to close it: the panel is gone and so is the view's hold on it.
    const juce::Component::SafePointer<juce::Component> secondAlive (second);
    // The panel is deleted during its own button's click, so from here on only the SafePointer and
    // the view are looked at.
    click (*second->closeButton);
    EXPECT_EQ (secondAlive, nullptr);
    EXPECT_EQ (view->settingsPanel, nullptr);
    for (auto* child : view->getChildren())
        EXPECT_EQ (dynamic_cast<IphoneSettingsComponent*> (child), nullptr);

    // A panel held by no view closes nothing.
    auto& loose = makeMobilePanel();
    // The close request has no view to go to, so the panel stays in the fixture's mobilePanel.
    click (*loose.closeButton);
    EXPECT_NE (mobilePanel, nullptr);
}

TEST_F (MobileSettingsPanel, SwitchingToTheDesktopViewKeepsThePanelInTheMobileView)
{
    auto& p = makeProcessor();
    p.mobileEditor = true;
    auto& e = openEditor();
    auto* mobileView = e.getMobileView();
    ASSERT_NE (mobileView, nullptr);
    // The cast gives both sides the same pointer type, and the base address is what gets compared.
    ASSERT_EQ (e.getCurrentView(), static_cast<juce::Component*> (mobileView));

    mobileView->handleButton (mobileView->settingsButton);
    auto* panel = mobileView->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    // Watches for deletion across the switch, which would leave the raw panel pointer dangling.
    const juce::Component::SafePointer<juce::Component> alive (panel);

    auto* uiPage = panel->getPage<IphoneUISerttingsComponent> (Tab::uiTab);
    click (button (*uiPage, "Switch to Desktop View"));
    // The page's button changes the processor's flag and the editor's current view together.
    EXPECT_FALSE (p.mobileEditor);
    EXPECT_EQ (e.getCurrentView(), static_cast<juce::Component*> (e.getDesktopView()));
    EXPECT_NE (alive, nullptr) << "the mobile view is detached, not deleted";
    EXPECT_EQ (panel->getParentComponent(), mobileView);

    // Back on the mobile view the same panel is still open.
    p.setMobileEditor (true);
    EXPECT_EQ (e.getCurrentView(), static_cast<juce::Component*> (mobileView));
    // Comparing with the old pointer proves that nothing was rebuilt: the view kept its panel
    // while it was off screen.
    EXPECT_EQ (mobileView->settingsPanel.get(), panel);
}

TEST_F (MobileSettingsPanel, QuitAsksFirstAndOnlyInTheStandaloneApplication)
{
    // In the answers, 1 confirms and 2 declines. Rows with asked set to false never use their
    // answer, as no alert appears.
    struct Row { WrapperType type; int answer; bool asked; bool quits; };
    const Row rows[] = {
        { WrapperType::wrapperType_Standalone, 2, true, false },
        { WrapperType::wrapperType_Standalone, 1, true, true },
        { WrapperType::wrapperType_VST3, 1, false, false },
        { WrapperType::wrapperType_AudioUnitv3, 1, false, false },
    };

    for (const auto& row : rows)
    {
        // The wrapper type is given on building, so each row gets a new panel, and the editor is
        // opened afterwards to give the alert a view to cover.
        auto& panel = rebuild (row.type);
        openEditor();
        // Drops whatever building and opening recorded, so a "quit" found below comes from this
        // row's click.
        recorded.calls.clear();

        click (panel.getQuitButton());
        // An assert, because front() below needs an alert to be there.
        ASSERT_EQ (recorded.alerts.size(), row.asked ? 1u : 0u) << (int) row.type;
        if (row.asked)
        {
            const auto& alert = recorded.alerts.front();
            EXPECT_EQ (alert.kind, SettingsServices::AlertKind::yesNo);
            EXPECT_EQ (alert.title, "Quit");
            EXPECT_EQ (alert.message, "Are you sure to quit from the app?");
            EXPECT_EQ (alert.cover, processor->getEditorComponent()) << "over the open editor's view";
            // The click alone only raises the question; the recorded callback is answered here,
            // and that answer decides whether "quit" is called.
            recorded.answerAlert (row.answer);
        }
        EXPECT_EQ (recorded.calls.contains ("quit"), row.quits) << (int) row.type << " answer " << row.answer;
    }
}
