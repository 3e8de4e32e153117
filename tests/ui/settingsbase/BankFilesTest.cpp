/*
 * Tests how a bank of programs is exported to a file and imported from one through the settings
 * panel. A test clicks a button, inspects the chooser request held in recorded, answers it with
 * choose, and then compares the bank in memory, the bank file on disk, the alerts and the listener
 * calls. These four are checked separately because an import changes memory at once but leaves the
 * bank file alone until the next save. The later tests cover the limits on program count, file
 * size and node count, partly by destroying the processor and making a new one that reads the file
 * back.
 */
#include "SettingsBaseFixture.h"


namespace
{
// Gives an empty block for a file that is not there, so a before and after comparison also holds
// where no file existed and none was made.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

::testing::AssertionResult everyLineEndsWithCrLf (const juce::MemoryBlock& bytes)
{
    // The i == 0 test comes first so that data[i - 1] is never read before the start. "a\r\nb\n"
    // fails at byte 4; a block without line feeds, an empty one included, passes.
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r'))
            return ::testing::AssertionFailure() << "a bare line feed at byte " << i;
    return ::testing::AssertionSuccess();
}

// Changes only the XML it is given, never a file. The index must name an existing program that has
// a Name element, since both results are used without a check.
void rename (juce::XmlElement& bank, int index, const juce::String& newName)
{
    auto* name = ProgramXml::findPath (*bank.getChildElement (index), { "CurrentProgram", "ZORProgram", "Name" });
    // The old text is a child node of its own; without this the new name would be appended to it.
    name->deleteAllChildElements();
    name->addTextElement (newName);
}
} // namespace

TEST (BankExportName, TimeTextHasNoColonsAndNoLeadingZeroOnDayOrHour)
{
    // Months count from 0, as juce::Time takes them, so 2 is March and 11 is December. Minutes and
    // seconds keep their leading zero where day and hour do not: 9-07-03.
    struct Row { int year, month, day, hours, minutes, seconds; const char* text; };
    const Row rows[] = {
        { 2026, 2, 5, 9, 7, 3, "5 Mar 2026 9-07-03" },
        { 2026, 11, 31, 23, 59, 59, "31 Dec 2026 23-59-59" },
        { 2027, 0, 1, 0, 0, 0, "1 Jan 2027 0-00-00" },
        { 2026, 7, 15, 12, 30, 9, "15 Aug 2026 12-30-09" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (SettingsComponentBase::exportTimeText (juce::Time (r.year, r.month, r.day, r.hours, r.minutes, r.seconds, 0, true)), r.text);
}

TEST_F (SettingsBaseFixture, ExportProposesATimedNameInTheWorkingFolder)
{
    // The chooser is left unanswered in this test, which looks only at what the panel asked for.
    auto& panel = makePanel();

    const auto before = juce::Time::getCurrentTime();
    panel.click (*panel.backupPresetsButton);
    const auto after = juce::Time::getCurrentTime();

    ASSERT_EQ (recorded.choices.size(), 1u);
    const auto& request = recorded.choices[0].request;
    EXPECT_EQ (request.mode, zor::platform::FileChooserRequest::Mode::save);
    EXPECT_TRUE (request.warnAboutOverwriting);
    EXPECT_EQ (request.title, "Specify a file to save...");
    EXPECT_EQ (request.patterns, "*.zorpresets");
    EXPECT_EQ (request.initialLocation.getParentDirectory(), juce::File::getCurrentWorkingDirectory());

    // The time of any second from the click's start to its end: on a loaded machine the click
    // may take longer than one.
    const auto name = request.initialLocation.getFileName();
    juce::StringArray possible;
    // Rounding down to a whole second keeps the second in which the click began: from 5900 ms to
    // 7100 ms the loop tries 5000, 6000 and 7000.
    for (auto ms = before.toMilliseconds() / 1000 * 1000; ms <= after.toMilliseconds(); ms += 1000)
        possible.add ("ZORPresets " + SettingsComponentBase::exportTimeText (juce::Time (ms)) + ".zorpresets");
    EXPECT_TRUE (possible.contains (name)) << name;
}

TEST_F (SettingsBaseFixture, ExportReplacesTheChosenFileWithTheBankText)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();
    // Renamed in memory without a save, so the export can show this name only if it is written
    // from memory and not copied from the bank file.
    rename (*p.programBank, 3, "Exported");

    const auto target = scratch ("exports/My Bank.zorpresets");
    target.getParentDirectory().createDirectory();
    // Existing content makes this a replacement, and any remnant of it would break the comparison
    // with the bank text below.
    ASSERT_TRUE (target.replaceWithText ("an older export"));

    panel.click (*panel.backupPresetsButton);
    recorded.choose (target);

    EXPECT_TRUE (recorded.alerts.empty());
    const auto bytes = bytesOf (target);
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    // An empty block would pass this check too, so the size is asserted next, which also protects
    // the index of the last byte.
    EXPECT_TRUE (everyLineEndsWithCrLf (bytes));
    ASSERT_GT (bytes.getSize(), 0u);
    EXPECT_NE (static_cast<const char*> (bytes.getData())[bytes.getSize() - 1], 0) << "no zero byte after the text";
    EXPECT_EQ (text, ProgramXml::toStandardText (*p.programBank));

    // No temporary file is left beside it.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counted again with hidden files, which the first count leaves out, so a hidden leftover
    // would show as well.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // A name typed without an extension gets the bank's.
    panel.click (*panel.backupPresetsButton);
    recorded.choose (scratch ("exports/plain"));
    EXPECT_TRUE (scratch ("exports/plain.zorpresets").existsAsFile());

    // A cancelled chooser does nothing.
    const auto filesBefore = target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    panel.click (*panel.backupPresetsButton);
    // An empty File is the answer that stands for cancelling. The folder holds two files by now,
    // and both the count and the alerts must stay as they are.
    recorded.choose ({});
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), filesBefore);
    EXPECT_TRUE (recorded.alerts.empty());
}

