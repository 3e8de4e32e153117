// The browsing protocol as the browsers run it inside an open editor: what each path leaves
// in the engine, the host parameters, the backup and the current program number, which
// listener calls it makes, and whether the browser is still open.

#include "BrowserTestSupport.h"

namespace browser_test
{
namespace
{
// Drives the program browsers through an open editor and checks the state they leave behind.
// Opening for reading takes a backup of the playing program; selecting a row loads it into the
// engine only; confirming keeps it and drops the backup, while leaving in another way brings the
// backup back. A table of paths runs this sequence for the desktop and mobile browsers through one
// parameterised test. The tests after it cover write mode, where a Yes/No question stands between
// choosing a slot and storing, and what happens with bad rows, no editor, no backup, a refused
// write or an incoming MIDI program change.
constexpr int startProgram = 2;
// Must differ from startProgram, or a confirmed row could not be told from a restored start. The
// listener strings in the table spell this number out as "currentProgramChanged 5", so they change
// with it.
constexpr int row = 5;

enum class Act
{
    audition,        // select the row
    returnKey,       // select, then Return
    doubleClick,     // select, then double-click
    okButton,        // mobile: select, then OK
    escapeKey,       // select, then Escape
    cancelButton,    // mobile: select, then Cancel
    closeButton,     // desktop: select, then the close button
    destroyBrowser,  // select, then the editor deletes the browser
    confirmFolder,   // desktop folder list: select row 0, then Return
};

// One way through the browser and the state expected after it. The first and third members say
// what to do, together with mobile, which picks the skin; the rest are compared once the act is
// over.
struct Path
{
    const char* name;
    bool mobile;
    Act act;
    bool stillOpen;
    bool backupHeld;
    int program;          // the current program number afterwards
    const char* sound;    // the program the engine plays: "start", "row", "folder"
    // False for a bare audition: the engine plays the new row while the host parameters keep the
    // start values. When sound is "start" the host values must equal the start values whatever
    // this says.
    bool hostFollowsSound;
    const char* listenerCalls;
};

// Confirming a bank row reports a program change, and leaving without confirming reports only
// restored data with the edited state cleared. The folder Return sits in between: its sound stays,
// yet no program change is reported and the number remains startProgram, because a folder preset
// has no slot in the bank.
const Path paths[] = {
    { "desktop audition", false, Act::audition, true, true, startProgram, "row", false, "" },
    { "desktop Return", false, Act::returnKey, false, false, row, "row", true,
      "currentProgramDataChanged|currentProgramChanged 5|currentProgramDataChanged|editedStateChanged false" },
    { "desktop double-click", false, Act::doubleClick, false, false, row, "row", true,
      "currentProgramDataChanged|currentProgramChanged 5|currentProgramDataChanged|editedStateChanged false" },
    { "desktop Escape", false, Act::escapeKey, false, false, startProgram, "start", true, "editedStateChanged false|currentProgramDataChanged" },
    { "desktop close button", false, Act::closeButton, false, false, startProgram, "start", true, "editedStateChanged false|currentProgramDataChanged" },
    { "desktop destroyed", false, Act::destroyBrowser, false, false, startProgram, "start", true, "editedStateChanged false|currentProgramDataChanged" },
    { "desktop folder Return", false, Act::confirmFolder, false, false, startProgram, "folder", true, "currentProgramDataChanged" },
    { "mobile audition", true, Act::audition, true, true, startProgram, "row", false, "" },
    { "mobile Return", true, Act::returnKey, false, false, row, "row", true,
      "currentProgramDataChanged|currentProgramChanged 5|currentProgramDataChanged|editedStateChanged false" },
    { "mobile OK", true, Act::okButton, false, false, row, "row", true,
      "currentProgramDataChanged|currentProgramChanged 5|currentProgramDataChanged|editedStateChanged false" },
    { "mobile Escape", true, Act::escapeKey, false, false, startProgram, "start", true, "editedStateChanged false|currentProgramDataChanged" },
    { "mobile Cancel", true, Act::cancelButton, false, false, startProgram, "start", true, "editedStateChanged false|currentProgramDataChanged" },
    { "mobile destroyed", true, Act::destroyBrowser, false, false, startProgram, "start", true, "editedStateChanged false|currentProgramDataChanged" },
};

// The calls in order, a run of equal calls kept once (a full load reports the edited state
// after each host parameter), and without the reports of an edit in between.
juce::StringArray withoutEditedReports (const juce::StringArray& calls)
{
    // Each call is compared with the last one kept, not the last one seen, so a dropped report
    // does not split a run: data, "editedStateChanged true", data gives a single data entry.
    // "editedStateChanged false" is kept.
    juce::StringArray kept;
    for (auto& c : calls)
        if (! c.startsWith ("editedStateChanged true") && (kept.isEmpty() || kept[kept.size() - 1] != c))
            kept.add (c);
    return kept;
}

// Searches depth first and returns the first button with exactly this text, or null when there is
// none. Callers use the result at once, so the text must be on a button inside root.
juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

// Joins the browser fixture to the parameter, so each Path runs with its own processor and bank
// set up by SetUp.
struct ProtocolPaths : BrowserFixture, ::testing::WithParamInterface<Path>
{
};
} // namespace

TEST_P (ProtocolPaths, LeaveEngineHostBackupAndProgramAsTheProtocolSays)
{
    const auto& path = GetParam();
    // Written before the switch to startProgram, so the file holds the values of the program that
    // was current until then. Written after it, the file would carry the start values and the
    // check that the host values changed would fail for the folder path.
    const auto folderFile = writeUserPreset (p(), "Folder Pick.xml", "Folder Pick");

    p().setCurrentProgram (startProgram);
    // Set before the editor opens, since the path then asks that editor for its mobile or its
    // desktop program list.
    processor->mobileEditor = path.mobile;
    auto& e = openEditor();
    const auto startName = engineName();
    const auto startHost = hostValues();

    e.showProgramList (true, false);
    ASSERT_TRUE (e.isProgramListOpen());
    // Opening for reading, with false as the second argument, takes the backup at once, before a
    // row is touched.
    EXPECT_TRUE (p().browsingBackupActive.load());

    // The rows as the browser shows them.
    juce::TableListBox* table = nullptr;
    // The model is the list itself, held through its base type. This lets the switch below send
    // the same row callbacks to three different kinds of list.
    juce::TableListBoxModel* model = nullptr;
    juce::Component* list = nullptr;
    if (path.mobile)
    {
        auto* l = e.getMobileProgramList()->getPresetList();
        table = &l->getTable(); model = l; list = l;
    }
    else if (path.act == Act::confirmFolder)
    {
        // The folder list is a second view inside the desktop browser and has to be shown before
        // it is used. Exactly one row proves that the file written above is the one at row 0.
        e.getDesktopProgramList()->showFolder (true);
        auto* l = e.getDesktopProgramList()->getFolderList();
        ASSERT_EQ (l->getNumRows(), 1);
        table = &l->getTable(); model = l; list = l;
    }
    else
    {
        auto* l = e.getDesktopProgramList()->getPresetList();
        table = &l->getTable(); model = l; list = l;
    }

    // Opening selects the current program's row without auditioning it.
    if (path.act != Act::confirmFolder)
        EXPECT_EQ (selectedRows (*table), juce::String (startProgram));
    EXPECT_EQ (engineName(), startName);

    // Added only after the browser is open, so the record holds nothing but the audition and the
    // act that follows.
    RecordingListener listener;
    p().addListener (&listener);
    const auto selected = path.act == Act::confirmFolder ? 0 : row;
    table->selectRow (selected);
    EXPECT_TRUE (listener.calls.isEmpty()) << "an audition calls no listener";

    switch (path.act)
    {
        case Act::audition: break;
        // Both confirm with Return and differ only in the row: 5 in the bank list, 0 in the folder
        // list.
        case Act::returnKey:
        case Act::confirmFolder: model->returnKeyPressed (selected); break;
        case Act::doubleClick: model->cellDoubleClicked (selected, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, list, list, {}, {}, {}, 2, false)); break;
        // triggerClick only posts a message, so the message loop must run before the click has any
        // effect. The key and row callbacks around it act directly and need no loop.
        case Act::okButton: findButton (*list, "OK")->triggerClick(); zor::test::runMessageLoop(); break;
        case Act::cancelButton: findButton (*list, "Cancel")->triggerClick(); zor::test::runMessageLoop(); break;
        // True means the list used the key, so it would not travel on to a parent component.
        case Act::escapeKey: EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); break;
        case Act::closeButton: findButton (*e.getDesktopProgramList(), "X")->triggerClick(); zor::test::runMessageLoop(); break;
        case Act::destroyBrowser: e.showProgramList (false, false); break;
    }

    EXPECT_EQ (e.isProgramListOpen(), path.stillOpen);
    EXPECT_EQ (p().browsingBackupActive.load(), path.backupHeld);
    // The flag and the backup itself are checked separately, as they must agree: a set flag
    // without a backup, or the reverse, would leave later browsing in a mixed state.
    EXPECT_EQ (p().browsingBackup != nullptr, path.backupHeld);
    EXPECT_EQ (p().getCurrentProgram(), path.program);

    const juce::String sound (path.sound);
    // For "row" the name comes from the bank, "Program 5" from SetUp. The start name was read
    // before the browser opened, so it cannot be affected by what the browser did.
    const auto expectedName = sound == "start" ? startName : sound == "folder" ? juce::String ("Folder Pick") : p().getProgramName (row);
    EXPECT_EQ (engineName(), expectedName);
    if (path.hostFollowsSound && sound != "start")
        EXPECT_NE (hostValues(), startHost) << "the host parameters follow the confirmed program";
    else if (! path.hostFollowsSound || sound == "start")
        EXPECT_EQ (hostValues(), startHost);

    // Compares the whole sequence as one string, so a missing, extra or reordered call fails and
    // the message shows both sequences.
    EXPECT_EQ (withoutEditedReports (listener.calls).joinIntoString ("|"), juce::String (path.listenerCalls));
    p().removeListener (&listener);
    // Removed so that the next case again finds exactly one row in the folder list.
    folderFile.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (BothSkins, ProtocolPaths, ::testing::ValuesIn (paths),
                          [] (const auto& info) {
                              // Test names may hold only letters, digits and underscores, so
                              // spaces and hyphens are both replaced: "desktop double-click"
                              // becomes "desktop_double_click".
                              return juce::String (info.param.name).replaceCharacters (" -", "__").toStdString();
                          });

