/*
 * Checks the main mobile view: its section tabs and their pages, its painted header, the program
 * name label, the keyboard and the loading overlay. Most tests use the fixture's view on a
 * processor shared by the whole suite, so whatever they change on that processor or in static
 * state has to be put back. The wrapper type test builds its own processors instead, because the
 * type is fixed at construction. Painting is judged from single pixels of a snapshot, and delayed
 * work is reached by running the message loop.
 */
#include "MobileTestSupport.h"

#include "processor/ProgramXml.h"
#include "ui/browsers/IphoneMiniProgramList.h"
#include "ui/LoadingComponent.h"
#include "ui/pages/IphoneEditorFrameBase.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/app/ZorAudioProcessorEditor.h"
#include "ui/views/IphoneLiveViewComponent.h"
#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"
#include "widgets/Q7Led.h"

#include <functional>
#include <utility>

namespace mobile_test
{
namespace
{
const juce::StringArray sectionTabNames { "OSC", "FLT", "AMP", "EG/LFO", "MOD", "FX", "MASTER" };

class MainViewTest : public MobileMainViewTest
{
protected:
    // Looks the tab up by name, because a list tab in front of the sections shifts their indices
    // by one. The name must be one of sectionTabNames, as the result of the lookup and of the cast
    // is used unchecked.
    IphoneEditorFrameBase& pager (const juce::String& tab)
    {
        auto& tabs = view->getSectionTabs();
        return *dynamic_cast<IphoneEditorFrameBase*> (tabs.getTabContentComponent (tabs.getTabNames().indexOf (tab)));
    }
};

// Which tabs and file buttons a processor of each wrapper type gets. Without the standalone
// holder (as in a plug-in) the list tab stays; the wrapper type alone decides save and load.
TEST (MainViewWrapperTypes, TabsAndFileButtonsPerWrapperType)
{
    // This test has no fixture, so it starts the framework's GUI side itself; it has to outlive
    // the processors and views below.
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case { juce::AudioProcessor::WrapperType type; bool fileButtons; };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true },
        { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_AudioUnit, false },
        { juce::AudioProcessor::wrapperType_Undefined, false },
    };
    for (const auto& c : cases)
    {
        // The constructor of the processor reads this type, so it must be set before the next
        // line.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        ZorAudioProcessor processor;
        ASSERT_EQ (processor.wrapperType, c.type);
        IphoneMainComponent view (&processor);
        auto expected = sectionTabNames;
        // The list tab comes first, at index 0, yet the view opens on "OSC" at index 1.
        expected.insert (0, "LIST");
        EXPECT_EQ (view.getSectionTabs().getTabNames(), expected) << (int) c.type;
        EXPECT_EQ (view.getSectionTabs().getCurrentTabName(), "OSC");
        EXPECT_NE (dynamic_cast<IphoneMiniProgramList*> (view.getSectionTabs().getTabContentComponent (0)), nullptr);
        EXPECT_EQ (view.getSaveButton().isVisible(), c.fileButtons) << (int) c.type;
        EXPECT_EQ (view.getLoadButton().isVisible(), c.fileButtons) << (int) c.type;
    }
}

TEST_F (MainViewTest, BuildsTheSevenPagersOnTheirFirstPages)
{
    EXPECT_EQ (view->getWidth(), 568);
    EXPECT_EQ (view->getHeight(), 320);
    auto& tabs = view->getSectionTabs();
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 0, 568, 175));
    EXPECT_EQ (tabs.getTabBarDepth(), 29);
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    // Page counts in the order of sectionTabNames: "OSC" has 5 pages, "FX" has 6 and "MASTER" has
    // 1. A page added to or taken from a section has to be matched here.
    const int pages[] = { 5, 4, 1, 5, 4, 6, 1 };
    for (int i = 0; i < sectionTabNames.size(); ++i)
    {
        auto& p = pager (sectionTabNames[i]);
        EXPECT_EQ (p.pages.size(), pages[i]) << sectionTabNames[i];
        EXPECT_EQ (p.getCurrentIndex(), 0) << sectionTabNames[i];
        EXPECT_EQ (tabs.getTabBackgroundColour (tabs.getTabNames().indexOf (sectionTabNames[i])), juce::Colour (0xffd3d3d3));
    }
    // The pitch and glide editor is the fifth and last page of its section.
    EXPECT_NE (dynamic_cast<IphonePitchGlideEditor*> (pager ("OSC").pages[4]), nullptr);
    EXPECT_EQ (view->getLoadingOverlay(), nullptr); // the tables were ready: no overlay
}