TEST_F (SettingsBaseFixture, AFailedExportLeavesWhatWasThereAndSaysSo)
{
    auto& panel = makePanel();

    // A folder where the file should go cannot be replaced; a path below a file cannot be made.
    const auto folder = scratch ("taken.zorpresets");
    folder.createDirectory();
    // The file inside shows afterwards that the failed export neither removed nor emptied the
    // folder.
    folder.getChildFile ("inside.txt").replaceWithText ("kept");
    const auto plainFile = scratch ("plain.txt");
    plainFile.replaceWithText ("not a folder");

    for (const auto& target : { folder, plainFile.getChildFile ("bank.zorpresets") })
    {
        panel.click (*panel.backupPresetsButton);
        recorded.choose (target);

        ASSERT_EQ (recorded.alerts.size(), 1u) << target.getFullPathName();
        EXPECT_EQ (recorded.alerts[0].kind, SettingsServices::AlertKind::ok);
        EXPECT_EQ (recorded.alerts[0].title, "Error");
        EXPECT_EQ (recorded.alerts[0].message, "Failed to write data to file.");
        // Closes the alert so that the next round again expects exactly one.
        recorded.answerAlert (1);
    }

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getChildFile ("inside.txt").loadFileAsString(), "kept");
    EXPECT_EQ (plainFile.loadFileAsString(), "not a folder");
    // The search does not ask to skip hidden files, so it also finds names that begin with a dot,
    // as this pattern requires.
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*saving*").size(), 0);
}

