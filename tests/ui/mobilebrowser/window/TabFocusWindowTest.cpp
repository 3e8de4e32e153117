// The mobile browser in a real window (a virtual display): focus moves only where a window
// has it, so the tab change's focus is looked at here.

#include "processor/core/ProcessorTestSupport.h"
#include "ui/ZorLookAndFeel.h"
#include "ui/browsers/IphoneProgramList.h"
#include "ui/browsers/IphonePresetListComponent.h"
#include "support/MessageLoop.h"

namespace
{
using zor::test::runMessageLoopUntil;

// Counted as a standalone application, the process gets the framework's X error handlers,
// which let a window manager's missing atoms pass. No application object is ever made.
const bool standaloneProcess = [] {
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

// A window holding `content`, shown and focused (bounded in time).
struct FocusedWindow
{
    explicit FocusedWindow (juce::Component& c) : content (c)
    {
        content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        content.setVisible (true);
        content.toFront (true);
        focused = runMessageLoopUntil ([this] {
            auto* peer = content.getPeer();
            // The window's own focus-in, which puts the focus into the content, comes
            // through the message loop after the system's answer.
            return peer != nullptr && peer->isFocused() && content.hasKeyboardFocus (true);
        });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    ~FocusedWindow() { content.removeFromDesktop(); }

    juce::Component& content;
    bool focused = false;
};

// Shows tab `index` of `tabs` and tells whether any control of that page holds the focus
// then (the tab change moves the focus at once; later focus events of the window are not
// looked at).
bool pageHoldsFocusAfterShowing (juce::TabbedComponent& tabs, int index)
{
    tabs.setCurrentTabIndex (index);
    auto* page = tabs.getTabContentComponent (index);
    return page != nullptr && page->hasKeyboardFocus (true);
}

struct MobileBrowserWindow : ::testing::Test
{
    MobileBrowserWindow() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~MobileBrowserWindow() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ZorLookAndFeel lookAndFeel;
    ZorAudioProcessor processor;
};

TEST_F (MobileBrowserWindow, ANewlyShownTabKeepsNoFocus)
{
    // The framework's own tab box hands a page it shows the focus: the window can tell.
    {
        juce::Component holder;
        holder.setSize (568, 320);
        juce::TabbedComponent plain (juce::TabbedButtonBar::TabsAtTop);
        holder.addAndMakeVisible (plain);
        plain.setBounds (holder.getLocalBounds());
        for (auto name : { "A", "B" })
        {
            auto* page = new juce::Component();
            page->setWantsKeyboardFocus (true);
            plain.addTab (name, juce::Colours::grey, page, true);
        }
        FocusedWindow window (holder);
        ASSERT_TRUE (window.focused);
        EXPECT_TRUE (pageHoldsFocusAfterShowing (plain, 1));
    }

    IphoneProgramList browser (&processor);
    FocusedWindow window (browser);
    ASSERT_TRUE (window.focused);
    auto& tabs = browser.getTabs();
    EXPECT_FALSE (pageHoldsFocusAfterShowing (tabs, 1)) << "Community";
    EXPECT_FALSE (pageHoldsFocusAfterShowing (tabs, 0)) << "Presets";

    // A table given the focus loses it when its page is shown again.
    browser.getPresetList()->getTable().grabKeyboardFocus();
    ASSERT_TRUE (browser.getPresetList()->hasKeyboardFocus (true));
    EXPECT_FALSE (pageHoldsFocusAfterShowing (tabs, 1));
    EXPECT_FALSE (pageHoldsFocusAfterShowing (tabs, 0));
}
} // namespace
