/*
 * Drives the mobile program browser inside a real editor: its tabs and lists, the sliding
 * keyboard, the notes it plays and the way it ends. Slides are checked twice, first by their
 * destination straight after the trigger and then by the real bounds once they are over. Notes
 * wait in the engine's rings until drainEngine() takes them, so a test sees the queue before a
 * drain and the engine's state after it. While the browser is open, a selected row is only tried
 * out; OK, Cancel or closing the editor decides which program stays.
 */
#include "MobileBrowserSupport.h"

#include "ui/browsers/IphoneCommunityListComponent.h"
#include "ui/browsers/IphoneProgramList.h"

namespace mobile_browser_test
{
namespace
{
using zor::test::pixelIs;
using Rect = juce::Rectangle<int>;

struct MobileBrowser : MobileFixture
{
    // The program is set first because the browser selects the current one as it opens. The call
    // to view() is there for its side effect: it creates the editor if there is none yet. The
    // reference ends with the browser, so each later opening needs a new one.
    IphoneProgramList& open (int program = 3)
    {
        p().setCurrentProgram (program);
        view();
        editor->showProgramList (true, false);
        auto* browser = editor->getMobileProgramList();
        EXPECT_NE (browser, nullptr);
        return *browser;
    }

    // Every slide of the browser at its end (150 ms each; bounded for a loaded machine).
    static void finishSlides()
    {
        zor::test::runMessageLoop (200);
        EXPECT_TRUE (zor::test::runMessageLoopUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    }

};

// Counts nearly white pixels: all three channels must be above 235, which leaves out grey text and
// most blended edges.
int whitePixels (const juce::Image& image, Rect area)
{
    return zor::test::countWhere (image, area, [] (juce::Colour c) {
        return c.getRed() > 235 && c.getGreen() > 235 && c.getBlue() > 235;
    });
}

TEST_F (MobileBrowser, OpensOverTheViewWithTheKeyboardUnderTheLists)
{
    auto& b = open();
    EXPECT_EQ (b.getParentComponent(), editor->getMobileView());
    EXPECT_EQ (b.getBounds(), Rect (0, 0, 568, 320));
    EXPECT_TRUE (p().browsingBackupActive.load());

    auto& tabs = b.getTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Presets", "Community" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs.getTabBarDepth(), 24);
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colour (0xffd3d3d3));
    ASSERT_NE (b.getPresetList(), nullptr);
    ASSERT_NE (b.getCommunityList(), nullptr);

    EXPECT_TRUE (b.isKeyboardShown());
    EXPECT_EQ (b.getKeyboardButton().getBounds(), Rect (8, 32, 24, 24));
    EXPECT_EQ (b.getKeyboard().getBounds(), Rect (29, 256, 510, 64));
    EXPECT_EQ (b.getKeyboard().getRangeStart(), 48);
    EXPECT_EQ (b.getKeyboard().getRangeEnd(), 72);
    EXPECT_FLOAT_EQ (b.getKeyboard().getKeyWidth(), 34.0f);
    EXPECT_EQ (b.getOctaveUpButton().getBounds(), Rect (539, 256, 29, 64));
    EXPECT_EQ (b.getOctaveDownButton().getBounds(), Rect (0, 256, 29, 64));
    EXPECT_EQ (b.getOctaveUpButton().getButtonText(), ">");
    EXPECT_EQ (b.getOctaveDownButton().getButtonText(), "<");

    // The lists slide into the space above the keyboard.
    EXPECT_EQ (destination (tabs), Rect (0, 0, 568, 256));
    // The casts give both pages one common type, which the braced list needs.
    for (auto* page : { (juce::Component*) b.getPresetList(), (juce::Component*) b.getCommunityList() })
        EXPECT_EQ (destination (*page), Rect (0, 24, 568, 232));
    // Until the slides are over only the destinations are settled; the real bounds are read
    // afterwards.
    finishSlides();
    EXPECT_EQ (tabs.getBounds(), Rect (0, 0, 568, 256));
    EXPECT_EQ (b.getPresetList()->getBounds(), Rect (0, 24, 568, 232));

