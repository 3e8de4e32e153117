// Switching views, the panels over them, the release check and what the editor leaves
// behind when it goes.

#include "EditorTestSupport.h"

#include "engine/ZorCore.h"
#include "ui/ZorLookAndFeel.h"
#include "ui/browsers/IphoneProgramList.h"
#include "ui/browsers/MacProgramListComponent.h"
#include "ui/settings/MacInfoComponent.h"
#include "ui/settings/MacMiniSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"
#include "ui/app/ReleaseCheck.h"
#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"
#include "widgets/Q7AlertComponent.h"

#include <stdexcept>

namespace
{
using app_test::EditorFixture;
using Editor = EditorFixture;

// The panels lying on a view (its own controls aside).
int panelsOn (const juce::Component& view)
{
    // Counts direct children only. The casts are joined with ||, so one child adds at most 1 even
    // if it matched several of these types.
    int n = 0;
    for (auto* child : view.getChildren())
        if (dynamic_cast<IphoneProgramList*> (child) != nullptr || dynamic_cast<MacProgramListComponent*> (child) != nullptr
            || dynamic_cast<SettingsPanel*> (child) != nullptr || dynamic_cast<MacInfoComponent*> (child) != nullptr)
            ++n;
    return n;
}

TEST_F (Editor, OpensAsTheProgramsEditorWithItsLookAndFeel)
{
    // The scale is a static that outlives a test, so it is put to 1 first. The 2 checked below can
    // then only come from opening the editor.
    q7juce::Q7AlertComponent::alertScale = 1.0f;
    ASSERT_TRUE (processor_test::waitForWaveTables (*processor)); // no loading overlay over the view
    auto& e = openEditor();

    EXPECT_EQ (ZorAudioProcessorEditor::of (*processor), &e);
    EXPECT_EQ (processor->getEditorComponent(), e.getDesktopView());
    EXPECT_NE (dynamic_cast<ZorLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_FLOAT_EQ (q7juce::Q7AlertComponent::alertScale, 2.0f);
    EXPECT_EQ (e.getMobileView(), nullptr); // created on first use only

    // The view drawn at its size, the editor black where the view does not reach.
    e.setSize (1752, 1100);
    // Passing false keeps the whole 1752 x 1100 area in the image, without clipping it to the
    // component. Column 1751 is its last, and row 1000 lies under a view that ends at 888.
    const auto image = e.createComponentSnapshot ({ 0, 0, 1752, 1100 }, false);
    EXPECT_EQ (image.getPixelAt (1751, 480).getARGB(), 0xff242424); // the board's right margin
    EXPECT_EQ (image.getPixelAt (600, 150).getARGB(), 0xff323e44);  // a card on the board
    EXPECT_EQ (image.getPixelAt (900, 1000).getARGB(), 0xff000000); // the editor below it
    // The two checks that follow need the editor gone, and `e` must not be used after this.
    closeEditor();

    // The framework's look-and-feel comes back with the last editor.
    EXPECT_EQ (dynamic_cast<ZorLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (processor->getEditorComponent(), nullptr);
}

// Goes from desktop to mobile and back with a panel open, and compares addresses taken before each
// switch. The pointers stay usable because the editor keeps the view it is not showing.
TEST_F (Editor, SwitchingViewsKeepsBothViewsAndTheirPanels)
{
    auto& e = openEditor();
    auto* desktop = e.getDesktopView();
    e.showInfo (true);
    auto* info = e.getInfoPanel();
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getParentComponent(), desktop);
    EXPECT_EQ (info->getBounds(), juce::Rectangle<int> (0, 0, 1752, 888));

    // The switch is asked of the processor, and no message loop runs before the checks, so the
    // editor must have changed over by the time this returns.
    processor->setMobileEditor (true);
    auto* mobile = e.getMobileView();
    ASSERT_NE (mobile, nullptr);
    EXPECT_EQ (e.getCurrentView(), mobile);
    EXPECT_EQ (processor->getEditorComponent(), mobile);
    EXPECT_EQ (desktop->getParentComponent(), nullptr); // detached, not deleted
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 568, 320));

