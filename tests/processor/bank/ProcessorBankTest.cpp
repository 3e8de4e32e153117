/*
 * Runs the bank through a whole ZorAudioProcessor: what its constructor reads, how a store decides
 * on the author, and what happens to program numbers and listeners when programs move. A platform
 * services factory redirects the processor to scratch folders, so it has to be installed before
 * the processor is built and cleared after the processor is gone. Results are read from the bank
 * in memory and, where it matters, from the file as well.
 */
#include "BankFixture.h"

#include "engine/ZorCore.h"
#include "engine/wavetable/WaveTableBank.h"
#include "platform/PlatformServices.h"
#include "processor/ZorAudioProcessor.h"
#include "support/RefusingFolder.h"
#include "support/WaitUntil.h"

#include <cstring>

namespace
{
// The wave cache goes below the build folder, never into a real home.
void useTestDataHome()
{
    // Called before a processor is made, so the cache location is set by the time the constructor
    // runs.
    const auto dataHome = juce::File (ZOR_TEST_BINARY_DIR).getChildFile ("processor-test-home");
    dataHome.createDirectory();
    ::setenv ("ZOR_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
}

// Processors made from now on keep their settings and bank in the given scratch folders,
// with an in-memory key store.
void useScratchContainers (const juce::File& group, const juce::File& library)
{
    // The folders are captured by value because the factory is called later, when the caller's
    // references may be gone.
    zor::platform::setPlatformServicesFactory ([group, library] {
        zor::platform::PlatformServices services;
        services.appGroup = std::make_unique<zor::platform::FakeAppGroupContainer> (group, library);
        // Has no folder, so iCloud counts as unavailable and the bank stays in the group folder.
        services.icloud = std::make_unique<zor::platform::FakeIcloudContainer>();
        services.credentials = std::make_unique<zor::platform::MemoryCredentialStore>();
        // A fixed language keeps the results independent of the machine the tests run on.
        services.systemLanguage = std::make_unique<zor::platform::FixedSystemLanguage> ("en");
        return services;
    });
}

// Counts the calls, so a test can tell one notification from several or none.
struct OrderListener : ZorAudioProcessor::Listener
{
    void programOrderChanged() override { ++calls; }
    int calls = 0;
};

// A processor whose settings and bank live in scratch folders with an in-memory key store.
class ProcessorBankFixture : public ::testing::Test
{
protected:
    ProcessorBankFixture()
    {
        useTestDataHome();
        root.getFile().createDirectory();
        // Has to precede the processor, whose constructor asks the factory for its services.
        useScratchContainers (root.getFile().getChildFile ("group"), root.getFile().getChildFile ("library"));

        processor = std::make_unique<ZorAudioProcessor>();
        // These two steps act only on what the constructor left unset. The settings go first
        // because the iCloud switch kept in them decides where the bank file is.
        if (processor->settings == nullptr)
            processor->openInstrumentSettings();
        if (processor->programBank == nullptr)
            processor->reloadProgramBank (false);
    }

    ~ProcessorBankFixture() override
    {
        // The processor goes before its factory is cleared and before the members it was built on,
        // the scratch root and JUCE, are destroyed.
        processor.reset();
        zor::platform::setPlatformServicesFactory ({});
    }

    juce::File bankFile() const { return root.getFile().getChildFile ("group/Documents/Default.zorpresets"); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile root;
    std::unique_ptr<ZorAudioProcessor> processor;
};

// Reads from the bank held in memory, not from the file; the slot must exist.
juce::String slotText (ZorAudioProcessor& p, int slot, const char* element)
{
    return ProgramBank::getProgramElementText (*p.programBank->getChildElement (slot), element);
}
} // namespace

// Everything is written to disk before the processor exists, so the values found afterwards can
// only have come through its constructor.
TEST (ProcessorConstruction, OpensTheSettingsAndReadsTheBankFile)
{
    juce::ScopedJuceInitialiser_GUI juce;
    useTestDataHome();

    juce::TemporaryFile root;
    root.getFile().createDirectory();
    const auto group = root.getFile().getChildFile ("group");

    // The user's bank, with a renamed program 5, and a user name in the settings.
    auto programs = ProgramBank::parseFactoryPrograms();
    auto* name = ProgramXml::findPath (*programs->getChildElement (5), { "CurrentProgram", "ZORProgram", "Name" });
    // An element's text is a child node, so the old name has to be removed before the new one is
    // added; otherwise the two would be read joined.
    name->deleteAllChildElements();
    name->addTextElement ("My Own Sound");
    writeBankFileForTest (group.getChildFile ("Documents/Default.zorpresets"), *programs);
    // Written by hand in the layout of the settings file, so reading does not depend on the code
    // that saves it.
    juce::XmlElement properties ("PROPERTIES");
    auto* value = properties.createNewChildElement ("VALUE");
    value->setAttribute ("name", "UserName");
    value->setAttribute ("val", "Sam");
    group.getChildFile ("Library/Application Support").createDirectory();
    properties.writeTo (group.getChildFile ("Library/Application Support/ZOR_Settings.xml"));

    // An empty library folder means there is no older bank to copy from.
    useScratchContainers (group, juce::File());

    {
        // The inner scope destroys the processor before the factory is cleared and the scratch
        // folder deleted.
        ZorAudioProcessor processor;
        EXPECT_EQ (processor.userName, "Sam");
        ASSERT_NE (processor.programBank, nullptr);
        ASSERT_EQ (processor.programBank->getNumChildElements(), 128);
        EXPECT_EQ (processor.getProgramName (5), "My Own Sound");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_GT (processor.getBankFileTime(), 0);
    }

    zor::platform::setPlatformServicesFactory ({});
}

namespace
{
// One byte more than the text, so the terminating zero is included, as in the files the bank
// writes.
juce::MemoryBlock textBytes (const char* text) { return { text, std::strlen (text) + 1 }; }

juce::MemoryBlock bankBytes (const juce::String& rootTag, std::initializer_list<const juce::XmlElement*> programs)
{
    juce::XmlElement bank (rootTag);
    // The programs are copied because the bank element owns and deletes its children. The same
    // program can thus be listed several times.
    for (const auto* program : programs)
        bank.addChildElement (new juce::XmlElement (*program));
    return ProgramBank::toFileBytes (bank);
}
} // namespace

// Bank files that parse but are no bank, read where the processor reads its bank when it is
// constructed: each is set aside byte for byte, the factory bank is used and written in its
// place, and the player is told where the file went. Banks the program writes stay.
TEST (ProcessorConstruction, ABankFileThatIsNoBankIsSetAsideAndTheFactoryBankUsed)
{
    juce::ScopedJuceInitialiser_GUI juce;
    useTestDataHome();

    const auto factory = ProgramBank::parseFactoryPrograms();
    const auto* program = factory->getChildElement (1);
    juce::XmlElement withoutProgramPart (*program);
    // Leaves an entry with the right root tag and nothing to play inside.
    withoutProgramPart.removeChildElement (ProgramXml::findChild (withoutProgramPart, "CurrentProgram"), true);
    auto renamed = std::make_unique<juce::XmlElement> (*factory);
    auto* name = ProgramXml::findPath (*renamed->getChildElement (5), { "CurrentProgram", "ZORProgram", "Name" });
    name->deleteAllChildElements();
    name->addTextElement ("My Own Sound");
    juce::XmlElement withoutEffects (*program);
    auto* current = ProgramXml::findChild (withoutEffects, "CurrentProgram");
    current->removeChildElement (ProgramXml::findChild (*current, "FXProgram"), true);
    // A shorter bank written in place over a longer one, as earlier releases did.
    auto overLonger = bankBytes ("Programs", { program, program, program });
    // The short bank keeps its own bytes and its zero, and the longer one supplies the rest from
    // the same offset on. With 10 bytes over 25, bytes 0 to 9 are the short bank and 10 to 24 the
    // old tail. A reader that ignored the zero would find text after the root element.
    const auto longer = ProgramBank::toFileBytes (*factory);
    overLonger.append (static_cast<const char*> (longer.getData()) + overLonger.getSize(), longer.getSize() - overLonger.getSize());

    struct Row
    {
        const char* name;
        juce::MemoryBlock bytes;
        // The row's count also selects the branch below: zero expects the file to be set aside,
        // anything else expects it to be left there and used.
        int programs; // in the bank used; 0: the file is no bank
    };
    // The first seven rows are well-formed XML, so they are refused for their structure and not by
    // the parser. One entry without its program is enough to refuse a bank whose other program is
    // good. A missing effect section is not, since it can be completed.
    const Row rows[] = {
        { "a bank of no programs", textBytes ("<Programs/>"), 0 },
        { "another root", textBytes ("<foo><bar>text</bar></foo>"), 0 },
        { "another root around a program", bankBytes ("Bank", { program }), 0 },
        { "entries that are not programs", textBytes ("<Programs><x/><y>text</y></Programs>"), 0 },
        { "text in place of programs", textBytes ("<Programs>text</Programs>"), 0 },
        { "a program root without its program", bankBytes ("Programs", { program, &withoutProgramPart }), 0 },
        { "a program in another case", textBytes ("<Programs><zorstate><CurrentProgram><ZORProgram/></CurrentProgram></zorstate></Programs>"), 0 },
        { "the user's bank", ProgramBank::toFileBytes (*renamed), 128 },
        { "a program without effect settings", bankBytes ("Programs", { program, &withoutEffects }), 2 },
        { "a short bank over a longer one's tail", overLonger, 3 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new folder for each row, so files set aside by one row cannot be counted in the next.
        juce::TemporaryFile root;
        ASSERT_TRUE (root.getFile().createDirectory());
        const auto group = root.getFile().getChildFile ("group");
        const auto bankFile = group.getChildFile ("Documents/Default.zorpresets");
        ASSERT_TRUE (bankFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (bankFile.replaceWithData (row.bytes.getData(), row.bytes.getSize()));

        useScratchContainers (group, juce::File());

        // The message to the player goes to standard output while the constructor runs, so the
        // capture must enclose it.
        testing::internal::CaptureStdout();
        auto processor = std::make_unique<ZorAudioProcessor>();
        const juce::String told (testing::internal::GetCapturedStdout());
        ASSERT_NE (processor->programBank, nullptr);
        const auto aside = bankFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Default.zorpresets.unreadable-*");

        if (row.programs == 0)
        {
            EXPECT_TRUE (processor->programBank->isEquivalentTo (factory.get(), false));
            juce::MemoryBlock written;
            EXPECT_TRUE (bankFile.loadFileAsData (written));
            // Compared as bytes, so the closing zero has to be there too.
            EXPECT_EQ (written, ProgramBank::toFileBytes (*factory)) << "written in its place";
            EXPECT_EQ (aside.size(), 1);
            // The count above does not end the test, so the index is guarded here.
            if (aside.size() == 1)
            {
                juce::MemoryBlock kept;
                EXPECT_TRUE (aside[0].loadFileAsData (kept));
                // The kept copy must equal the input exactly, since it is all that remains of the
                // player's file.
                EXPECT_EQ (kept, row.bytes);
                EXPECT_TRUE (told.contains ("could not be read") && told.contains (aside[0].getFullPathName())) << told;
            }
        }
        else
        {
            EXPECT_TRUE (aside.isEmpty());
            EXPECT_EQ (processor->programBank->getNumChildElements(), row.programs);
            // The full bank is recognised by its renamed program 5. The short ones are checked at
            // slot 1, where the copy without effects still has the name of factory program 1.
            const auto& expected = row.programs == 128 ? *renamed->getChildElement (5) : *program;
            EXPECT_EQ (processor->getProgramName (row.programs == 128 ? 5 : 1), ProgramBank::getProgramElementText (expected, "Name"))
                << "the file's own programs";
            EXPECT_FALSE (told.contains ("could not be read")) << told;
        }

        // Ends the processor while its folder still exists, then clears the factory for the next
        // row.
        processor.reset();
        zor::platform::setPlatformServicesFactory ({});
    }
}

// The author stays because the fingerprint still matches the sound. Having a user name set is not
// enough to claim a program.
TEST_F (ProcessorBankFixture, StoringAnUneditedProgramKeepsItsAuthor)
{
    ASSERT_NE (processor->programBank, nullptr);
    ASSERT_EQ (processor->programBank->getNumChildElements(), 128);
    ASSERT_TRUE (bankFile().existsAsFile());

    // Differs from the factory author, so a wrong replacement would show.
    processor->setUserName ("Sam");
    processor->loadProgramFromXml (*processor->programBank->getChildElement (1), false);
    const auto digest = slotText (*processor, 1, "PatchMD5");

    processor->storeCurrentProgram (20);

    EXPECT_EQ (slotText (*processor, 20, "Author"), "VELMAR");
    EXPECT_EQ (slotText (*processor, 20, "PatchMD5"), digest);
    EXPECT_EQ (slotText (*processor, 20, "Name"), slotText (*processor, 1, "Name"));
    // Only shows that the factory author still occurs somewhere in the file; the slot itself is
    // checked in memory above.
    EXPECT_TRUE (bankFile().loadFileAsString().contains ("VELMAR"));
}

// A store compares the fingerprint of the sound with the one it came with. When they differ, the
// user becomes the author and the new fingerprint is kept.
TEST_F (ProcessorBankFixture, StoringAnEditedProgramMakesItTheUsers)
{
    processor->setUserName ("Sam\nsecond line");
    processor->loadProgramFromXml (*processor->programBank->getChildElement (1), false);
    const auto digest = slotText (*processor, 1, "PatchMD5");

    // Change a sounding value: the fingerprint no longer matches.
    const auto index = 3; // Osc1SawLevel
    // Guards the fixed index: if the parameter table is reordered, the test stops here instead of
    // editing something else.
    ASSERT_STREQ (ZorCore::parameterInfo[index].id, "Osc1SawLevel");
    // Picks the far side of 5, so the value is sure to change: 7 becomes 1 and 3 becomes 9.
    processor->setHostParameterValue (index, processor->getCurrentValue (index) > 5.0f ? 1.0f : 9.0f);

    processor->storeCurrentProgram (21);

    EXPECT_EQ (slotText (*processor, 21, "Author"), "Sam") << "the author keeps what precedes the first line feed";
    const auto stored = slotText (*processor, 21, "PatchMD5");
    EXPECT_NE (stored, digest);
    // The stored fingerprint must fit the program as it now stands, or the next store would take
    // it for edited again.
    EXPECT_EQ (stored, computePatchMD5 (*processor->programBank->getChildElement (21)));

    // Written to the file as held.
    juce::String error;
    // Goes through the bank's own reader, so the file has to be acceptable at the next start and
    // not merely contain the name.
    auto reread = ProgramBank::readBankFile (bankFile(), error);
    ASSERT_NE (reread, nullptr) << error;
    EXPECT_EQ (ProgramBank::getProgramElementText (*reread->getChildElement (21), "Author"), "Sam");
}

// Row 0 is put before the row that was 3. Taking it out shifts the rows above it down by one, so
// it lands at 3 - 1 = 2.
TEST_F (ProcessorBankFixture, MovingProgramsTellsTheListenersOnce)
{
    OrderListener listener;
    processor->addListener (&listener);

    juce::SparseSet<int> rows;
    // The end of a range is not included, so this selects row 0 alone.
    rows.addRange ({ 0, 1 });
    const auto result = processor->movePrograms (rows, 3);

    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (result[0], 2);
    EXPECT_EQ (slotText (*processor, 2, "Name"), "ZOR Power Saw");
    EXPECT_EQ (processor->getCurrentProgram(), 2) << "the current program's number follows its row";
    // The listener is a local object and must be gone from the processor's list before it is
    // destroyed.
    processor->removeListener (&listener);
}

// Both a store and a move are tried while the folder cannot be written. Memory, file, selection,
// current program and the unsaved edit must all come out unchanged.
TEST_F (ProcessorBankFixture, WhatTheBankFolderRefusesIsNeitherKeptNorLost)
{
    // Nothing else of this process writes while the folder refuses (the wave cache is
    // written after the tables are ready).
    ASSERT_TRUE (zor::test::waitUntil ([this] {
        return ! processor->isLoadingWaveTables() && ! WaveTableBank::getInstance().isBuilding();
    }, 60000));
    const auto folder = bankFile().getParentDirectory();
    juce::MemoryBlock before;
    ASSERT_TRUE (bankFile().loadFileAsData (before));

    // The player edits program 1, then keeps it in slot 20 and moves the first two programs down.
    processor->setUserName ("Sam");
    // Makes program 1 current; the first two rows are moved later, so a move that went through
    // would change this number.
    processor->setCurrentProgram (1);
    const auto index = 3; // Osc1SawLevel
    const auto edit = processor->getCurrentValue (index) > 5.0f ? 1.0f : 9.0f;
    processor->setHostParameterValue (index, edit);
    // Taken after the edit, so the comparison at the end covers the edited sound together with its
    // author and fingerprint.
    const auto programBefore = processor->createCurrentProgramXml()->toString();
    // Without this the later check would prove nothing: the author has to differ from the user
    // before the refused store.
    ASSERT_NE (processor->engine->program.author, "Sam");
    OrderListener listener;
    processor->addListener (&listener);

    juce::SparseSet<int> rows;
    // Selects rows 0 and 1. Moved before row 5 they would land on 3 and 4, so a result equal to
    // the selection shows that nothing moved.
    rows.addRange ({ 0, 2 });
    // Both start as true, so the test passes only if the calls report the failure themselves.
    bool stored = true, moved = true;
    juce::SparseSet<int> result;
    {
        // The folder refuses writes for the length of this scope only; the reads further down need
        // it back to normal.
        zor::test::RefusingFolder refusing (folder);
        // Stops the test if the refusal has no effect here, since the writes would then succeed
        // and the rest would mislead.
        ASSERT_TRUE (refusing.inForce());
        stored = processor->storeCurrentProgram (20);
        result = processor->movePrograms (rows, 5, &moved);
    }
    processor->removeListener (&listener);

    EXPECT_FALSE (stored);
    EXPECT_FALSE (moved);
    EXPECT_TRUE (result == rows) << "the programs stay where they were selected";
    // Listeners hear of a move only once it has been written.
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (processor->getCurrentValue (index), edit) << "the unsaved edit still plays";
    EXPECT_EQ (processor->createCurrentProgramXml()->toString(), programBefore) << "the author is not yet the user";

    juce::MemoryBlock after;
    ASSERT_TRUE (bankFile().loadFileAsData (after));
    EXPECT_TRUE (after == before) << "the bank file is as it was, byte for byte";
    // The one entry is the bank file itself.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file is left";

    // The bank in memory is the one the next start reads.
    juce::String error;
    const auto onDisk = ProgramBank::readBankFile (bankFile(), error);
    ASSERT_NE (onDisk, nullptr) << error;
    // If memory had kept a change the file refused, the player would lose it at the next start
    // without having been told.
    EXPECT_TRUE (processor->programBank->isEquivalentTo (onDisk.get(), false));
}

// Each setter cleans or derives what it keeps: the key is trimmed, a digest of it is made, and the
// language also switches the translations.
TEST_F (ProcessorBankFixture, SettingsSettersReachTheFileAndTheMembers)
{
    processor->setTripKey ("  key ");
    EXPECT_EQ (processor->tripKey, "key");
    EXPECT_EQ (processor->tripKeyDigest.length(), 32);

    processor->setLanguage ("ja", true);
    EXPECT_EQ (processor->language, "ja");
    EXPECT_EQ (juce::translate ("Yes"), juce::String::fromUTF8 ("はい"));
    // Translations are shared by the whole process, so English is put back for the tests that
    // follow.
    processor->setLanguage ("en", true);

    EXPECT_FALSE (processor->isIcloudSyncEnabled()) << "no cloud container: switched off by the bank location";
    // With iCloud off, the location falls back to the file in the group folder.
    EXPECT_EQ (processor->getProgramBankLocation(), bankFile());
}