    // Drawn: the octave buttons in their grey, white keys from the keyboard's top down, the
    // list's rows above it.
    const auto image = zor::test::paint (b);
    // One point in each octave button: x 14 lies within 0 to 29, x 553 within 539 to 568.
    EXPECT_TRUE (pixelIs (image, 14, 300, juce::Colour (0xff505050), 12));
    EXPECT_TRUE (pixelIs (image, 553, 300, juce::Colour (0xff505050), 12));
    // The area holds 90 * 60 = 5400 pixels and more than 1800 of them must be white; the black
    // keys and the key edges account for the rest.
    EXPECT_GT (whitePixels (image, { 440, 258, 90, 60 }), 90 * 60 / 3);
    // This strip ends at y 254, just above the keyboard's top at 256, so any white here would mean
    // keys drawn over the list.
    EXPECT_EQ (whitePixels (image, { 440, 236, 90, 18 }), 0);
}

// The selected row lies wholly inside the table's visible rows.
bool selectionInView (juce::TableListBox& table)
{
    // Without a selection the row is -1 and the answer is false. The row's position is taken
    // relative to the table, like the viewport's bounds, so a row cut off at either edge does not
    // count.
    const int row = table.getSelectedRow();
    return row >= 0 && table.getViewport()->getBounds().contains (table.getRowPosition (row, true));
}

TEST_F (MobileBrowser, OpensWithTheCurrentProgramInSightAboveTheKeyboard)
{
    // The first scroll to the current row comes before the keyboard has slid in and made the
    // list shorter: rows near the end of the first view must not slip under the keyboard.
    for (int program : { 0, 9, 12, 60, 127 })
    {
        auto& table = open (program).getPresetList()->getTable();
        finishSlides();
        EXPECT_EQ (table.getSelectedRow(), program);
        EXPECT_TRUE (selectionInView (table)) << "program " << program << ", rows from "
                                              << table.getViewport()->getViewPositionY() / table.getRowHeight();
        // Closing here makes the next round build a new browser, with its own first scroll.
        editor->showProgramList (false, false);
    }

    // Scrolled away from the selection, the list stays where the player left it as it grows
    // and shrinks with the keyboard.
    auto& b = open (60);
    finishSlides();
    auto& table = b.getPresetList()->getTable();
    // Row 60 stays selected but out of sight, so a list that scrolled back to its selection would
    // give itself away.
    table.getViewport()->setViewPosition (0, 0);
    // Two presses: the first hides the keyboard and the list grows, the second brings it back and
    // the list shrinks.
    for (int i = 0; i < 2; ++i)
    {
        b.buttonClicked (&b.getKeyboardButton());
        finishSlides();
        EXPECT_EQ (table.getViewport()->getViewPositionY(), 0);
    }
}

TEST_F (MobileBrowser, TheKeyboardButtonSlidesTheKeyboardAwayAndBack)
{
    auto& b = open();
    finishSlides();

    struct Step
    {
        bool shown;
        Rect keyboard, up, down;
        int pageHeight;
    };
    // Hidden, the keyboard waits at y 320, just below the view, and the octave buttons also move
    // out sideways to x 568 and -29. The pages then get 320 - 24 = 296 instead of 256 - 24 = 232.
    // The third step repeats the first, so the test ends with the keyboard hidden for the painting
    // check.
    const Step steps[] = {
        { false, { 29, 320, 510, 64 }, { 568, 320, 29, 64 }, { -29, 320, 29, 64 }, 296 },
        { true, { 29, 256, 510, 64 }, { 539, 256, 29, 64 }, { 0, 256, 29, 64 }, 232 },
        { false, { 29, 320, 510, 64 }, { 568, 320, 29, 64 }, { -29, 320, 29, 64 }, 296 },
    };
    for (const auto& s : steps)
    {
        b.buttonClicked (&b.getKeyboardButton());
        // The state flips with the click, while the components have only begun to move.
        EXPECT_EQ (b.isKeyboardShown(), s.shown);
        EXPECT_EQ (destination (b.getKeyboard()), s.keyboard) << s.shown;
        EXPECT_EQ (destination (b.getOctaveUpButton()), s.up) << s.shown;
        EXPECT_EQ (destination (b.getOctaveDownButton()), s.down) << s.shown;
        EXPECT_EQ (destination (b.getTabs()), Rect (0, 0, 568, 24 + s.pageHeight)) << s.shown;

        finishSlides();
        EXPECT_EQ (b.getKeyboard().getBounds(), s.keyboard) << s.shown;
        // Hiding only moves the keyboard out of the view; it stays visible as a component.
        EXPECT_TRUE (b.getKeyboard().isVisible());
        for (auto* page : { (juce::Component*) b.getPresetList(), (juce::Component*) b.getCommunityList() })
            EXPECT_EQ (page->getBounds(), Rect (0, 24, 568, s.pageHeight)) << s.shown;
    }

    // Hidden, the list's rows are drawn where the keyboard was.
    EXPECT_EQ (whitePixels (zor::test::paint (b), { 440, 258, 90, 60 }), 0);
}

TEST_F (MobileBrowser, KeysPlayTheEngineThroughTheMessageThreadRings)
{
    auto& b = open();
    auto& e = *p().engine;
    const auto message = RingWriter::messageThread, audio = RingWriter::audioThread;
    // Empties the rings of whatever opening left there, so the counts below start from zero.
    drainEngine();

    for (int breathCC : { 2, 11 })
    {
        e.breathCC = breathCC;
        // Taken before the note, so that any entry the keyboard put into the audio thread's rings
        // would show as a difference.
        const auto audioEvents = e.pendingEvents (audio), audioData = e.pendingDataEntries (audio);

        // Breath 100 (a raw value and a ramp) before the note.
        b.getKeyboardState().noteOn (1, 62, 1.0f);
        // This value changes at once, while the note itself still waits in the ring for the drain.
        EXPECT_EQ (e.breathValueMsb.load(), 100) << breathCC;
        EXPECT_EQ (e.pendingDataEntries (message), 1u) << breathCC;
        EXPECT_EQ (e.pendingEvents (message), 2u) << breathCC;
        drainEngine();
        EXPECT_EQ (e.control.heldCount, 1) << breathCC;
        EXPECT_EQ (e.control.currentNote, 62) << breathCC;
        // Breath 100 is the upper part of a 14-bit value: 100 * 128 = 12800 out of 16383, about
        // 0.78.
        EXPECT_NEAR (e.control.rawBreath, 100.0f * 128.0f / 16383.0f, 1e-4f) << breathCC;

        // The note off, then breath 0.
        b.getKeyboardState().noteOff (1, 62, 0.0f);
        EXPECT_EQ (e.breathValueMsb.load(), 0) << breathCC;
        EXPECT_EQ (e.pendingEvents (message), 2u) << breathCC;
        drainEngine();
        EXPECT_EQ (e.control.heldCount, 0) << breathCC;
        EXPECT_EQ (e.control.rawBreath, 0.0f) << breathCC;

        EXPECT_EQ (e.pendingEvents (audio), audioEvents) << "the audio thread's rings are not written";
        EXPECT_EQ (e.pendingDataEntries (audio), audioData);
    }
    // The loop ends on controller 11, so the engine is put back on 2.
    e.breathCC = 2;
}

TEST_F (MobileBrowser, OctaveButtonsStepTheTwoOctaveRangeWithinTheKeys)
{
    auto& b = open();

    struct Step
    {
        bool up;
        int start, end;
    };
    // Each press moves both ends by 12. From 48 to 72, four presses reach 96 to 120 and the fifth
    // changes nothing; eight presses down then reach 0 to 24, where the ninth changes nothing.
    const Step steps[] = {
        { true, 60, 84 },  { true, 72, 96 },  { true, 84, 108 }, { true, 96, 120 },
        { true, 96, 120 }, // the end 120 lies above 115: no further step
        { false, 84, 108 }, { false, 72, 96 }, { false, 60, 84 }, { false, 48, 72 },
        { false, 36, 60 }, { false, 24, 48 }, { false, 12, 36 }, { false, 0, 24 },
        { false, 0, 24 },  // the start 0 lies below 12
    };
    for (const auto& s : steps)
    {
        b.buttonClicked (s.up ? &b.getOctaveUpButton() : &b.getOctaveDownButton());
        EXPECT_EQ (b.getKeyboard().getRangeStart(), s.start);
        EXPECT_EQ (b.getKeyboard().getRangeEnd(), s.end);
        EXPECT_EQ (b.getKeyboard().getLowestVisibleKey(), s.start) << "the whole range is shown";
    }
}

TEST_F (MobileBrowser, HeldKeysAreReleasedWhenTheBrowserGoes)
{
    auto& b = open();
    drainEngine();
    b.getKeyboardState().noteOn (1, 64, 0.8f);
    b.getKeyboardState().noteOn (1, 67, 0.8f);
    drainEngine();
    // Both keys are down in the keyboard's state, though the engine counts one. Closing has to
    // leave neither sounding.
    ASSERT_EQ (p().engine->control.heldCount, 1); // the engine holds the newest note only

    editor->showProgramList (false, false);
    ASSERT_EQ (editor->getMobileProgramList(), nullptr);
    // Breath falls to 0 as the browser goes, but the held note ends only once the engine takes the
    // waiting events, hence the drain before the next check.
    EXPECT_EQ (p().engine->breathValueMsb.load(), 0);
    drainEngine();
    EXPECT_EQ (p().engine->control.heldCount, 0);
    EXPECT_EQ (p().engine->control.rawBreath, 0.0f);
}

// A program change by MIDI, taken while no audio runs.
void midiProgramChange (ZorAudioProcessor& p, int program)
{
    // The request is followed by the deferred work on the same thread, so the result can be
    // checked straight away without running a message loop.
    p.requestProgramChange (program);
    p.handleDeferredWork();
}

TEST_F (MobileBrowser, ProgramChangesWaitWhileOpenAndTheBackupReturnsWithTheEditor)
{
    auto& b = open (3);
    // Taken before a row is tried out, to show later that closing brings the host's values back as
    // well as the sound.
    const auto startHost = hostValues();
    // Trying a row changes what the engine plays but not the current program, which stays 3 until
    // the choice is confirmed.
    b.getPresetList()->getTable().selectRow (9);
    ASSERT_EQ (engineName(), "Program 9");

    midiProgramChange (p(), 20);
    EXPECT_EQ (p().getCurrentProgram(), 3);
    EXPECT_EQ (engineName(), "Program 9");

    // Closed with its editor, neither confirmed nor cancelled: the program of the opening
    // comes back, and program changes work again.
    closeEditor();
    EXPECT_FALSE (p().browsingBackupActive.load());
    EXPECT_EQ (p().browsingBackup, nullptr);
    EXPECT_EQ (engineName(), "Program 3");
    EXPECT_EQ (hostValues(), startHost);

    midiProgramChange (p(), 20);
    EXPECT_EQ (p().getCurrentProgram(), 20);
    EXPECT_EQ (engineName(), "Program 20");
}

TEST_F (MobileBrowser, OkAndCancelOutliveTheBrowser)
{
    struct Case
    {
        const char* button;
        int program;
        const char* sound;
    };
    // Both rounds try program 9 from program 3: OK keeps 9 as program and sound, Cancel returns
    // both to 3.
    for (const Case c : { Case { "OK", 9, "Program 9" }, Case { "Cancel", 3, "Program 3" } })
    {
        auto* list = open (3).getPresetList();
        list->getTable().selectRow (9);
        juce::Button* button = nullptr;
        // The button is found by its text among the list's children, so changing the caption
        // breaks this search.
        for (auto* child : list->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == c.button)
                button = b;
        ASSERT_NE (button, nullptr) << c.button;
        list->buttonClicked (button); // deletes the browser

        // The list and the button are gone by now, so the checks ask only the editor and the
        // processor.
        EXPECT_EQ (editor->getMobileProgramList(), nullptr) << c.button;
        EXPECT_FALSE (p().browsingBackupActive.load()) << c.button;
        EXPECT_EQ (p().getCurrentProgram(), c.program) << c.button;
        EXPECT_EQ (engineName(), c.sound) << c.button;

        // The editor going later changes nothing.
        closeEditor();
        EXPECT_EQ (p().getCurrentProgram(), c.program) << c.button;
        EXPECT_EQ (engineName(), c.sound) << c.button;
    }
}
} // namespace
} // namespace mobile_browser_test