    processor->setMobileEditor (false);
    EXPECT_EQ (e.getDesktopView(), desktop);
    EXPECT_EQ (e.getCurrentView(), desktop);
    EXPECT_EQ (e.getInfoPanel(), info);
    // The panel stayed a child of the detached desktop view, so it came back with the view and was
    // not opened again.
    EXPECT_EQ (info->getParentComponent(), desktop);
    EXPECT_EQ (mobile->getParentComponent(), nullptr);
    EXPECT_EQ (e.getMobileView(), mobile);
}

TEST_F (Editor, OpeningAPanelTwice)
{
    auto& e = openEditor();
    auto* view = e.getCurrentView();

    // Browser and comment panel: the open one stays.
    e.showProgramList (true, false);
    auto* browser = e.getDesktopProgramList();
    ASSERT_NE (browser, nullptr);
    e.showProgramList (true, true);
    EXPECT_EQ (e.getDesktopProgramList(), browser);
    // The second call asked for write mode. With a browser already open the request is dropped,
    // and the open browser is not changed over.
    EXPECT_FALSE (browser->writeMode);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 1752, 888));

    e.showInfo (true);
    auto* info = e.getInfoPanel();
    e.showInfo (true);
    EXPECT_EQ (e.getInfoPanel(), info);

    // Settings: a new panel replaces the open one.
    e.showSettings (true);
    auto* first = e.getSettingsPanel();
    ASSERT_NE (dynamic_cast<MacSettingsComponent*> (first), nullptr);
    // A component's bounds leave out its own transform, while getLocalArea applies it: 876 x 444
    // here becomes 1752 x 888 on the view.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 876, 444));
    // Drawn at twice its size over the desktop view.
    EXPECT_EQ (view->getLocalArea (first, first->getLocalBounds()), juce::Rectangle<int> (0, 0, 1752, 888));
    // A SafePointer turns null when its component is deleted. Comparing addresses would prove
    // nothing, as the new panel may be allocated where the old one was.
    const juce::Component::SafePointer<juce::Component> replaced (first);
    e.showSettings (true);
    EXPECT_NE (e.getSettingsPanel(), nullptr);
    EXPECT_EQ (replaced, nullptr); // deleted
    // Browser, comment panel and one settings panel. A replaced settings panel still lying on the
    // view would make it 4.
    EXPECT_EQ (panelsOn (*view), 3);

    // Closing removes each from the view.
    e.showSettings (false);
    e.showInfo (false);
    e.showProgramList (false, false);
    EXPECT_EQ (e.getSettingsPanel(), nullptr);
    EXPECT_EQ (e.getInfoPanel(), nullptr);
    EXPECT_EQ (e.getDesktopProgramList(), nullptr);
    EXPECT_EQ (panelsOn (*view), 0);
}

TEST_F (Editor, PanelsOfTheMobileView)
{
    // Set before there is an editor, so the editor opens straight onto the mobile view and no
    // switch takes place.
    processor->mobileEditor = true;
    auto& e = openEditor();

    e.showSettings (true);
    ASSERT_NE (dynamic_cast<MacMiniSettingsComponent*> (e.getSettingsPanel()), nullptr);
    EXPECT_EQ (e.getSettingsPanel()->getParentComponent(), e.getMobileView());

    e.showProgramList (true, true);
    auto* browser = e.getMobileProgramList();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (e.getDesktopProgramList(), nullptr);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 568, 320));
    e.showProgramList (true, false);
    EXPECT_EQ (e.getMobileProgramList(), browser);
}

// Puts a counting function in place of the one that starts the release check, for as long as this
// object lives. The function holds `this`, so the object must exist before the editor whose check
// it counts is opened.
struct ReleaseCheckCount
{
    ReleaseCheckCount()
    {
        zor::shell::setReleaseCheckStarter ([this] (juce::Component& anchor) {
            ++starts;
            lastAnchor = &anchor;
            // Thrown after the count and the anchor are recorded, so a failed start still counts
            // as one. This is the error std::thread gives when the system has no thread left.
            if (fail)
                throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
        });
    }
    ~ReleaseCheckCount() { zor::shell::setReleaseCheckStarter ({}); }

    int starts = 0;
    juce::Component* lastAnchor = nullptr;
    bool fail = false;
};

