/*
 * Checks the link between the comment panel's text editor and the comment of the processor's
 * current program, in both directions. Typed text goes into the program by way of a posted change
 * message, so the message loop has to run before the program is looked at. A program change goes
 * the other way: the editor shows the new comment at once, and nothing may be written back. The
 * tests also cover opening and closing the panel in both editors and the length limit for inserted
 * text.
 */
#include "SettingsPanelFixture.h"

#include "processor/ProgramXml.h"

namespace
{
using CommentPanel = SettingsPanelFixture;

// Types like a player: one key press each, then the posted change message is delivered.
void type (juce::TextEditor& editor, const juce::String& text)
{
    // Key code 0 with a text character makes the editor insert that character at the caret.
    for (auto c : text)
        editor.keyPressed (juce::KeyPress (0, juce::ModifierKeys(), c));
    zor::test::runMessageLoop();
}

juce::String comment (ZorAudioProcessor& p)
{
    // Read straight from the engine's program and decoded as UTF-8, so the result shows what was
    // stored rather than what the panel displays.
    return juce::String::fromUTF8 (p.engine->program.comment.c_str());
}

// A plain assignment that tells no one. The tests therefore call it before they build or reopen a
// panel, which reads the comment at that point.
void setComment (ZorAudioProcessor& p, const juce::String& text)
{
    p.engine->program.comment = text.toStdString();
}
} // namespace

TEST_F (CommentPanel, CommentPanelShowsTheCommentAndWritesNothingWhenBuilt)
{
    auto& p = makeProcessor();
    setComment (p, juce::CharPointer_UTF8 ("Warm pad \xc3\xa9t\xc3\xa9"));
    // Drops what the set-up reported, so the check below sees only calls made by building the
    // panel.
    listener.calls.clear();

    infoPanel = std::make_unique<MacInfoComponent> (&p);
    auto& editor = infoPanel->getCommentEditor();
    // Gives a change message posted while the editor was filled the chance to arrive; if it wrote
    // or reported something, the checks below would notice.
    zor::test::runMessageLoop();

    EXPECT_EQ (editor.getText(), juce::String (juce::CharPointer_UTF8 ("Warm pad \xc3\xa9t\xc3\xa9")));
    EXPECT_EQ (comment (p), editor.getText());
    EXPECT_EQ (infoPanel->getBounds(), juce::Rectangle<int> (0, 0, 1752, 888));
    // The editor keeps 16 pixels free on both sides: 1752 - 2 * 16 = 1720.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (16, 56, 1720, 224));
    EXPECT_EQ (infoPanel->getCloseButton().getBounds(), juce::Rectangle<int> (16, 16, 32, 32));
    EXPECT_EQ (infoPanel->getTitle().getBounds(), juce::Rectangle<int> (56, 16, 1672, 32));
    EXPECT_EQ (infoPanel->getTitle().getText(), "Comment");
    EXPECT_FLOAT_EQ (infoPanel->getTitle().getFont().getHeight(), 25.0f);
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 20.0f);
    EXPECT_FALSE (editor.isMultiLine());
    EXPECT_FALSE (editor.isReadOnly());
    EXPECT_TRUE (listener.calls.isEmpty()) << listener.calls.joinIntoString (", ");

    // Painted: background, the blue "X".
    const auto image = zor::test::paint (*infoPanel);
    // The point lies below the editor, which ends at y 56 + 224 = 280, so it samples the panel's
    // own background.
    EXPECT_TRUE (zor::test::near (image.getPixelAt (1000, 600), juce::Colour (0xff323e44)));
    EXPECT_TRUE (zor::test::near (image.getPixelAt (19, 19), juce::Colour (0xff5c71a4), 24))
        << image.getPixelAt (19, 19).toDisplayString (true);
}

TEST_F (CommentPanel, EveryKeystrokeRewritesTheComment)
{
    auto& p = makeProcessor();
    setComment (p, {});
    infoPanel = std::make_unique<MacInfoComponent> (&p);
    auto& editor = infoPanel->getCommentEditor();
    EXPECT_EQ (editor.getText(), "");

    type (editor, "Bright");
    EXPECT_EQ (comment (p), "Bright");

    // Return starts no new line.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Typing goes on after Return, so a line break or a lost caret would show up in the middle of
    // "Bright lead".
    type (editor, " lead");
    EXPECT_EQ (comment (p), "Bright lead");

    // Backspace takes the last letter, and the shortened text must reach the program just as added
    // text does.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    zor::test::runMessageLoop();
    EXPECT_EQ (comment (p), "Bright lea");

    // Cleared: an empty comment.
    editor.selectAll();
    editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    zor::test::runMessageLoop();
    EXPECT_EQ (comment (p), "");
    EXPECT_FALSE (p.isEdited()) << "the edited state is not touched";
}