TEST_F (BrowserFixture, ReopeningAfterAConfirmationBacksUpTheNewProgram)
{
    auto& e = openEditor();
    e.showProgramList (true, false);
    // Return is called without selecting the row first, so confirming must load the program by
    // itself and not rely on an earlier audition.
    e.getDesktopProgramList()->getPresetList()->returnKeyPressed (7);
    ASSERT_FALSE (e.isProgramListOpen());
    EXPECT_EQ (p().browsingBackup, nullptr);

    e.showProgramList (true, false);
    ASSERT_NE (p().browsingBackup, nullptr);
    // A backup left from the first opening would still name "Program 0", and a later Escape would
    // then undo the confirmed choice.
    EXPECT_EQ (ZorAudioProcessor::getProgramElementText (*p().browsingBackup, "Name"), "Program 7");
}

TEST_F (BrowserFixture, RowsOutsideTheListAreNeitherAuditionedNorConfirmed)
{
    p().setCurrentProgram (3);
    auto& e = openEditor();
    e.showProgramList (true, false);
    auto* list = e.getDesktopProgramList()->getPresetList();
    const auto name = engineName();

    // The bank has rows 0 to 127, so 128 is the first index past the end, and -1 is what a table
    // reports when nothing is selected.
    for (int bad : { -1, 128, 500 })
    {
        list->returnKeyPressed (bad);
        list->cellDoubleClicked (bad, 1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, list, list, {}, {}, {}, 2, false));
        list->selectedRowsChanged (bad);
        EXPECT_TRUE (e.isProgramListOpen()) << bad;
        EXPECT_TRUE (p().browsingBackupActive.load()) << bad;
        EXPECT_EQ (p().getCurrentProgram(), 3);
        EXPECT_EQ (engineName(), name);
    }

    // Mobile OK with no row selected leaves the browser open and the backup held.
    closeEditor();
    // The editor is closed before the flag changes and opened again after it, so that the new
    // editor is a mobile one.
    processor->mobileEditor = true;
    auto& m = openEditor();
    m.showProgramList (true, false);
    auto* mobile = m.getMobileProgramList()->getPresetList();
    // Opening selects the current program's row, so the selection has to be cleared by hand to
    // reach the case of OK with no row.
    mobile->getTable().deselectAllRows();
    findButton (*mobile, "OK")->triggerClick();
    zor::test::runMessageLoop();
    EXPECT_TRUE (m.isProgramListOpen());
    EXPECT_TRUE (p().browsingBackupActive.load());
}