// The mark that a check has started lies in the processor, so it outlives the editor: a second
// editor leaves the count at 1, and a second processor brings it to 2.
TEST_F (Editor, TheReleaseCheckStartsOncePerProcessor)
{
    ReleaseCheckCount check;

    auto& first = openEditor();
    EXPECT_EQ (check.starts, 1);
    EXPECT_EQ (check.lastAnchor, &first);
    EXPECT_TRUE (processor->updateCheckStarted.load());
    closeEditor();
    openEditor();
    EXPECT_EQ (check.starts, 1);

    ZorAudioProcessor other;
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other.createEditorIfNeeded());
    EXPECT_EQ (check.starts, 2);
    // The framework expects this call before an editor is deleted. `otherEditor` is declared after
    // `other`, so it is destroyed first, while its processor still exists.
    other.editorBeingDeleted (otherEditor.get());
}

TEST_F (Editor, ACheckThatCannotStartItsThreadDoesNotStopTheEditor)
{
    ReleaseCheckCount check;
    check.fail = true;

    ZorAudioProcessorEditor* e = nullptr;
    EXPECT_NO_THROW (e = &openEditor());
    // Shows that the throwing start was really reached; without this the test would also pass if
    // no check had been tried.
    EXPECT_EQ (check.starts, 1);
    EXPECT_EQ (e->getWidth(), 1752);
    EXPECT_NE (e->getDesktopView(), nullptr);
}

// The test program is not a standalone application, so the request must change neither the
// editor's answer nor the desktop's kiosk component, which the whole process shares.
TEST_F (Editor, FullScreenOnlyInTheStandaloneApplication)
{
    auto& e = openEditor();
    e.setFullScreen (true);
    EXPECT_FALSE (e.isFullScreen());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
}

// Closing the editor while a browser auditions a row.
struct BrowserCase
{
    // Becomes the last part of the test's name, where GoogleTest takes letters, digits and
    // underscores only.
    const char* name;
    bool mobile;
};

class EditorClosingWithBrowser : public EditorFixture, public ::testing::WithParamInterface<BrowserCase> {};

// Opening a browser backs up the current program and auditioning loads another over it. Closing
// the editor with nothing chosen must bring back the first one, in the processor and in the
// engine.
TEST_P (EditorClosingWithBrowser, RestoresTheProgramAndLeavesNoListener)
{
    processor->mobileEditor = GetParam().mobile;
    // Taken before the editor opens, so that the same number after closing means the editor, its
    // view and all three panels have removed their listeners.
    const int listenersBefore = processor->getNumListeners();

    processor->setCurrentProgram (3);
    const auto before = processor->getCurrentProgramName();
    const auto programBefore = processor->createCurrentProgramXml();

    auto& e = openEditor();
    e.showSettings (true);
    e.showInfo (true);
    e.showProgramList (true, false);
    ASSERT_TRUE (processor->browsingBackupActive.load());
    EXPECT_GT (processor->getNumListeners(), listenersBefore);

    // Audition another bank row: engine and effects only.
    ASSERT_NE (processor->programBank, nullptr);
    // The bank keeps ownership of the row. Row 10 is used because program 3 is the current one, so
    // the audition brings a different sound.
    auto* row = processor->programBank->getChildElement (10);
    ASSERT_NE (row, nullptr);
    processor->loadProgramFromXml (*row, false);
    ASSERT_NE (juce::String (processor->engine->program.name), before);
    // If the audition had changed nothing, the checks after closing would pass without any
    // restoring. The false makes the order of attributes count too.
    ASSERT_FALSE (processor->createCurrentProgramXml()->isEquivalentTo (programBefore.get(), false));

    closeEditor();

    EXPECT_FALSE (processor->browsingBackupActive.load());
    EXPECT_EQ (processor->browsingBackup, nullptr);
    EXPECT_EQ (processor->getCurrentProgramName(), before);
    // Checked apart from the processor's name, since the audition changed the engine and left the
    // program selection alone.
    EXPECT_EQ (juce::String (processor->engine->program.name), before);
    EXPECT_TRUE (processor->createCurrentProgramXml()->isEquivalentTo (programBefore.get(), false));
    EXPECT_EQ (processor->getNumListeners(), listenersBefore);
    // Neither the audition nor the restoring may leave the program marked as changed by the
    // player.
    EXPECT_FALSE (processor->isEdited());
}

INSTANTIATE_TEST_SUITE_P (Browsers, EditorClosingWithBrowser,
                          ::testing::Values (BrowserCase { "desktop", false }, BrowserCase { "mobile", true }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