TEST_F (SettingsBaseFixture, ImportReplacesTheBankInMemoryAndSelectsTheFirstProgram)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();
    // Moves away from program 0, so that ending there is a visible result of the import and not
    // the state it started from.
    p.setCurrentProgram (9);
    const auto bankFileBefore = bytesOf (bankFile());

    // A bank exported elsewhere: renamed programs, one of them missing a parameter.
    auto imported = std::make_unique<juce::XmlElement> (*p.programBank);
    rename (*imported, 0, "Imported First");
    rename (*imported, 127, "Imported Last");
    auto* parameters = ProgramXml::findPath (*imported->getChildElement (5), { "CurrentProgram", "ZORProgram", "Parameters" });
    // Passing true deletes the removed element as well. Program 5 is now one parameter short,
    // which the count after the import checks.
    parameters->removeChildElement (parameters->getChildElement (0), true);
    const auto source = scratch ("in/Other.zorpresets");
    source.getParentDirectory().createDirectory();
    ASSERT_TRUE (source.replaceWithData (ProgramBank::toExportBytes (*imported).getData(), ProgramBank::toExportBytes (*imported).getSize()));
    // Drops the calls made during the setup, so the program change found below comes from the
    // import.
    listener.calls.clear();

    panel.click (*panel.loadPresetsButton);
    ASSERT_EQ (recorded.choices.size(), 1u);
    EXPECT_EQ (recorded.choices[0].request.mode, zor::platform::FileChooserRequest::Mode::open);
    EXPECT_EQ (recorded.choices[0].request.title, "Select a presets file to load...");
    EXPECT_EQ (recorded.choices[0].request.patterns, "*.zorpresets");
    EXPECT_EQ (recorded.choices[0].request.initialLocation, juce::File());
    recorded.choose (source);

    EXPECT_TRUE (recorded.alerts.empty());
    EXPECT_EQ (p.programBank->getNumChildElements(), 128);
    EXPECT_EQ (nameOf (*p.programBank, 0), "Imported First");
    EXPECT_EQ (nameOf (*p.programBank, 127), "Imported Last");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getCurrentProgramName(), "Imported First");
    EXPECT_TRUE (listener.calls.contains ("currentProgramChanged 0"));

    // The incomplete program was completed as a bank read from its file would be.
    auto* completed = ProgramXml::findPath (*p.programBank->getChildElement (5), { "CurrentProgram", "ZORProgram", "Parameters" });
    // Back at the full count although the file held one parameter less.
    EXPECT_EQ (completed->getNumChildElements(), ZorCore::numParameters);

    // MIDI program changes play the imported bank.
    EXPECT_EQ (p.getSnapshotProgramCount(), 128);

    // The bank file is written only by the next operation that writes the bank.
    EXPECT_EQ (bytesOf (bankFile()), bankFileBefore);
    // Memory and file differ at this point, so a reload that did read the file would bring the old
    // name back and fail the next check.
    p.reloadProgramBank (false);
    EXPECT_EQ (nameOf (*p.programBank, 0), "Imported First") << "an unchanged file is not read again";
    p.saveProgramBank();
    // Parses the file itself, since the bank in memory had this name before the save too.
    EXPECT_EQ (nameOf (*SafeXml::parseFile (bankFile()).root, 0), "Imported First");
}

TEST_F (SettingsBaseFixture, ExportThenImportGivesTheSameBank)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();
    rename (*p.programBank, 64, "Round Trip");
    // A deep copy, because the bank it is taken from is replaced twice before the comparison.
    const auto exported = juce::XmlElement (*p.programBank);
    const auto file = scratch ("trip.zorpresets");

    panel.click (*panel.backupPresetsButton);
    recorded.choose (file);
    p.createDefaultProgramBank();
    // Proves that the default bank took the place of the renamed one; otherwise an import that did
    // nothing would pass.
    ASSERT_NE (nameOf (*p.programBank, 64), "Round Trip");

    panel.click (*panel.loadPresetsButton);
    recorded.choose (file);
    // With false, the order of attributes has to match as well as names, text and children.
    EXPECT_TRUE (p.programBank->isEquivalentTo (&exported, false));
}