TEST_F (CommentPanel, CommentPanelOpensOnceClosesWithXAndReopensOnTheCurrentComment)
{
    for (bool mobile : { false, true })
    {
        // The editor goes before the processor it belongs to, and the second pass starts with a
        // new pair.
        closeEditor();
        processor.reset();
        auto& p = makeProcessor();
        // Set before the editor is opened, so that the view is made for this setting.
        p.mobileEditor = mobile;
        setComment (p, "First");
        auto& e = openEditor();
        auto* view = p.getEditorComponent();

        e.showInfo (true);
        auto* panel = e.getInfoPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getParentComponent(), view);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1752, 888)) << "mobile " << mobile;
        type (panel->getCommentEditor(), " edit");
        // Asking again while the panel is open keeps the same panel, along with the text typed
        // into it.
        e.showInfo (true);
        EXPECT_EQ (e.getInfoPanel(), panel);

        // A SafePointer turns null when its component is deleted, so it can be tested after the
        // click, when the plain pointer must no longer be followed.
        const juce::Component::SafePointer<juce::Component> opened (panel);
        click (panel->getCloseButton());
        EXPECT_EQ (opened, nullptr);
        EXPECT_EQ (e.getInfoPanel(), nullptr);
        EXPECT_EQ (view->getIndexOfChildComponent (opened.getComponent()), -1);

        // Changed while no panel is open: "First edit" was typed, " and more" is added here, and
        // the reopened panel must show both.
        setComment (p, comment (p) + " and more");
        e.showInfo (true);
        ASSERT_NE (e.getInfoPanel(), nullptr);
        EXPECT_EQ (e.getInfoPanel()->getCommentEditor().getText(), "First edit and more") << "mobile " << mobile;
    }
}

TEST_F (CommentPanel, CommentPanelFollowsProgramChangesAndWritesOnlyWhatIsTyped)
{
    auto& p = makeProcessor();

    // Two bank programs with comments of their own.
    for (auto [slot, text] : { std::pair { 1, "Second's comment" }, { 0, "First's comment" } })
    {
        // Select, change, store: the comment is put into the current program and then saved to its
        // slot. Slot 0 comes last, so the loop ends with program 0 selected.
        p.setCurrentProgram (slot);
        setComment (p, text);
        p.storeCurrentProgram (slot);
    }
    ASSERT_EQ (p.getCurrentProgram(), 0);

    infoPanel = std::make_unique<MacInfoComponent> (&p);
    auto& editor = infoPanel->getCommentEditor();
    EXPECT_EQ (editor.getText(), "First's comment");

    p.setCurrentProgram (1);
    EXPECT_EQ (editor.getText(), "Second's comment") << "shown at once";
    EXPECT_EQ (comment (p), "Second's comment") << "nothing written";
    // Runs late messages too: a change message caused by showing the new text must not alter the
    // program afterwards.
    zor::test::runMessageLoop();
    EXPECT_EQ (comment (p), "Second's comment");

    type (editor, "!");
    EXPECT_EQ (comment (p), "Second's comment!");
    // The letter typed for program 1 must not end up in the stored comment of program 0.
    EXPECT_EQ (p.getBankProgramComment (p.programBank.get(), 0), "First's comment");

    // A MIDI program change: selected on the audio thread, completed on the message thread.
    ASSERT_TRUE (processor_test::waitForWaveTables (p));
    // Cleared so that the incoming program change is acted on.
    p.midiProgramChangeFilter.store (false);
    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Status 0xc0 is a program change on the first MIDI channel, here to program 0.
    processor_test::addMidi (midi, 0, 0xc0, 0);
    p.processBlock (buffer, midi);
    // The switch is completed by a message, so the test waits for the index first and then runs
    // the loop once more before it reads the editor.
    EXPECT_TRUE (zor::test::runMessageLoopUntil ([&] { return p.getCurrentProgram() == 0; }));
    zor::test::runMessageLoop();
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (editor.getText(), "First's comment");
    EXPECT_EQ (comment (p), "First's comment");
    p.releaseResources();
}

// A pasted comment is kept no longer than a program keeps a comment it reads, so that the
// state it goes into can be read back.
TEST_F (CommentPanel, APastedCommentIsCutWhereAReadCommentIsCut)
{
    auto& p = makeProcessor();
    setComment (p, {});
    infoPanel = std::make_unique<MacInfoComponent> (&p);
    auto& editor = infoPanel->getCommentEditor();

    const auto huge = juce::String::repeatedString ("c", 1000000);
    // The whole text arrives in one insertion, as with a paste, so the limit has to cut within it.
    editor.insertTextAtCaret (huge);
    zor::test::runMessageLoop();

    const auto kept = huge.substring (0, (int) ProgramXml::maxCommentLength);
    // The editor must be cut as well as the program; otherwise it would show text that is not
    // kept.
    EXPECT_EQ (editor.getText().length(), kept.length());
    EXPECT_EQ (comment (p).length(), kept.length());
    // Compared as a truth value, so a failure does not print the two long strings.
    EXPECT_TRUE (comment (p) == kept);
}