TEST_F (BrowserFixture, CloseAndAlertParentWithoutAnEditor)
{
    EXPECT_EQ (ProgramBrowsing::alertParent (p()), nullptr);
    // Passes by returning at all: there is no editor here whose program list could be closed.
    ProgramBrowsing::close (p()); // nothing to close, nothing happens

    auto& e = openEditor();
    EXPECT_EQ (ProgramBrowsing::alertParent (p()), e.getCurrentView());
}

TEST_F (BrowserFixture, RestoreAndFinishDoNothingWithoutABackup)
{
    p().setCurrentProgram (4);
    const auto host = hostValues();
    RecordingListener listener;
    p().addListener (&listener);

    // Without a backup neither call may touch the program, the host values or the listeners. This
    // lets code that closes a browser call them without first asking whether a backup is held.
    ProgramBrowsing::restore (p());
    ProgramBrowsing::finish (p());

    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_EQ (hostValues(), host);
    EXPECT_EQ (p().getCurrentProgram(), 4);
    p().removeListener (&listener);
}

//==============================================================================
TEST_F (BrowserFixture, WriteConfirmationTexts)
{
    p().setCurrentProgram (1);
    p().changeProgramName (1, "Warm Lead");
    // Selected again after the rename, so that the question is asked with the renamed program
    // loaded.
    p().setCurrentProgram (1);
    p().changeProgramName (12, "Old Brass");

    // The last argument separates the question from the program line, and the slot is padded to
    // three digits: 12 gives "012" and 0 gives "000".
    EXPECT_EQ (ProgramBrowsing::writeConfirmationText (p(), 12, "\n\n"),
               "Are you sure to overwrite?\n\nWarm Lead >> 012:Old Brass");
    EXPECT_EQ (ProgramBrowsing::writeConfirmationText (p(), 0, "\n"),
               "Are you sure to overwrite?\nWarm Lead >> 000:Program 0");
}