TEST_F (MainViewTest, PaintsItsGroundHeaderBandAndButtons)
{
    const auto image = snapshot (*view);
    const juce::Colour band (0xff303030);
    // The header band (0, 175, 568, 41) and the black ground around it.
    for (auto p : { juce::Point<int> (2, 176), juce::Point<int> (2, 214), juce::Point<int> (335, 190), juce::Point<int> (560, 214) })
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), band)) << p.toString();
    // The band ends at 175 + 41 = 216, so y 218 is already on the ground two pixels below it.
    for (auto p : { juce::Point<int> (560, 218), juce::Point<int> (560, 318), juce::Point<int> (380, 230) })
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), juce::Colours::black)) << p.toString();
    // "<", ">" and "LIVE VIEW" in their grey.
    for (auto p : { juce::Point<int> (14, 187), juce::Point<int> (90, 187), juce::Point<int> (12, 283) })
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), juce::Colour (0xff505050), 12)) << p.toString()
            << " " << image.getPixelAt (p.x, p.y).toDisplayString (false);

    EXPECT_EQ (view->getSizeLabel().getText(), "568 x 320");
    EXPECT_EQ (view->getSizeLabel().getBounds(), juce::Rectangle<int> (0, 0, 88, 16));
    // Widening the view from 568 to 768 moves its centre from 284 to 384. The positions below are
    // written as that centre plus a fixed offset: the keyboard, 510 wide, starts at 384 - 255 =
    // 129.
    view->setSize (768, 320);
    EXPECT_EQ (view->getSizeLabel().getText(), "768 x 320");
    EXPECT_EQ (view->settingsButton->getBounds(), juce::Rectangle<int> (384 + 252, 8, 24, 24));
    EXPECT_EQ (view->getListButton().getBounds(), juce::Rectangle<int> (384 + 60, 184, 24, 24));
    EXPECT_EQ (view->keyboard->getBounds(), juce::Rectangle<int> (384 - 255, 216, 510, 64));
}

// While the player renames the program, the typed text stands out from the header band (as
// on the desktop board, whose name editor draws in the same colours).
TEST_F (MainViewTest, TheNameBeingTypedIsLegibleOnTheHeaderBand)
{
    auto& label = *view->programNameLabel;
    // The text editor exists only while the label is being edited, so it has to be shown before
    // its colours can be checked.
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("WWWWWWW", false);
    editor->setHighlightedRegion ({}); // no selection drawn over the text

    const auto image = snapshot (*view);
    const juce::Colour band (0xff303030);
    int clearlyDifferent = 0;
    // The editor's bounds are relative to the label, while the image is in the view's coordinates.
    const auto area = editor->getBounds().translated (label.getX(), label.getY());
    // The difference is signed, so only pixels lighter than the band count. The band's grey has a
    // brightness of 48 / 255, about 0.19, so a pixel needs more than about 0.69.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            clearlyDifferent += image.getPixelAt (x, y).getPerceivedBrightness() - band.getPerceivedBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (clearlyDifferent, 60) << "the typed text barely differs from the band";

    MacCardComponent card (&proc());
    card.programNameLabel->showEditor();
    ASSERT_NE (card.programNameLabel->getCurrentTextEditor(), nullptr);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId),
               card.programNameLabel->getCurrentTextEditor()->findColour (juce::TextEditor::textColourId));
    // Passing true discards the typed text, so neither label renames the program that the suite
    // shares.
    card.programNameLabel->hideEditor (true);
    label.hideEditor (true);
}

// A name typed, pasted or set on the label is kept no longer than a program keeps a name it
// reads, so that the state it goes into can be read back.
TEST_F (MainViewTest, ANameFromTheLabelIsCutWhereAReadNameIsCut)
{
    auto& label = *view->programNameLabel;
    const auto huge = juce::String::repeatedString ("n", 1000000);
    const auto kept = huge.substring (0, (int) ProgramXml::maxNameLength);

    // Each way is a function of its own without a result, which the fatal assertion inside needs:
    // it returns from the function it stands in.
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "pasted into the editor", [&] {
              label.showEditor();
              auto* editor = label.getCurrentTextEditor();
              ASSERT_NE (editor, nullptr);
              // The selection makes the paste replace the old name instead of joining it.
              editor->selectAll();
              editor->insertTextAtCaret (huge);
              // The cut already shows in the editor, before the text is handed to the label.
              EXPECT_EQ (editor->getText().length(), kept.length());
              // Passing false keeps the edited text and commits it, which is what renames the
              // program.
              label.hideEditor (false);
          } },
        { "set on the label", [&] { label.setText (huge, juce::sendNotificationSync); } },
    };

    for (const auto& [how, rename] : ways)
    {
        SCOPED_TRACE (how);
        // A fresh name for each way, so that the second cannot pass on what the first left behind.
        proc().engine->setProgramName ("Before");
        rename();
        const auto name = juce::String::fromUTF8 (proc().engine->program.name.c_str());
        EXPECT_EQ (name.length(), kept.length());
        // Compared as a plain condition, so a failure does not print both long names.
        EXPECT_TRUE (name == kept);
    }
}