TEST_F (SettingsBaseFixture, ImportRefusesWhatIsNotABankAndKeepsTheBank)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();
    // Program 4 and the new name differ from what a fresh or imported bank would give, so a
    // partial import would show in either.
    p.setCurrentProgram (4);
    rename (*p.programBank, 0, "Kept");
    const auto bankBefore = juce::XmlElement (*p.programBank);
    const auto bankFileBefore = bytesOf (bankFile());

    const auto programText = ProgramXml::toStandardText (*p.programBank->getChildElement (2));
    const auto bankText = ProgramXml::toStandardText (*p.programBank);

    struct Row { const char* name; juce::String content; };
    // The rows fail for different reasons: text that does not parse, a root that is not a bank,
    // and a bank root with no usable programs. In the entity row &c; would grow to 10 x 8 x 8 =
    // 640 letters, and the nesting row is 5,000 opening tags with no closing one.
    const Row rows[] = {
        { "broken XML", bankText.substring (0, bankText.length() / 2) },
        { "empty file", "" },
        { "binary", juce::String::fromUTF8 ("\x01\x02\xff\xfe\x00garbage", 12) },
        { "a single program", programText },
        { "another root", "<?xml version=\"1.0\"?><Settings><Tuning>440</Tuning></Settings>" },
        { "a bank of other things", "<Programs><ZORState/><Patch/></Programs>" },
        { "a bank without programs", "<Programs/>" },
        { "entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE Programs [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><Programs>&c;</Programs>" },
        { "external entity", "<?xml version=\"1.0\"?><!DOCTYPE Programs [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Programs>&x;</Programs>" },
        { "deep nesting", juce::String::repeatedString ("<Programs>", 5000) },
    };

    for (const auto& row : rows)
    {
        const auto file = scratch (juce::String ("bad/") + row.name + ".zorpresets");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (row.content));
        // Cleared for each row, so a listener call can be traced to the file that caused it.
        listener.calls.clear();

        panel.click (*panel.loadPresetsButton);
        recorded.choose (file);

        ASSERT_EQ (recorded.alerts.size(), 1u) << row.name;
        EXPECT_EQ (recorded.alerts[0].title, "Failed to load presets") << row.name;
        EXPECT_EQ (recorded.alerts[0].message, "The specified file is unable to load or not an ZOR presets file.") << row.name;
        // Needed in every round: the count of one alert, here and after the loop, relies on the
        // earlier ones being closed.
        recorded.answerAlert (1);

        EXPECT_TRUE (p.programBank->isEquivalentTo (&bankBefore, false)) << row.name;
        EXPECT_EQ (p.getCurrentProgram(), 4) << row.name;
        EXPECT_TRUE (listener.calls.isEmpty()) << row.name;
        EXPECT_EQ (bytesOf (bankFile()), bankFileBefore) << row.name;
    }

    // A file that is gone by the time it is read.
    panel.click (*panel.loadPresetsButton);
    recorded.choose (scratch ("missing.zorpresets"));
    EXPECT_EQ (recorded.alerts.size(), 1u);
    EXPECT_TRUE (p.programBank->isEquivalentTo (&bankBefore, false));
}

TEST_F (SettingsBaseFixture, AChooserAnswerAfterThePageWasClosedIsDropped)
{
    auto& p = makeProcessor();
    // The returned reference is not kept, because the test works through the fixture's own
    // pointer, which it must reset.
    makePanel();
    const auto file = scratch ("late.zorpresets");

    panel->click (*panel->backupPresetsButton);
    // Destroys the panel while its chooser is still open. The answer then arrives with no panel to
    // handle it, so it must neither write the file nor raise an alert.
    panel.reset();
    recorded.choose (file);

    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (recorded.alerts.empty());
    EXPECT_EQ (p.programBank->getNumChildElements(), 128);
}

//==============================================================================
// The bank's limit: what an import may bring in is what the bank file may hold and the
// next start reads back.

namespace
{
// Returns the file so that a call can stand directly inside choose. It uses EXPECT_TRUE because a
// GoogleTest ASSERT cannot be used in a function that returns a value.
juce::File writeExport (const juce::File& file, const juce::XmlElement& bank)
{
    file.getParentDirectory().createDirectory();
    const auto bytes = ProgramBank::toExportBytes (bank);
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}

// Looks only in the bank file's own folder. An empty result after a restart means that the bank
// file was not put aside under such a name.
juce::Array<juce::File> filesSetAside (const juce::File& bankFile)
{
    return bankFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.unreadable-*");
}
} // namespace

