// What the board does: effect lights, header knobs, the buttons that open the editor's
// panels, the loading overlay and a safe teardown while other threads still talk to it.

#include "CardTestSupport.h"

#include "support/AudioBlockThread.h"
#include "support/HeldWaveTableLoading.h"
#include "support/InstrumentEditor.h"
#include "support/MessageLoop.h"
#include "ui/browsers/MacProgramListComponent.h"
#include "ui/settings/MacInfoComponent.h"
#include "ui/app/ZorAudioProcessorEditor.h"

#include <cmath>
#include <thread>

namespace
{
using card_test::CardTest;
using Card = CardTest;

//==============================================================================
// Effect tab lights

TEST_F (Card, LightsStartFromTheBypassParametersWithTheExciterAlwaysLit)
{
    // Each character of lights() is one tab from left to right. Bypass n belongs to tab n + 1,
    // because tab 0, the exciter, has no bypass parameter and carries -1 in the index list.
    // Bypassing 0 and 3 therefore darkens tabs 1 and 4, which gives 101101. The values are set
    // before the board is built, so no tick is needed.
    setParameter (bypassIndex (0), 1.0f);
    setParameter (bypassIndex (3), 1.0f);
    MacCardComponent card (&proc());
    EXPECT_EQ (lights (card), "101101");
    EXPECT_EQ (card.getFxBypassParameterIndices(), (juce::Array<int> { -1, 200, 206, 210, 216, 222 }));
}

// timerCallback() is called by hand in place of the running timer, so the test decides when the
// board looks at the parameters. Bypass 1 darkens tab 2 (110111), and adding bypass 4 darkens tab
// 5 as well (110110).
TEST_F (Card, LightsFollowABypassChangeWithinOneTick)
{
    MacCardComponent card (&proc());
    ASSERT_EQ (lights (card), "111111");

    // From a page or host on the message thread.
    setParameter (bypassIndex (1), 1.0f);
    card.timerCallback();
    EXPECT_EQ (lights (card), "110111");

    // From another thread (host automation, the audio thread): nothing is touched there;
    // the next tick shows it.
    std::thread automation ([] { setParameter (bypassIndex (4), 1.0f); });
    // Joining first guarantees that the parameter has its new value before the lights are read.
    // The unchanged 110111 then shows that the board waits for its tick, not that the write came
    // late.
    automation.join();
    EXPECT_EQ (lights (card), "110111");
    card.timerCallback();
    EXPECT_EQ (lights (card), "110110");

    setParameter (bypassIndex (1), 0.0f);
    setParameter (bypassIndex (4), 0.0f);
    card.timerCallback();
    EXPECT_EQ (lights (card), "111111");
}

TEST_F (Card, SwitchingAnEffectOffOnItsPageDarkensItsTab)
{
    MacCardComponent card (&proc());
    auto& tabs = card.getFxTabs();
    // Starts at 1 because tab 0 has no bypass parameter; its lamp serves as the control that must
    // stay lit throughout.
    for (int tab = 1; tab < 6; ++tab)
    {
        auto* page = tabs.getTabContentComponent (tab);
        // The button is found by its caption among the page's direct children, so renaming BYPASS
        // or nesting the button in another component makes the assertion below fail.
        juce::ToggleButton* bypass = nullptr;
        for (auto* child : page->getChildren())
            if (auto* t = dynamic_cast<juce::ToggleButton*> (child); t != nullptr && t->getButtonText() == "BYPASS")
                bypass = t;
        ASSERT_NE (bypass, nullptr) << tabs.getTabNames()[tab];

        // The synchronous notification runs the button's listeners before the call returns, so the
        // parameter has already changed when the tick reads it. An asynchronous one would leave
        // the tick with the old value.
        bypass->setToggleState (true, juce::sendNotificationSync);
        card.timerCallback();
        EXPECT_FALSE (tabs.getLamp (tab)->lit) << tabs.getTabNames()[tab];
        EXPECT_TRUE (tabs.getLamp (0)->lit);

        bypass->setToggleState (false, juce::sendNotificationSync);
        card.timerCallback();
        EXPECT_TRUE (tabs.getLamp (tab)->lit) << tabs.getTabNames()[tab];
    }
}

TEST_F (Card, AProgramLoadSetsAllLights)
{
    MacCardComponent card (&proc());
    // A program whose phaser, delay 2 and reverb are bypassed.
    for (int i : { 0, 3, 4 })
        setParameter (bypassIndex (i), 1.0f);
    // The snapshot is taken while the three bypasses are on; then all five are cleared and the
    // lights checked. Without that step the final string could be left over from before the load.
    // Loading brings back bypasses 0, 3 and 4, which darkens tabs 1, 4 and 5: 101100.
    auto program = proc().createCurrentProgramXml();
    for (int i = 0; i < 5; ++i)
        setParameter (bypassIndex (i), 0.0f);
    card.timerCallback();
    ASSERT_EQ (lights (card), "111111");

    proc().loadProgramFromXml (*program, true);
    card.timerCallback();
    EXPECT_EQ (lights (card), "101100");
}

TEST_F (Card, GlobalBypassFlagsLeaveTheLightsAlone)
{
    MacCardComponent card (&proc());
    // This flag is held apart from the bypass parameters. The lamps report the parameters, so all
    // six must stay lit after both a tick and settle().
    proc().setFxBypass (1, true);
    card.timerCallback();
    settle (card);
    EXPECT_EQ (lights (card), "111111");
    proc().setFxBypass (1, false);
}

//==============================================================================
// Header knobs

TEST_F (Card, AKnobDragIsOneGestureAroundItsChanges)
{
    MacCardComponent card (&proc());
    auto& knob = card.getKnob (MacCardComponent::volume);
    // The style is fixed here so that the result does not depend on the knob mode in force. With
    // this style the distance dragged turns the knob, whereas Rotary follows the pointer's angle
    // around the centre.
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // The press is always recorded at (28, 28) and x never moves, so only y and the time vary: 28,
    // 20, 10 is a drag of 18 pixels upwards. The times are passed in, so nothing really waits.
    auto event = [&] (float y, int ms) {
        return juce::MouseEvent (mouse, { 28.0f, y }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob,
                                 juce::Time (ms), { 28.0f, 28.0f }, juce::Time (0), 1, false);
    };
    knob.mouseDown (event (28.0f, 0));
    knob.mouseDrag (event (20.0f, 10));
    knob.mouseDrag (event (10.0f, 20));
    knob.mouseUp (event (10.0f, 30));

    // In this string b is the gesture's begin, v a value and e its end. Two drags can report
    // several values, so only the first and last pairs are fixed, while the two counts prove that
    // the gesture was not opened or closed a second time.
    const auto calls = host.sequence (129);
    EXPECT_TRUE (calls.startsWith ("bv")) << calls;
    EXPECT_TRUE (calls.endsWith ("ve")) << calls;
    EXPECT_EQ (host.count (page_test::HostRecorder::Call::begin, 129), 1);
    EXPECT_EQ (host.count (page_test::HostRecorder::Call::end, 129), 1);
    EXPECT_FLOAT_EQ (parameterValue (129), (float) knob.getValue());
    setParameter (129, 10.0f);
}

TEST_F (Card, KnobsShowTheirParametersAndFollowTheKnobMode)
{
    setParameter (128, -25.0f);
    MacCardComponent card (&proc());
    settle (card);
    EXPECT_DOUBLE_EQ (card.getKnob (MacCardComponent::tune).getValue(), -25.0);

    for (int mode : { 0, 1, 0 })
    {
        // The final 0 in the list checks the way back from mode 1. No tick or message loop runs
        // between the mode change and the checks, so setKnobMode() must have restyled all the
        // knobs by the time it returns.
        proc().setKnobMode (mode);
        const auto style = mode == 0 ? juce::Slider::Rotary : juce::Slider::RotaryHorizontalVerticalDrag;
        for (int k = 0; k < MacCardComponent::numKnobs; ++k)
            EXPECT_EQ (card.getKnob ((MacCardComponent::Knob) k).getSliderStyle(), style) << "knob " << k << " mode " << mode;
    }
    proc().setKnobMode (1);
    setParameter (128, 0.0f);
}

//==============================================================================
// Header and bottom strip through the main view base

TEST_F (Card, HeaderShowsTheProgramAndOnlyTheNameTakesClicks)
{
    proc().setCurrentProgram (2);
    MacCardComponent card (&proc());
    // The number is padded to three digits, and the leading space is the place where an edited
    // program shows its asterisk.
    EXPECT_EQ (card.getProgramNumberLabel().getText(), " 002");
    EXPECT_EQ (card.getProgramNameLabel().getText(), proc().getCurrentProgramName());
    EXPECT_TRUE (card.getVersionLabel().getText().startsWith ("ver. "));
    EXPECT_NE (card.getVersionLabel().getText(), "ver. X.XX.X");

    int labels = 0;
    for (auto* child : card.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            ++labels;
            // JUCE returns both click flags through references. A label that takes no clicks lets
            // them fall through to whatever lies beneath it; the name label must take them because
            // a click starts editing.
            bool self = false, children = false;
            label->getInterceptsMouseClicks (self, children);
            EXPECT_EQ (self, label == &card.getProgramNameLabel()) << label->getText();
        }
    // Counts the labels that are direct children of the board, so adding or removing one means
    // changing this number. It also proves that the loop above had labels to check.
    EXPECT_EQ (labels, 17);
    EXPECT_TRUE (card.getProgramNameLabel().isEditableOnSingleClick());
    EXPECT_TRUE (card.getProgramNameLabel().isEditableOnDoubleClick());

    proc().setCurrentProgram (0);
}

// The header follows the program after the board is built: a program change, an edit (the
// mark) and its undoing.
TEST_F (Card, HeaderFollowsProgramChangesAndEdits)
{
    proc().setCurrentProgram (0);
    MacCardComponent card (&proc());
    // What the header shows once the board has caught up.
    const auto header = [&] {
        settle (card);
        return card.getProgramNumberLabel().getText() + " " + card.getProgramNameLabel().getText();
    };
    ASSERT_EQ (header(), " 000 " + proc().getProgramName (0));

    proc().setCurrentProgram (3);
    EXPECT_EQ (header(), " 003 " + proc().getProgramName (3));

    const auto volume = 129;
    const auto before = parameterValue (volume);
    // Picks a value at least 3 away from the current one, so that the edit is real whatever the
    // program holds: 5 becomes 8, and 5.1 becomes 2.
    setParameter (volume, before > 5.0f ? 2.0f : 8.0f);
    EXPECT_EQ (header(), "*003 " + proc().getProgramName (3));
    // Putting the old value back must clear the mark, so the mark cannot simply record that
    // something was once touched.
    setParameter (volume, before);
    EXPECT_EQ (header(), " 003 " + proc().getProgramName (3));

    proc().setCurrentProgram (0);
    EXPECT_EQ (header(), " 000 " + proc().getProgramName (0));
}

TEST_F (Card, ProgramAndOctaveButtonsStopAtTheirEnds)
{
    MacCardComponent card (&proc());
    proc().setCurrentProgram (0);
    // Calling buttonClicked() directly avoids the posted click, so the result can be read on the
    // next line. At both ends the program number stays where it is instead of wrapping round.
    card.buttonClicked (&card.getPrevButton());
    EXPECT_EQ (proc().getCurrentProgram(), 0);
    card.buttonClicked (&card.getNextButton());
    EXPECT_EQ (proc().getCurrentProgram(), 1);
    const int last = proc().getNumPrograms() - 1;
    proc().setCurrentProgram (last);
    card.buttonClicked (&card.getNextButton());
    EXPECT_EQ (proc().getCurrentProgram(), last);
    proc().setCurrentProgram (0);

    // The highest key goes from 72 to 120 in four steps of 12, so the last two of the six presses
    // must do nothing. Twelve presses down are likewise more than the ten octaves between 120 and
    // 0, which tests the lower stop.
    auto& keys = card.getKeyboard();
    EXPECT_EQ (keys.getRangeStart(), 48);
    EXPECT_EQ (keys.getRangeEnd(), 72);
    for (int i = 0; i < 6; ++i)
        card.buttonClicked (&card.getOctaveUpButton());
    EXPECT_EQ (keys.getRangeEnd(), 120); // the last step up from a highest note of 108
    for (int i = 0; i < 12; ++i)
        card.buttonClicked (&card.getOctaveDownButton());
    EXPECT_EQ (keys.getRangeStart(), 0);
}

//==============================================================================
// Buttons that open the editor's panels

struct EditorCard : CardTest
{
    // The base class comes first because it provides the processor, and the factory must be in
    // place before the editor is opened. A failed assertion here makes the test framework skip the
    // test body, so the tests can use editor and card without checking them.
    void SetUp() override
    {
        CardTest::SetUp();
        ZorAudioProcessor::setEditorFactory (&zor::test::makeInstrumentEditor);
        editor = zor::test::openInstrumentEditor (proc());
        ASSERT_NE (editor, nullptr);
        card = editor->getDesktopView();
        ASSERT_NE (card, nullptr);
    }