TEST_F (MainViewTest, TheHotSpotOverTheNumberTakesTheClick)
{
    EXPECT_EQ (view->programNumberLabel->getBounds(), juce::Rectangle<int> (104, 184, 40, 24));
    // The point is the middle of the number label, 104 + 20 and 184 + 12, and yet the button over
    // it must be hit.
    EXPECT_EQ (view->getComponentAt (124, 196), view->programListButton);
    EXPECT_EQ (view->getComponentAt (200, 196), view->programNameLabel);

    // Through the editor, the hot spot opens the mobile browser.
    proc().mobileEditor = true;
    // The factory is static and the processor is shared by the suite, so both this and
    // mobileEditor are set back at the end of the test.
    ZorAudioProcessor::setEditorFactory ([] (ZorAudioProcessor& p) -> juce::AudioProcessorEditor* { return new ZorAudioProcessorEditor (p); });
    {
        std::unique_ptr<ZorAudioProcessorEditor> editor (dynamic_cast<ZorAudioProcessorEditor*> (proc().createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        auto* mobile = editor->getMobileView();
        ASSERT_NE (mobile, nullptr);
        EXPECT_EQ (editor->getMobileProgramList(), nullptr);
        mobile->buttonClicked (mobile->programListButton);
        EXPECT_NE (editor->getMobileProgramList(), nullptr);
        // The processor keeps a pointer to its active editor and must drop it before the editor is
        // deleted at the end of this scope.
        proc().editorBeingDeleted (editor.get());
    }
    ZorAudioProcessor::setEditorFactory (nullptr);
    proc().mobileEditor = false;
}

TEST_F (MainViewTest, TheKeyboardButtonShowsAndHidesTheKeyboard)
{
    auto* keys = view->keyboard;
    EXPECT_FALSE (keys->isVisible());
    EXPECT_FALSE (view->octaveUpButton->isVisible());
    EXPECT_FALSE (view->octaveDownButton->isVisible());

    view->buttonClicked (view->keyboardButton);
    EXPECT_TRUE (keys->isVisible());
    EXPECT_TRUE (view->octaveUpButton->isVisible());
    EXPECT_TRUE (view->octaveDownButton->isVisible());
    EXPECT_EQ (keys->getRangeStart(), 48);
    EXPECT_EQ (keys->getRangeEnd(), 72);
    // Keys 48 to 72 are two octaves and the C above them: 7 + 7 + 1 = 15 white keys, each 34 wide.
    EXPECT_FLOAT_EQ (keys->getKeyWidth(), 510.0f / 15.0f);
    EXPECT_EQ (view->octaveUpButton->getBounds(), juce::Rectangle<int> (539, 216, 29, 64));
    EXPECT_EQ (view->getComponentAt (300, 240), keys); // above the visualiser

    view->buttonClicked (view->keyboardButton);
    EXPECT_FALSE (keys->isVisible());
    EXPECT_FALSE (view->octaveUpButton->isVisible());
}

TEST_F (MainViewTest, ArrowsAndFlicksPageAPager)
{
    auto& osc = pager ("OSC");
    osc.buttonClicked (&osc.getNextPageButton());
    EXPECT_EQ (osc.getCurrentIndex(), 1);
    osc.buttonClicked (&osc.getPrevPageButton());
    EXPECT_EQ (osc.getCurrentIndex(), 0);

    // A fast flick to the left on the page moves to the next one.
    osc.flickStarted();
    // A negative distance is a movement to the left, and the speed given at the end has the same
    // sign.
    osc.flickMoved (-60);
    osc.flickEnded (-60, -1.0f);
    EXPECT_EQ (osc.getCurrentIndex(), 1);
}

TEST_F (MainViewTest, TheLoadingOverlayFadesOnceTheTablesAreReady)
{
    // The suite waits for its tables before any test, so the overlay has to be shown by hand.
    view->showLoadingOverlay();
    auto* overlay = view->getLoadingOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (view->getIndexOfChildComponent (overlay), view->getNumChildComponents() - 1);
    EXPECT_EQ (overlay->getBounds(), view->getLocalBounds());
    // A point in the header band reaches the overlay, so the controls below take no clicks while
    // it is shown.
    EXPECT_EQ (view->getComponentAt (20, 196), overlay);

    view->timerCallback(); // the tables are ready: the fade starts and the overlay hides
    // Hiding and removal are separate steps: the overlay is invisible at once but stays owned by
    // the view until the delayed step, which the message loop below runs.
    ASSERT_EQ (view->getLoadingOverlay(), overlay);
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_TRUE (zor::test::runMessageLoopUntil ([this] { return view->getLoadingOverlay() == nullptr; }));
}

TEST_F (MainViewTest, TheDelayedOverlayRemovalOutlivesNoView)
{
    view->showLoadingOverlay();
    view->timerCallback();
    // The view has to go while the removal is still pending. Running the message loop before this
    // would let that step finish and leave nothing to test.
    view.reset();
    EXPECT_TRUE (zor::test::runTimersDueWithin (IphoneMainComponent::overlayFadeMs)); // the delayed step finds no view
}
} // namespace
} // namespace mobile_test