TEST_F (SettingsBaseFixture, AnImportBeyondTheBankLimitIsRefusedWithTheBankAndItsFileAsTheyWere)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();
    p.setCurrentProgram (4);
    rename (*p.programBank, 0, "Kept");
    // Saved first, so that file and memory agree on the bank that the restart at the end has to
    // bring back.
    p.saveProgramBank();
    const auto bankBefore = juce::XmlElement (*p.programBank);
    const auto bankFileBefore = bytesOf (bankFile());

    // 3,000 small programs: a file of some 400 KB that would complete to some 30 MB.
    juce::XmlElement many ("Programs");
    for (int i = 0; i < 3000; ++i)
        many.addChildElement (juce::parseXML ("<ZORState><CurrentProgram><ZORProgram><Name>" + juce::String (i)
                                              + "</Name></ZORProgram></CurrentProgram></ZORState>").release());
    const auto file = writeExport (scratch ("in/many.zorpresets"), many);
    // Shows that the file itself is small, so the refusal comes from the number of programs.
    ASSERT_LT (file.getSize(), 512 * 1024);
    listener.calls.clear();

    panel.click (*panel.loadPresetsButton);
    recorded.choose (file);

    ASSERT_EQ (recorded.alerts.size(), 1u);
    EXPECT_EQ (recorded.alerts[0].title, "Failed to load presets");
    EXPECT_EQ (recorded.alerts[0].message,
               "The file holds 3000 programs; a bank holds at most 1024.\nThe bank is unchanged.");
    recorded.answerAlert (1);

    EXPECT_TRUE (p.programBank->isEquivalentTo (&bankBefore, false));
    EXPECT_EQ (p.getNumPrograms(), 128);
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_EQ (bytesOf (bankFile()), bankFileBefore);

    // The next write and the next start keep the player's bank.
    p.saveProgramBank();
    // The order matters: the listener is removed while the processor exists, and the panel, which
    // was made with the processor, goes before it. The local name panel hides the fixture's
    // pointer, hence this->. Neither p nor panel may be used after this.
    processor->removeListener (&listener);
    this->panel.reset();
    processor.reset();
    auto& next = makeProcessor();
    EXPECT_TRUE (next.programBank->isEquivalentTo (&bankBefore, false));
    EXPECT_TRUE (filesSetAside (bankFile()).isEmpty());
}

TEST_F (SettingsBaseFixture, ABankOfAThousandAndTwentyFourCompleteProgramsSurvivesTheNextStart)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();

    // Complete programs, each with a name of its own and a long comment.
    juce::XmlElement full ("Programs");
    // The 128 programs of the current bank are used 8 times over to reach 1,024. The copy is
    // appended before it is renamed, because rename finds it by its index i in full, which then
    // owns it.
    for (int i = 0; i < ProgramBank::maxPrograms; ++i)
    {
        auto* program = new juce::XmlElement (*p.programBank->getChildElement (i % 128));
        full.addChildElement (program);
        rename (full, i, "Program " + juce::String (i));
        auto* comment = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram", "Comment" });
        comment->deleteAllChildElements();
        // 15 characters repeated 40 times, so 600 for each program.
        comment->addTextElement (juce::String::repeatedString ("a long comment ", 40));
    }
    // Ties the constant to the literal 1024 used in the checks below and in the refusal message of
    // the test above.
    EXPECT_EQ (ProgramBank::maxPrograms, 1024);
    const auto file = writeExport (scratch ("in/full.zorpresets"), full);

    panel.click (*panel.loadPresetsButton);
    recorded.choose (file);
    EXPECT_TRUE (recorded.alerts.empty());
    ASSERT_EQ (p.getNumPrograms(), 1024);
    EXPECT_EQ (p.getCurrentProgramName(), "Program 0");

    // The next store writes it, within what the bank reader takes.
    p.saveProgramBank();
    EXPECT_LE ((size_t) bankFile().getSize(), ProgramBank::maxFileBytes);
    // Copied because the bank goes away with the processor below.
    const auto held = juce::XmlElement (*p.programBank);

    // The next start reads it back whole.
    this->panel.reset();
    processor->removeListener (&listener);
    processor.reset();
    auto& next = makeProcessor();
    ASSERT_EQ (next.getNumPrograms(), 1024);
    EXPECT_TRUE (next.programBank->isEquivalentTo (&held, false));
    EXPECT_EQ (nameOf (*next.programBank, 1023), "Program 1023");
    EXPECT_TRUE (filesSetAside (bankFile()).isEmpty());
}