TEST_F (BrowserFixture, WriteModeReturnAsksAndYesStoresSelectsAndCloses)
{
    p().setCurrentProgram (1);
    auto& e = openEditor();
    e.showProgramList (true, true);
    // Write mode loads nothing while rows are selected, so there is nothing to bring back when it
    // closes.
    EXPECT_FALSE (p().browsingBackupActive.load()) << "write mode takes no backup";
    auto* list = e.getDesktopProgramList()->getPresetList();

    // Selecting rows in write mode auditions nothing.
    list->getTable().selectRow (9);
    EXPECT_EQ (engineName(), "Program 1");

    list->returnKeyPressed (9);
    // Return has only asked so far. The storing happens in the alert's answer, where button 1 is
    // Yes and button 2 is No.
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Write a program");
    EXPECT_EQ (alert->getMessageLabel().getText(), "Are you sure to overwrite?\nProgram 1 >> 009:Program 9");

    // "No": nothing changes, the browser stays.
    answer (2);
    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_TRUE (e.isProgramListOpen());
    EXPECT_EQ (p().getProgramName (9), "Program 9");
    EXPECT_EQ (p().getCurrentProgram(), 1);

    // "Yes": stored into the slot, which becomes current, and the browser closes.
    list->cellDoubleClicked (9, 2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, list, list, {}, {}, {}, 2, false));
    answer (1);
    EXPECT_FALSE (e.isProgramListOpen());
    // The slot takes the name along with the program, so slot 9 now reads "Program 1".
    EXPECT_EQ (p().getProgramName (9), "Program 1");
    EXPECT_EQ (p().getCurrentProgram(), 9);
}