    // Runs in the reverse order of SetUp(), so that the editor is gone before the base class tears
    // down what the editor works on.
    void TearDown() override
    {
        zor::test::closeInstrumentEditor (editor);
        CardTest::TearDown();
    }

    std::unique_ptr<ZorAudioProcessorEditor> editor;
    // Points at the view inside the editor and is not deleted here; it must not be used once the
    // editor is closed.
    MacCardComponent* card = nullptr;
};

TEST_F (EditorCard, ListAndWriteOpenTheBrowserAndLeaveAnOpenOneAlone)
{
    card->buttonClicked (&card->getWriteButton());
    auto* browser = editor->getDesktopProgramList();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->writeMode);
    EXPECT_EQ (browser->getParentComponent(), card);

    // Comparing the pointer shows that neither button replaced the open browser with a new one.
    card->buttonClicked (&card->getListButton());
    card->buttonClicked (&card->getWriteButton());
    EXPECT_EQ (editor->getDesktopProgramList(), browser);

    // Closes the browser. It has to be gone before the next click, since List leaves an open
    // browser alone and writeMode would still be true.
    editor->showProgramList (false, false);
    card->buttonClicked (&card->getListButton());
    ASSERT_NE (editor->getDesktopProgramList(), nullptr);
    EXPECT_FALSE (editor->getDesktopProgramList()->writeMode);
    editor->showProgramList (false, false);
}