TEST_F (SettingsBaseFixture, NoBankFileIsWrittenThatTheBankReaderWouldRefuse)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();
    const auto bankFileBefore = bytesOf (bankFile());
    const auto bankBefore = juce::XmlElement (*p.programBank);

    // Programs that pass as a file but, once completed to all their parameters, would make
    // a bank file larger than the reader takes: half a complete program of name each.
    const auto completeSize = (int) ProgramBank::toExportBytes (*p.programBank->getChildElement (0)).getSize();
    // Each program's share of the limit is 16 MB / 1024 = 16,384 bytes. If a complete program took
    // 10,000, the name would be 16,384 - 5,000 = 11,384 characters: below the share while bare,
    // but about 21,384 once completed. The result has to stay positive, so a complete program must
    // take less than twice the share.
    const auto nameLength = (int) (ProgramBank::maxFileBytes / ProgramBank::maxPrograms) - completeSize / 2;
    juce::XmlElement bare ("Programs");
    for (int i = 0; i < ProgramBank::maxPrograms; ++i)
        bare.addChildElement (juce::parseXML ("<ZORState><CurrentProgram><ZORProgram><Name>"
                                              + juce::String::repeatedString ("x", nameLength)
                                              + "</Name></ZORProgram></CurrentProgram></ZORState>").release());
    const auto file = writeExport (scratch ("in/bare.zorpresets"), bare);
    // Confirms that the file as written is within the limit, so only its completed size can be the
    // reason for the refusal.
    ASSERT_LT ((size_t) file.getSize(), ProgramBank::maxFileBytes);

    panel.click (*panel.loadPresetsButton);
    recorded.choose (file);
    ASSERT_EQ (recorded.alerts.size(), 1u);
    EXPECT_EQ (recorded.alerts[0].title, "Failed to load presets");
    EXPECT_EQ (recorded.alerts[0].message, "Its programs take more than 16 MB; a bank file holds at most that.\n"
                                           "The bank is unchanged.");
    recorded.answerAlert (1);
    EXPECT_TRUE (p.programBank->isEquivalentTo (&bankBefore, false));

    // Nor one whose programs, completed, would hold more nodes than the reader takes.
    juce::XmlElement repeated ("Programs");
    // 80 elements in each of 1,024 programs make 81,920 more nodes while adding few bytes, so the
    // node limit is met and not the size limit.
    const auto authors = juce::String::repeatedString ("<Author/>", 80);
    for (int i = 0; i < ProgramBank::maxPrograms; ++i)
        repeated.addChildElement (juce::parseXML ("<ZORState><CurrentProgram><ZORProgram><Name>n</Name>" + authors
                                                  + "</ZORProgram></CurrentProgram></ZORState>").release());
    panel.click (*panel.loadPresetsButton);
    recorded.choose (writeExport (scratch ("in/repeated.zorpresets"), repeated));
    ASSERT_EQ (recorded.alerts.size(), 1u);
    // Built from the constant, so the expected message follows a change of the limit.
    EXPECT_EQ (recorded.alerts[0].message, "Completed, its file would not be read again: the text holds more than "
                                           + juce::String (ProgramBank::maxFileNodes)
                                           + " elements, comments and other nodes.\nThe bank is unchanged.");
    recorded.answerAlert (1);
    EXPECT_TRUE (p.programBank->isEquivalentTo (&bankBefore, false));

    // Nor does storing a program make the bank too large for its file.
    auto big = juce::XmlElement (*p.programBank->getChildElement (0));
    auto* name = ProgramXml::findPath (big, { "CurrentProgram", "ZORProgram", "Name" });
    name->deleteAllChildElements();
    // The name alone is as long as the whole file may be, so any markup around it takes the bank
    // over the limit.
    name->addTextElement (juce::String::repeatedString ("y", (int) ProgramBank::maxFileBytes));
    // Goes to the helper directly, without the panel or a chooser. Afterwards both memory and file
    // must match the copies taken at the start of the test.
    p.getProgramBankHelper()->storeProgram (2, big);
    EXPECT_TRUE (p.programBank->isEquivalentTo (&bankBefore, false));
    EXPECT_EQ (bytesOf (bankFile()), bankFileBefore);
}