TEST_F (BrowserFixture, AWriteTheBankFolderRefusesKeepsThePlayersProgramAndSaysSo)
{
    // Nothing else of this process writes while the folder refuses (the wave cache is
    // written after the tables are ready).
    ASSERT_TRUE (processor_test::waitForWaveTables (p()));
    ASSERT_TRUE (zor::test::waitUntil ([] { return ! WaveTableBank::getInstance().isBuilding(); }, 60000));
    p().setCurrentProgram (1);
    const auto index = 3; // Osc1SawLevel
    // Picks a value at least 4 away from the present one, so the edit is a real change: 7 becomes
    // 1, 3 becomes 9, and 5 itself also becomes 9.
    const auto edit = p().getCurrentValue (index) > 5.0f ? 1.0f : 9.0f;
    p().setHostParameterValue (index, edit);

    auto& e = openEditor();
    e.showProgramList (true, true);
    e.getDesktopProgramList()->getPresetList()->returnKeyPressed (9);
    const auto bankFile = p().getProgramBankLocation();
    {
        // The refusal covers just the Yes, inside this scope. The check that it is in force
        // matters, because otherwise the write would succeed and the failures expected below would
        // have no cause.
        zor::test::RefusingFolder refusing (bankFile.getParentDirectory());
        ASSERT_TRUE (refusing.inForce());
        answer (1);
    }

    // The browser closes even though the write failed, so the error has to appear on the editor's
    // view and not inside the browser.
    EXPECT_FALSE (e.isProgramListOpen());
    EXPECT_EQ (p().getProgramName (9), "Program 9") << "the slot keeps its program";
    EXPECT_EQ (p().getCurrentProgram(), 1) << "the slot's old program is not loaded over the edit";
    EXPECT_FLOAT_EQ (p().getCurrentValue (index), edit);

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Failed to save program");
    EXPECT_EQ (alert->getMessageLabel().getText(),
               "The program was not stored: the bank file could not be written.\n" + bankFile.getFullPathName());
    answer (1);
}

TEST_F (BrowserFixture, TheWriteQuestionSpeaksThePlayersLanguage)
{
    p().setCurrentProgram (1);
    auto& e = openEditor();
    e.showProgramList (true, true);
    // Installed after the browser opened and before the question is built, so the texts must be
    // translated when the question is asked. The mappings object belongs to JUCE once it is passed
    // in.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"Write a program\" = \"Programm schreiben\"\n"
        "\"Are you sure to overwrite?\" = \"Wirklich ueberschreiben?\"\n", false));
    e.getDesktopProgramList()->getPresetList()->returnKeyPressed (9);
    // Reset before the assertions, so a failing one cannot leave the test language in place for
    // later tests. The alert already holds its translated texts.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Programm schreiben");
    EXPECT_EQ (alert->getMessageLabel().getText(), "Wirklich ueberschreiben?\nProgram 1 >> 009:Program 9");
    answer (2);
}

TEST_F (BrowserFixture, AYesAfterTheBrowserWentStoresNothing)
{
    p().setCurrentProgram (1);
    auto& e = openEditor();
    e.showProgramList (true, true);
    e.getDesktopProgramList()->getPresetList()->returnKeyPressed (9);
    ASSERT_NE (openAlert(), nullptr);

    // The browser goes (another path closed it) while the question stays on the view.
    e.showProgramList (false, false);
    // The alert outlives the list that opened it, so its answer must notice that the list is gone
    // before it stores anything.
    answer (1);

    EXPECT_EQ (p().getProgramName (9), "Program 9");
    EXPECT_EQ (p().getCurrentProgram(), 1);
}

TEST_F (BrowserFixture, AMidiProgramChangeWaitsForTheBackupToGo)
{
    ASSERT_TRUE (processor_test::waitForWaveTables (p()));
    p().setPlayConfigDetails (0, 2, 44100.0, 256);
    p().prepareToPlay (44100.0, 256);
    p().midiProgramChangeFilter.store (false);

    // Sends one program change through an audio block and then runs the deferred work by hand, so
    // its result can be checked as soon as the lambda returns.
    auto sendProgramChange = [this] (int program) {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor_test::addMidi (midi, 0, 0xc0, program);
        p().processBlock (buffer, midi);
        p().handleDeferredWork();
    };

    auto& e = openEditor();
    e.showProgramList (true, false);
    sendProgramChange (20);
    // While the backup is held, a program change would replace the sound being auditioned and move
    // the number that Escape goes back to, so both stay at program 0.
    EXPECT_EQ (p().getCurrentProgram(), 0);
    EXPECT_EQ (engineName(), "Program 0");

    e.getDesktopProgramList()->getPresetList()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The change is sent a second time, so this shows that new ones are obeyed once Escape has
    // dropped the backup, not that the first one is replayed.
    sendProgramChange (20);
    EXPECT_EQ (p().getCurrentProgram(), 20);
    EXPECT_EQ (engineName(), "Program 20");
}
} // namespace browser_test