TEST_F (EditorCard, InfoAndSettingsOpenTheirPanelsOverTheBoard)
{
    card->buttonClicked (&card->getInfoButton());
    ASSERT_NE (editor->getInfoPanel(), nullptr);
    EXPECT_EQ (editor->getInfoPanel()->getParentComponent(), card);

    card->buttonClicked (&card->getSettingsButton());
    auto* first = editor->getSettingsPanel();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), card);
    // JUCE keeps children in back-to-front order, so the last one is drawn in front.
    EXPECT_EQ (card->getChildren().getLast(), first); // above the board's own children
}

//==============================================================================
// The loading overlay

TEST_F (Card, NoOverlayWhenTheWaveTablesAreReady)
{
    // No loading is held here, so the constructor must create no overlay at all, not merely a
    // hidden one.
    MacCardComponent card (&proc());
    EXPECT_EQ (card.getLoadingOverlay(), nullptr);
}

TEST_F (Card, TheOverlayCoversTheBoardUntilLoadingEndsThenFadesAndGoes)
{
    // Has to exist before the board, because the constructor decides whether an overlay is needed.
    // Loading then stays unfinished until finish() is called.
    zor::test::HeldWaveTableLoading loading (proc());
    MacCardComponent card (&proc());
    card.setVisible (true); // as in the editor: only a shown component is hit by the mouse
    auto* overlay = card.getLoadingOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), card.getLocalBounds());
    EXPECT_EQ (card.getChildren().getLast(), overlay);

    // It takes the clicks meant for anything on the board.
    juce::Component* targets[] = { &card.getListButton(), &card.getKnob (MacCardComponent::volume), &card.getKeyboard() };
    for (auto* target : targets)
    {
        // Each target's bounds are converted to board coordinates first, because getComponentAt()
        // expects a point relative to the board.
        const auto centre = card.getLocalArea (target, target->getLocalBounds()).getCentre();
        EXPECT_EQ (card.getComponentAt (centre), overlay);
    }

    card.timerCallback();
    EXPECT_TRUE (overlay->isVisible()); // still loading

    loading.finish();
    // Read before the tick that starts the fade, so the span measured at the end can come out
    // longer than the fade but not shorter.
    const auto fadeStarted = juce::Time::getMillisecondCounterHiRes();
    card.timerCallback();
    ASSERT_EQ (card.getLoadingOverlay(), overlay); // fading, not yet gone
    // The overlay is hidden as soon as the fade starts, although the object still exists. That is
    // what gives the board its clicks back at once, since a hidden component is not hit by the
    // mouse.
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_NE (card.getComponentAt (card.getLocalArea (&card.getListButton(), card.getListButton().getLocalBounds()).getCentre()),
               overlay);

    // It goes once the fade is over, never sooner (a loaded machine can only make it later).
    EXPECT_TRUE (zor::test::runMessageLoopUntil ([&] { return card.getLoadingOverlay() == nullptr; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - fadeStarted, 300.0);
}

TEST_F (Card, ABoardClosedWhileTheOverlayFadesIsNeverTouchedAgain)
{
    {
        zor::test::HeldWaveTableLoading loading (proc());
        auto card = std::make_unique<MacCardComponent> (&proc());
        ASSERT_NE (card->getLoadingOverlay(), nullptr);
        loading.finish();
        card->timerCallback();
        // Lets the fade get under way but stay unfinished: the test above requires it to last at
        // least 300 ms, so the board is destroyed with the removal still pending.
        zor::test::runMessageLoop (100);
        card.reset(); // within the fade
    }
    // The delayed removal comes and must find nothing to touch (checked under ASan).
    EXPECT_TRUE (zor::test::runTimersDueWithin (MacCardComponent::overlayFadeMs));
}

//==============================================================================
// Teardown while the audio thread hands blocks to the board

TEST_F (Card, ClosingWhileAudioBlocksArriveIsSafe)
{
    // Started before the first board and stopped after the last, so that construction and
    // destruction both happen with audio running.
    zor::test::AudioBlockThread audio (proc());
    for (int round = 0; round < 3; ++round)
    {
        auto card = std::make_unique<MacCardComponent> (&proc());
        // Gives blocks time to reach this board before it is destroyed; closing it immediately
        // might miss the overlap the test is about.
        zor::test::runMessageLoop (30);
        card->timerCallback();
        card.reset();
    }
    // The sound went on while boards came and went.
    EXPECT_TRUE (audio.waitForBlocks (1, 20000));
    // The thread is stopped before the counters are read, so the two checks look at final numbers.
    audio.stop();
    EXPECT_GT (audio.blocksProcessed(), 0);
    EXPECT_EQ (audio.badBlocksProcessed(), 0);
}
} // namespace
