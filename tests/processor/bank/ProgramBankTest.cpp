/*
 * Covers the whole life of a bank file: first installation, reading, completing, saving, setting
 * aside, moving, storing and importing. Most tests place a file, call reload and then compare
 * three things: the tree in bankElement, the text on disk and the number of writes. The write
 * count matters as much as the content, because a bank that is already complete must not be
 * rewritten. Several tests build the bank a second time over the same folder to see what the next
 * start would find.
 */
#include "BankFixture.h"
#include "support/RefusingFolder.h"

#include "engine/ZorCore.h"
#include "readers/SafeXml.h"

using namespace zor::platform;

namespace
{
// Stops at the first zero byte or at the end of the data, whichever comes first, as a bank file
// may hold old bytes after its text. A file that cannot be read gives an empty text.
juce::String readTextUpToZero (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t length = 0;
    while (length < bytes.getSize() && data[length] != 0)
        ++length;
    return juce::String::fromUTF8 (data, static_cast<int> (length));
}

juce::String childText (const juce::XmlElement& parent, const char* tag)
{
    auto* child = ProgramXml::findChild (parent, tag);
    // A missing element gives a text of its own, so a failed comparison shows it apart from an
    // empty element.
    return child != nullptr ? child->getAllSubText() : juce::String ("<missing>");
}

// The index must be a valid row; the child is dereferenced without a check.
juce::String programName (const juce::XmlElement& bank, int index)
{
    return ProgramBank::getProgramElementText (*bank.getChildElement (index), "Name");
}

// Renames every program after its position so that reordering can be read back.
void nameProgramsByIndex (juce::XmlElement& bank)
{
    // Works on the name alone and leaves the fingerprint as it was, so a renamed bank is still
    // complete and is not rewritten on reading.
    for (int i = 0; i < bank.getNumChildElements(); ++i)
    {
        auto* name = ProgramXml::findPath (*bank.getChildElement (i), { "CurrentProgram", "ZORProgram", "Name" });
        name->deleteAllChildElements();
        name->addTextElement (juce::String (i));
    }
}
} // namespace

//==============================================================================
TEST_F (BankFixture, FirstStartInstallsTheFactoryBankAndWritesIt)
{
    // There is no file yet, so the factory bank is installed and written at once; true tells that
    // the held bank was replaced.
    ASSERT_TRUE (bank->reload (false));

    ASSERT_NE (bankElement, nullptr);
    EXPECT_EQ (bankElement->getNumChildElements(), 128);
    // With false as second argument the attributes have to be in the same order too, not only have
    // the same values.
    EXPECT_TRUE (bankElement->isEquivalentTo (factory.get(), false));

    const auto file = localBankFile();
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    ASSERT_GT (bytes.getSize(), 1u);
    // Readers stop at this byte, so it has to follow the text directly.
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[bytes.getSize() - 1], 0) << "the text ends with one zero byte";
    EXPECT_EQ (readTextUpToZero (file), ProgramXml::toStandardText (*bankElement));

    // The bank keeps the time of the file it has just written. Without it the next reload would
    // take its own save for someone else's.
    EXPECT_EQ (bank->getBankFileTime(), ProgramBank::getModificationTimeMs (file));
    EXPECT_GT (bank->getBankFileTime(), 0);
    EXPECT_EQ (numWrites, 1) << "normalising the factory bank must not write it again";

    EXPECT_FALSE (bank->reload (false)) << "an unchanged file is not read again";
    EXPECT_EQ (numWrites, 1);
}

// A gap is filled with a default at the end of the parameter list. Since order counts in the
// fingerprint, the program then gets a new one, and the completed bank is saved a single time.
TEST_F (BankFixture, MissingParameterIsAddedAndFingerprintedAndTheFileWrittenOnce)
{
    auto programs = factoryCopy();
    auto* program5 = programs->getChildElement (5);
    auto* filter3Mix = ProgramXml::findChild (*parameters (*program5), "Filter3Mix");
    ASSERT_NE (filter3Mix, nullptr);
    parameters (*program5)->removeChildElement (filter3Mix, true);
    // The fingerprint from before the gap, kept to show further down that it really was replaced.
    const auto storedDigest = ProgramBank::getProgramElementText (*program5, "PatchMD5");
    writeBankFile (localBankFile(), *programs);

    ASSERT_TRUE (bank->reload (false));
    EXPECT_EQ (numWrites, 1);

    auto& reloaded = *bankElement->getChildElement (5);
    // Two decimals are how the bank writes a value it fills in itself.
    EXPECT_EQ (childText (*parameters (reloaded), "Filter3Mix"), "0.00");
    // Appended last, after the parameters that were there.
    EXPECT_EQ (parameters (reloaded)->getChildElement (ZorCore::numParameters - 1)->getTagName(), "Filter3Mix");

    auto* zorProgram = ProgramXml::findPath (reloaded, { "CurrentProgram", "ZORProgram" });
    auto* comment = ProgramXml::findChild (*zorProgram, "Comment");
    ASSERT_NE (comment, nullptr);
    // The next sibling is taken instead of searching by name, so the fingerprint's place right
    // after the comment is checked as well.
    auto* digest = comment->getNextElement();
    ASSERT_NE (digest, nullptr);
    EXPECT_EQ (digest->getTagName(), "PatchMD5");
    EXPECT_EQ (digest->getAllSubText(), computePatchMD5 (reloaded));
    EXPECT_NE (digest->getAllSubText(), storedDigest) << "the element order is part of the fingerprint";

    // Every other program is untouched.
    for (int i = 0; i < 128; ++i)
        if (i != 5)
            EXPECT_TRUE (bankElement->getChildElement (i)->isEquivalentTo (factory->getChildElement (i), false)) << i;

    // What was written is what is held.
    EXPECT_EQ (readTextUpToZero (localBankFile()), ProgramXml::toStandardText (*bankElement));
}

// An empty fingerprint is no gap. Filling it in would rewrite the user's file on every bank that
// has one, so it is left as found.
TEST_F (BankFixture, CompleteProgramsAreNeverRewrittenEvenWithAnEmptyPatchMD5)
{
    auto programs = factoryCopy();
    auto* digest = ProgramXml::findPath (*programs->getChildElement (3), { "CurrentProgram", "ZORProgram", "PatchMD5" });
    digest->deleteAllChildElements();
    writeBankFile (localBankFile(), *programs);
    // Compared after the reload to show that the content is the same, besides the hook not having
    // been called.
    const auto before = localBankFile().loadFileAsString();

    ASSERT_TRUE (bank->reload (false));

    EXPECT_EQ (numWrites, 0);
    EXPECT_EQ (localBankFile().loadFileAsString(), before);
    EXPECT_EQ (ProgramBank::getProgramElementText (*bankElement->getChildElement (3), "PatchMD5"), "");
}

// With the whole effect section gone, the names, the order and each default must come from the
// effect chain the bank was given.
TEST_F (BankFixture, ProgramWithoutEffectSettingsGetsAllFiveAtTheirTableDefaults)
{
    auto programs = factoryCopy();
    auto* current = ProgramXml::findChild (*programs->getChildElement (7), "CurrentProgram");
    current->removeChildElement (ProgramXml::findChild (*current, "FXProgram"), true);
    writeBankFile (localBankFile(), *programs);

    ASSERT_TRUE (bank->reload (false));

    auto* fxProgram = ProgramXml::findPath (*bankElement->getChildElement (7), { "CurrentProgram", "FXProgram" });
    ASSERT_NE (fxProgram, nullptr);
    ASSERT_EQ (fxProgram->getNumChildElements(), 5);

    const char* names[] = { "ZOR Phaser", "ZOR Chorus", "ZOR Delay1", "ZOR Delay2", "ZOR Reverb" };
    // The expected number of parameters is asked of each effect, so the test follows when an
    // effect gains one.
    const auto chain = effects.constInOrder();
    for (int e = 0; e < 5; ++e)
    {
        auto* fx = fxProgram->getChildElement (e);
        // The number in the tag is the effect's place in the chain, counted from zero.
        EXPECT_EQ (fx->getTagName(), "Fx" + juce::String (e));
        EXPECT_EQ (childText (*fx, "FxName"), names[e]);
        auto* fxParameters = ProgramXml::findChild (*fx, "Parameters");
        ASSERT_NE (fxParameters, nullptr);
        ASSERT_EQ (fxParameters->getNumChildElements(), (int) chain[(size_t) e]->getNumberOfParameters());
        EXPECT_EQ (childText (*fxParameters, "Bypass"), "Off");
    }

    // The delay's table defaults, written as the bank writes missing values.
    auto* delay2 = ProgramXml::findChild (*fxProgram->getChildElement (3), "Parameters");
    EXPECT_EQ (childText (*delay2, "Time"), "0.25");
    EXPECT_EQ (childText (*delay2, "Lowpass"), "20000.00");
    EXPECT_EQ (childText (*delay2, "WetDry"), "3.00");
    // Completing five effects still leads to one save for the whole bank, not one for each
    // addition.
    EXPECT_EQ (numWrites, 1);
}

// The effect's place decides what it is, and its name follows from that. Place 2 holds the first
// delay whatever the file says.
TEST_F (BankFixture, WrongEffectNameIsCorrected)
{
    auto programs = factoryCopy();
    // Finds only the name element; the parameters below Fx2 stay those of the delay.
    auto* fxName = ProgramXml::findPath (*programs->getChildElement (2), { "CurrentProgram", "FXProgram", "Fx2", "FxName" });
    fxName->deleteAllChildElements();
    fxName->addTextElement ("ZOR Chorus");
    writeBankFile (localBankFile(), *programs);

    ASSERT_TRUE (bank->reload (false));
    auto* corrected = ProgramXml::findPath (*bankElement->getChildElement (2), { "CurrentProgram", "FXProgram", "Fx2", "FxName" });
    EXPECT_EQ (corrected->getAllSubText(), "ZOR Delay1");
    // The program is again equal to the factory one, so correcting the name changed nothing else.
    EXPECT_TRUE (bankElement->getChildElement (2)->isEquivalentTo (factory->getChildElement (2), false));
}

TEST_F (BankFixture, ReadersTakeTheTextUpToTheFirstZeroByte)
{
    // A file written in place by an earlier release: a shorter bank over a longer one.
    auto longer = factoryCopy();
    auto shorter = factoryCopy();
    // Takes programs from the end, so the three that remain are the first three.
    while (shorter->getNumChildElements() > 3)
        shorter->removeChildElement (shorter->getChildElement (shorter->getNumChildElements() - 1), true);

    auto bytes = ProgramBank::toFileBytes (*shorter);
    auto tail = ProgramBank::toFileBytes (*longer);
    // Appends the longer bank from the offset where the shorter one ends. The result is as long as
    // the longer file and has the shorter one's zero byte in the middle.
    bytes.append (static_cast<const char*> (tail.getData()) + bytes.getSize(), tail.getSize() - bytes.getSize());
    localBankFile().getParentDirectory().createDirectory();
    localBankFile().replaceWithData (bytes.getData(), bytes.getSize());

    ASSERT_TRUE (bank->reload (false));
    // Three programs rather than 128 show that reading ended at the zero byte.
    EXPECT_EQ (bankElement->getNumChildElements(), 3);
    // The old tail alone is no reason to write: the programs before it are complete.
    EXPECT_EQ (numWrites, 0);
}

// A save replaces the file as a whole, so its size follows the new bank and nothing of the longer
// one remains.
TEST_F (BankFixture, SavingAShorterBankLeavesNoOldTail)
{
    ASSERT_TRUE (bank->reload (false));
    const auto longSize = localBankFile().getSize();

    // Shortens the tree behind the bank's back; save writes whatever bankElement holds at that
    // moment.
    while (bankElement->getNumChildElements() > 2)
        bankElement->removeChildElement (bankElement->getChildElement (bankElement->getNumChildElements() - 1), true);
    ASSERT_TRUE (bank->save());

    EXPECT_LT (localBankFile().getSize(), longSize);
    EXPECT_EQ (localBankFile().getSize(), (juce::int64) ProgramBank::toFileBytes (*bankElement).getSize());
}

TEST_F (BankFixture, ANewerFileIsReadAgain)
{
    ASSERT_TRUE (bank->reload (false));

    // Another instance writes the bank a moment later.
    auto programs = factoryCopy();
    nameProgramsByIndex (*programs);
    writeBankFile (localBankFile(), *programs);
    // Set two seconds ahead of the time the bank remembers, because two writes in quick succession
    // could otherwise carry the same time.
    localBankFile().setLastModificationTime (juce::Time (bank->getBankFileTime() + 2000));

    EXPECT_TRUE (bank->reload (false));
    // Name 9 in row 9 can only come from the second file; the factory bank has a sound name there.
    EXPECT_EQ (programName (*bankElement, 9), "9");

    // The reload above also took over the new time, so the same file counts as unchanged from here
    // on.
    EXPECT_FALSE (bank->reload (false));
    EXPECT_TRUE (bank->reload (true)) << "a forced reload reads even an unchanged file";
}

// A save writes a temporary file beside the bank and then renames it. Breaking off between the two
// steps must leave the old bank whole, with the leftover ignored by the next start.
TEST_F (BankFixture, SaveInterruptedAfterItsTemporaryFileLeavesTheOldBankReadable)
{
    auto programs = factoryCopy();
    nameProgramsByIndex (*programs);
    writeBankFile (localBankFile(), *programs);
    const auto oldBytes = localBankFile().loadFileAsString();
    ASSERT_TRUE (bank->reload (false));

    // The user stores into slot 0, and the process dies after the temporary file was
    // written but before it replaced the bank.
    interruptWrites = true;
    // The store gets as far as the hook, which answers false, so the rename does not take place.
    bank->storeProgram (0, *factory->getChildElement (1));
    // The one call counted is the interrupted save; reading the complete bank before it wrote
    // nothing.
    EXPECT_EQ (numWrites, 1);

    EXPECT_EQ (localBankFile().loadFileAsString(), oldBytes);
    // The name starts with a dot and differs from the bank's, so a leftover is not taken for the
    // bank.
    const auto leftovers = localBankFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, ".Default.zorpresets.saving-*");
    EXPECT_EQ (leftovers.size(), 1) << "the interrupted temporary file is still there";

    // The next start reads the old bank, undisturbed by the leftover.
    interruptWrites = false;
    // The tree goes before the new bank is made, as a new process starts with nothing in memory.
    bankElement.reset();
    makeBank();
    ASSERT_TRUE (bank->reload (false));
    // Row 0 still has its old name, so the interrupted store left no trace in what is read.
    EXPECT_EQ (programName (*bankElement, 0), "0");
    EXPECT_EQ (programName (*bankElement, 127), "127");
    EXPECT_EQ (numWrites, 1) << "the old bank is complete: nothing to write";
}

// Saving also clears away old temporary files of the same name pattern. Age tells a leftover from
// one another instance is still writing.
TEST_F (BankFixture, TemporariesOfSavesThatNeverFinishedAreCleanedUp)
{
    ASSERT_TRUE (bank->reload (false));
    const auto folder = localBankFile().getParentDirectory();
    auto stale = folder.getChildFile (".Default.zorpresets.saving-dead");
    auto fresh = folder.getChildFile (".Default.zorpresets.saving-busy");
    stale.replaceWithText ("left by a crash");
    fresh.replaceWithText ("another instance is writing");
    // An hour is well beyond what a save takes; the other file keeps the present time.
    stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    ASSERT_TRUE (bank->save());
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (fresh.exists()) << "a temporary file being written right now is left alone";
}

// The save has to replace the file the link points to. Renaming the temporary file over the link
// would leave a plain file there, and the other place would no longer get the changes.
TEST_F (BankFixture, ALinkedBankFileStaysLinked)
{
    const auto elsewhere = root.getFile().getChildFile ("synced/Default.zorpresets");
    elsewhere.getParentDirectory().createDirectory();
    writeBankFile (elsewhere, *factory);
    localBankFile().getParentDirectory().createDirectory();
    // Called on the target, with the link to create as its argument.
    ASSERT_TRUE (elsewhere.createSymbolicLink (localBankFile(), true));

    ASSERT_TRUE (bank->reload (false));
    bank->storeProgram (0, *factory->getChildElement (3));

    EXPECT_TRUE (localBankFile().isSymbolicLink());
    juce::String error;
    // Read from the target's own path, so the new program must have arrived there and not only
    // behind the link.
    auto reread = ProgramBank::readBankFile (elsewhere, error);
    ASSERT_NE (reread, nullptr) << error;
    EXPECT_TRUE (reread->getChildElement (0)->isEquivalentTo (factory->getChildElement (3), false));
}

// Text that breaks off in the middle does not parse. It is renamed before the factory bank is
// written, so the player can still get at what is left.
TEST_F (BankFixture, AnUnreadableBankFileIsSetAsideNotOverwritten)
{
    // Neither the program nor the root is closed.
    const juce::String garbage ("<Programs><ZORState>truncated by a crash");
    localBankFile().getParentDirectory().createDirectory();
    localBankFile().replaceWithText (garbage);

    testing::internal::CaptureStdout();
    ASSERT_TRUE (bank->reload (false));
    const auto output = testing::internal::GetCapturedStdout();

    const auto aside = localBankFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Default.zorpresets.unreadable-*");
    // Exactly one file, or the index below would not be valid.
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), garbage);
    // The player is told the full path, since the new name is not predictable.
    EXPECT_NE (output.find (aside[0].getFullPathName().toStdString()), std::string::npos) << output;

    EXPECT_TRUE (bankElement->isEquivalentTo (factory.get(), false));
    EXPECT_EQ (readTextUpToZero (localBankFile()), ProgramXml::toStandardText (*factory));
}

// The text declares an entity and uses it as the bank's content. The file is treated like any
// unreadable one, and the factory bank takes its place.
TEST_F (BankFixture, HostileBankFileIsRefusedAndSetAside)
{
    const juce::String hostile ("<?xml version=\"1.0\"?>\n<!DOCTYPE Programs [<!ENTITY a \"aaaaaaaaaa\">]>\n<Programs>&a;</Programs>");
    localBankFile().getParentDirectory().createDirectory();
    localBankFile().replaceWithText (hostile);

    testing::internal::CaptureStdout();
    ASSERT_TRUE (bank->reload (false));
    // The output is taken only to end the capture; its wording is checked in other tests.
    testing::internal::GetCapturedStdout();

    EXPECT_EQ (bankElement->getNumChildElements(), 128);
    EXPECT_EQ (localBankFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Default.zorpresets.unreadable-*").size(), 1);
}

// A bank file of millions of elements held the instrument's construction for seconds: the
// reader takes as many nodes and attributes as a full bank needs and refuses one more
// before it parses the file, which is set aside as an unreadable one is.
TEST_F (BankFixture, BankFilesAreReadUpToTheBanksNodeAndAttributeBounds)
{
    // Counts each opening bracket that does not start a closing tag, so <a><b/></a> gives 2. Text
    // between tags is not counted.
    const auto nodesOf = [] (const juce::String& text) {
        int nodes = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            nodes += (*p == '<' && p[1] != '/') ? 1 : 0;
        return nodes;
    };
    // The factory bank with program 0 named `name`, and elements the program does not know
    // added to its engine parameters until the file holds `nodes` nodes and `attributes`
    // attributes.
    const auto bankText = [&] (const juce::String& name, int nodes, int attributes) {
        auto programs = factoryCopy();
        auto* element = ProgramXml::findPath (*programs->getChildElement (0), { "CurrentProgram", "ZORProgram", "Name" });
        element->deleteAllChildElements();
        element->addTextElement (name);
        // The name is already in place when the nodes are counted, so the loop below tops up from
        // the true number.
        const auto text = ProgramXml::toStandardText (*programs);
        juce::MemoryOutputStream extra; // a string would copy itself at each of 300,000 appends
        for (int i = nodesOf (text); i < nodes; ++i)
        {
            extra << "<Unknown";
            // Fills an element with as many attributes as one may have before the next element
            // gets the rest. Numbering restarts in each element, where names have to differ.
            for (int k = 0; k < SafeXml::maxAttributes && attributes > 0; ++k, --attributes)
                extra << " a" << k << "=\"\"";
            extra << "/>";
        }
        // Something left over would mean that too few elements were added to carry the attributes.
        // It is a non-fatal check because a fatal one cannot be used in a lambda that returns a
        // value.
        EXPECT_EQ (attributes, 0);
        // Puts the new elements before the first closing tag of a parameter list, which belongs to
        // program 0.
        return text.replaceFirstOccurrenceOf ("</Parameters>", extra.toString() + "</Parameters>");
    };
    const auto written = nodesOf (ProgramXml::toStandardText (*factory));
    // 32,130 nodes, of which 251 belong to each program. A change in the programs' structure stops
    // the test here, before the bounds are tried.
    ASSERT_EQ (written, 2 + 128 * 251);
    // Rounds up to whole elements: no attributes add 0, maxAttributes add 1, and one more than
    // that adds 2. It is the smallest node count that can hold the given attributes.
    const auto carrying = [&] (int attributes) { return written + (attributes + SafeXml::maxAttributes - 1) / SafeXml::maxAttributes; };

    // The largest bank the program writes: maxPrograms programs.
    auto full = std::make_unique<juce::XmlElement> ("Programs");
    // Repeats the factory programs in turn, so program 128 is a copy of program 0 again.
    while (full->getNumChildElements() < ProgramBank::maxPrograms)
        full->addChildElement (new juce::XmlElement (*factory->getChildElement (full->getNumChildElements() % 128)));
    auto* fullName = ProgramXml::findPath (*full->getChildElement (0), { "CurrentProgram", "ZORProgram", "Name" });
    fullName->deleteAllChildElements();
    // A name the factory bank does not have, so the check on row 0 can tell this bank from the one
    // used in its place.
    fullName->addTextElement ("A full bank");
    const auto fullText = ProgramXml::toStandardText (*full);
    // Shows that the bound leaves room for the fullest bank; otherwise the program could write a
    // file it then refuses.
    ASSERT_LE (nodesOf (fullText), ProgramBank::maxFileNodes);

    struct Case
    {
        const char* what;
        juce::String name;
        juce::String text;
        bool read;
    };
    // Each bound is tried at its exact value and at one above. The name in a row repeats in its
    // text, and finding it in row 0 means that the file was read.
    const Case cases[] = {
        { "a full bank", "A full bank", fullText, true },
        { "nodes at the bound", "Nodes", bankText ("Nodes", ProgramBank::maxFileNodes, 0), true },
        { "one node more", "One node more", bankText ("One node more", ProgramBank::maxFileNodes + 1, 0), false },
        { "attributes at the bound", "Attributes",
          bankText ("Attributes", carrying (ProgramBank::maxFileAttributes), ProgramBank::maxFileAttributes), true },
        { "one attribute more", "One attribute more",
          bankText ("One attribute more", carrying (ProgramBank::maxFileAttributes + 1), ProgramBank::maxFileAttributes + 1),
          false },
    };

    const auto folder = localBankFile().getParentDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fatal check inside the helper ends only the helper; this wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE (placeBankText (c.text));

        testing::internal::CaptureStdout();
        // Forced, because files written in quick succession may have times the bank takes for
        // unchanged.
        ASSERT_TRUE (bank->reload (true));
        const auto output = testing::internal::GetCapturedStdout();

        const auto aside = folder.findChildFiles (juce::File::findFiles, false, "Default.zorpresets.unreadable-*");
        // Both sides are true or false together: the name is there exactly when the file should
        // have been read.
        EXPECT_EQ (programName (*bankElement, 0) == c.name, c.read);
        EXPECT_EQ (aside.size(), c.read ? 0 : 1);
        if (! c.read)
        {
            EXPECT_TRUE (bankElement->isEquivalentTo (factory.get(), false));
            // The message has to give the exceeded bound as the reason, so a refusal on other
            // grounds does not pass.
            EXPECT_NE (output.find ("more than"), std::string::npos) << output;
        }
    }
}

// A bank the reader took was completed and written back past the reader's bounds, so the next
// start set it aside and put the factory bank in its place. Elements the program does not know
// are left out as a bank is read, and a bank that would not fit its file once completed is set
// aside at once, like any unreadable one: a bank kept at one start is kept at the next.
TEST_F (BankFixture, ABankCompletedPastTheReadersBoundsIsNeverLostAtTheNextStart)
{
    // `count` programs without parameters, the first named "Mine", each with a comment of
    // `commentLength` characters and then the elements `extra` gives for its index.
    const auto bankText = [] (int count, int commentLength, const std::function<juce::String (int)>& extra) {
        const auto comment = juce::String::repeatedString ("c", commentLength);
        juce::MemoryOutputStream text; // a string would copy itself at each append
        text << "<Programs>";
        for (int i = 0; i < count; ++i)
            text << "<ZORState><CurrentProgram><ZORProgram><Name>" << (i == 0 ? "Mine" : "Other") << "</Name>"
                 << "<Author/><Comment>" << comment << "</Comment><PatchMD5/><Parameters/>" << extra (i)
                 << "</ZORProgram></CurrentProgram></ZORState>";
        text << "</Programs>";
        return text.toString();
    };
    // `element` `times` times, "#" replaced by the count.
    const auto repeated = [] (const juce::String& element, int times) {
        juce::MemoryOutputStream text;
        // With <Unknown#/> and 3 this gives Unknown0, Unknown1 and Unknown2, names that all
        // differ.
        for (int i = 0; i < times; ++i)
            text << element.replace ("#", juce::String (i));
        return text.toString();
    };

    struct Case
    {
        const char* what;
        juce::String text;
        bool kept; // else set aside at the first start, as it could never be written again
    };
    // The rows form two pairs. Unknown elements are dropped on reading, so even 1,024 times 80, or
    // 81,920 of them, leave a bank that fits. Repeated authors and long comments are known content
    // and stay, and 1,024 comments of 9,000 characters alone come to 9,216,000 bytes. With the
    // missing parameters added, these banks no longer fit.
    const Case cases[] = {
        { "nodes: 80 empty unknown elements in each of 1,024 programs",
          bankText (ProgramBank::maxPrograms, 0, [&] (int) { return repeated ("<Unknown/>", 80); }), true },
        { "names: 3,950 different unknown names in one of 128 programs",
          bankText (128, 0, [&] (int i) { return i == 5 ? repeated ("<Unknown#/>", 3950) : juce::String(); }), true },
        { "nodes: 80 more authors in each of 1,024 programs",
          bankText (ProgramBank::maxPrograms, 0, [&] (int) { return repeated ("<Author/>", 80); }), false },
        { "bytes: a comment of 9,000 characters in each of 1,024 programs",
          bankText (ProgramBank::maxPrograms, 9000, [] (int) { return juce::String(); }), false },
    };

    const auto folder = localBankFile().getParentDirectory();
    const auto setAside = [&] { return folder.findChildFiles (juce::File::findFiles, false, "Default.zorpresets.unreadable-*").size(); };
    // Imitates a program start: nothing held, a new bank, the count at zero. It returns what was
    // printed, so the two starts can be judged separately.
    const auto start = [&] {
        bankElement.reset();
        makeBank();
        numWrites = 0;
        testing::internal::CaptureStdout();
        EXPECT_TRUE (bank->reload (false));
        return testing::internal::GetCapturedStdout();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NO_FATAL_FAILURE (placeBankText (c.text));

        const auto first = start();
        // A kept bank is known by its first program's name; the factory bank has another there.
        EXPECT_EQ (programName (*bankElement, 0) == "Mine", c.kept) << first;
        EXPECT_EQ (setAside(), c.kept ? 0 : 1);
        EXPECT_EQ (numWrites, 1) << "the completed bank, or the factory bank in place of one set aside";
        if (! c.kept)
            EXPECT_TRUE (bankElement->isEquivalentTo (factory.get(), false));
        // What the first start ended with, in memory and on disk, is the measure for the second.
        const auto held = ProgramXml::toStandardText (*bankElement);
        EXPECT_EQ (readTextUpToZero (localBankFile()), held);
        EXPECT_EQ (held.indexOf ("Unknown"), -1);

        const auto second = start();
        // Still the same count: the second start must not set aside the file the first one wrote.
        EXPECT_EQ (setAside(), c.kept ? 0 : 1) << second;
        EXPECT_EQ (ProgramXml::toStandardText (*bankElement), held);
        // The file was completed at the first start, so there is nothing left to add.
        EXPECT_EQ (numWrites, 0);
        EXPECT_EQ (second.find ("not written"), std::string::npos) << second;
    }
}

// With no folder at all there is no location, and that is not an error: the factory bank is used,
// a save reports false, and the file time stays zero.
TEST_F (BankFixture, WithoutAnyContainerTheBankLivesInMemory)
{
    // Changed after the bank was built, which works because the location is worked out anew when
    // it is asked for.
    appGroup.container = juce::File();
    EXPECT_EQ (bank->getLocation(), juce::File());
    ASSERT_TRUE (bank->reload (false));
    EXPECT_EQ (bankElement->getNumChildElements(), 128);
    EXPECT_FALSE (bank->save());
    EXPECT_EQ (numWrites, 0);
    EXPECT_EQ (bank->getBankFileTime(), 0);
}

//==============================================================================
TEST_F (BankFixture, LocationRules)
{
    struct Case
    {
        // Each row gives the state before the call, then the folder, the setting and the side
        // effects expected after it.
        const char* label;
        bool cloudSetting, cloudAvailable, legacyFile, localFile;
        const char* expectedFolder; // below the scratch root
        bool settingAfter, copiedLegacy;
        int downloadRequests;
    };
    // An available cloud wins and is asked for one download. An unavailable one turns the setting
    // off and falls back to the group folder. The older file is copied only when that folder is
    // used and has no bank yet.
    const Case cases[] = {
        { "cloud on and available", true, true, true, false, "cloud/Documents", true, false, 1 },
        { "cloud on, unavailable", true, false, false, false, "group/Documents", false, false, 0 },
        { "cloud off", false, true, false, false, "group/Documents", false, false, 0 },
        { "legacy copied once", false, false, true, false, "group/Documents", false, true, 0 },
        { "local file wins over legacy", false, false, true, true, "group/Documents", false, false, 0 },
        { "cloud never migrates", true, true, true, false, "cloud/Documents", true, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::TemporaryFile scratch;
        scratch.getFile().createDirectory();
        // Own containers for each row, since settings and files of one row would decide the
        // outcome of the next.
        FakeAppGroupContainer group (scratch.getFile().getChildFile ("group"), scratch.getFile().getChildFile ("library"));
        FakeIcloudContainer cloud;
        // Left empty otherwise, which is how the fake says that there is no cloud.
        if (c.cloudAvailable)
            cloud.folder = scratch.getFile().getChildFile ("cloud");

        MemoryCredentialStore store;
        InstrumentSettings caseSettings (group, store, language);
        caseSettings.open();
        // The location reads this setting and may also change it, so it is set first and checked
        // again afterwards.
        caseSettings.setIcloudSyncEnabled (c.cloudSetting);

        const auto legacy = group.library.getChildFile ("ZOR/Default.zorpresets");
        if (c.legacyFile)
        {
            legacy.getParentDirectory().createDirectory();
            // Not a valid bank on purpose: finding the location copies the file without reading it
            // as one.
            legacy.replaceWithText ("legacy bank");
        }
        const auto local = group.container.getChildFile ("Documents/Default.zorpresets");
        if (c.localFile)
        {
            local.getParentDirectory().createDirectory();
            local.replaceWithText ("local bank");
        }

        std::unique_ptr<juce::XmlElement> element;
        ProgramBank caseBank (element, caseSettings, group, cloud);
        // Does more than return a path: it creates the folder, may copy the older file, may switch
        // the setting off and may ask for a download.
        const auto location = caseBank.getLocation();

        EXPECT_EQ (location, scratch.getFile().getChildFile (c.expectedFolder).getChildFile ("Default.zorpresets"));
        EXPECT_TRUE (location.getParentDirectory().isDirectory());
        EXPECT_EQ (caseSettings.isIcloudSyncEnabled(), c.settingAfter);
        // The setting is stored as text, so the text is checked besides the value the getter
        // returns.
        EXPECT_EQ (caseSettings.getProperties().getValue ("SaveStatusOnIcloud"), c.settingAfter ? "true" : "false");
        EXPECT_EQ (cloud.numDownloadRequests, c.downloadRequests);
        if (c.downloadRequests > 0)
            EXPECT_EQ (cloud.lastDownloadRequest, location);

        // The three branches cover the local folder: a copied file, a local file left as it was,
        // or no file at all. Asking for the location creates the folder but not the bank.
        if (c.copiedLegacy)
            EXPECT_EQ (location.loadFileAsString(), "legacy bank");
        else if (c.localFile)
            EXPECT_EQ (local.loadFileAsString(), "local bank");
        else if (! c.settingAfter)
            EXPECT_FALSE (location.exists());
        EXPECT_EQ (legacy.existsAsFile(), c.legacyFile) << "the legacy file is copied, not moved";
    }
}

TEST_F (BankFixture, CloudSwitchedOffIsSavedToTheSettingsFile)
{
    settings.setIcloudSyncEnabled (true);
    // Called for its effect on the setting: the fixture's cloud has no folder, so the switch goes
    // off and is saved.
    bank->getLocation();
    EXPECT_TRUE (settings.getFile().loadFileAsString().contains ("name=\"SaveStatusOnIcloud\" val=\"false\""));
}

// A failed request is reported and nothing more. The location stays in the cloud and the setting
// stays on, since one failure does not mean that the cloud is gone.
TEST_F (BankFixture, FailedCloudDownloadRequestIsLogged)
{
    icloud.folder = root.getFile().getChildFile ("cloud");
    icloud.failDownloads = true;
    settings.setIcloudSyncEnabled (true);

    // This message goes to the error stream, unlike those for the player.
    testing::internal::CaptureStderr();
    const auto location = bank->getLocation();
    const auto log = testing::internal::GetCapturedStderr();

    EXPECT_EQ (location, root.getFile().getChildFile ("cloud/Documents/Default.zorpresets"));
    EXPECT_NE (log.find ("iCloud error: The item could not be downloaded."), std::string::npos) << log;
    EXPECT_TRUE (settings.isIcloudSyncEnabled());
}

//==============================================================================
TEST_F (BankFixture, MovePrograms)
{
    struct Case
    {
        std::vector<int> rows;
        // Refers to the rows before the move: the moved programs go in front of the one that has
        // this index.
        int insertIndex;
        std::vector<int> expectedOrderStart; // program numbers of the first rows afterwards
        int firstResultRow, numResultRows;
    };
    // The first row of the result is the index less the moved rows that were in front of it.
    // Moving 2 and 5 before 6 gives 6 - 2 = 4; moving 1, 4 and 9 before 2 gives 2 - 1 = 1. An
    // index of 500 is cut to 128, so two rows start at 126.
    const Case cases[] = {
        { { 2, 5 }, 6, { 0, 1, 3, 4, 2, 5, 6, 7 }, 4, 2 },
        { { 5, 6 }, 0, { 5, 6, 0, 1, 2, 3, 4, 7 }, 0, 2 },
        { { 0 }, 3, { 1, 2, 0, 3, 4 }, 2, 1 },
        { { 3 }, -4, { 3, 0, 1, 2, 4 }, 0, 1 },          // a negative index counts as 0
        { { 1, 2 }, 500, { 0, 3, 4, 5 }, 126, 2 },       // beyond the end: at the end
        { { 4, 1, 9 }, 2, { 0, 1, 4, 9, 2, 3, 5, 6 }, 1, 3 },
        { { 2 }, 2, { 0, 1, 2, 3 }, 2, 1 },              // in place
    };

    for (const auto& c : cases)
    {
        auto programs = factoryCopy();
        nameProgramsByIndex (*programs);
        // Set directly instead of through a file, so the count below holds the move's own write
        // alone.
        bankElement = std::move (programs);
        numWrites = 0;

        juce::SparseSet<int> rows;
        // The set keeps its rows sorted, so 4, 1, 9 is moved as 1, 4, 9. The moved programs keep
        // their order in the bank, not the order of selection.
        for (auto r : c.rows)
            rows.addRange ({ r, r + 1 });

        int orderChangedCalls = 0;
        const auto moved = bank->movePrograms (rows, c.insertIndex, [&] { ++orderChangedCalls; });

        SCOPED_TRACE (testing::Message() << "insert " << c.insertIndex);
        // An empty result would mean that the move could not be written.
        ASSERT_TRUE (moved.has_value());
        const auto& result = *moved;
        ASSERT_EQ (bankElement->getNumChildElements(), 128);
        for (size_t i = 0; i < c.expectedOrderStart.size(); ++i)
            EXPECT_EQ (programName (*bankElement, (int) i), juce::String (c.expectedOrderStart[i])) << "row " << i;
        // Rows that were apart before the move are next to each other afterwards.
        EXPECT_EQ (result.getNumRanges(), 1);
        EXPECT_EQ (result.size(), c.numResultRows);
        EXPECT_EQ (result[0], c.firstResultRow);
        // Called and saved once in each row of the table, even where the programs end up where
        // they were.
        EXPECT_EQ (orderChangedCalls, 1);
        EXPECT_EQ (numWrites, 1);
    }

    // The last case of the table, read back from the file.
    std::unique_ptr<juce::XmlElement> reread;
    juce::String error;
    // That case moves nothing, but it was saved all the same, so file and memory must agree.
    reread = ProgramBank::readBankFile (localBankFile(), error);
    ASSERT_NE (reread, nullptr) << error;
    EXPECT_TRUE (reread->isEquivalentTo (bankElement.get(), false));
}

TEST_F (BankFixture, MovingTheLastRowsToTheEnd)
{
    auto programs = factoryCopy();
    nameProgramsByIndex (*programs);
    bankElement = std::move (programs);

    juce::SparseSet<int> rows;
    rows.addRange ({ 126, 128 });
    // 128 is one past the last row and means the end. Both moved rows are in front of it, so they
    // start at 128 - 2 = 126, where they already were.
    const auto moved = bank->movePrograms (rows, 128);
    ASSERT_TRUE (moved.has_value());
    const auto& result = *moved;
    EXPECT_EQ (programName (*bankElement, 126), "126");
    EXPECT_EQ (programName (*bankElement, 127), "127");
    EXPECT_EQ (result[0], 126);
    EXPECT_EQ (result.size(), 2);
}

//==============================================================================
TEST_F (BankFixture, StoreReplacesTheSlotAndWritesTheBank)
{
    // Writes the factory bank, which is the first of the two saves counted below.
    ASSERT_TRUE (bank->reload (false));
    int changes = 0;
    bank->onBankChanged = [&] { ++changes; };

    auto program = std::make_unique<juce::XmlElement> (*factory->getChildElement (4));
    bank->storeProgram (10, *program);

    // The slot holds a copy, as the test still owns the program it passed in.
    EXPECT_TRUE (bankElement->getChildElement (10)->isEquivalentTo (program.get(), false));
    EXPECT_EQ (bankElement->getNumChildElements(), 128);
    EXPECT_EQ (numWrites, 2);
    EXPECT_EQ (changes, 1);

    // Rows run from 0 to 127, so 128 is refused; it does not lengthen the bank.
    bank->storeProgram (128, *program); // not a slot: nothing happens
    EXPECT_EQ (numWrites, 2);
}

// Restoring the factory bank must reach the file before it replaces the bank in memory. When the
// write fails, the player's programs stay in both places and no change is announced.
TEST_F (BankFixture, AFactoryRestoreTheBankFolderRefusesLeavesTheBankAsItWas)
{
    auto programs = factoryCopy();
    // Numbered names make the player's bank differ from the factory's, so the two outcomes can be
    // told apart.
    nameProgramsByIndex (*programs);
    writeBankFile (localBankFile(), *programs);
    ASSERT_TRUE (bank->reload (false));
    // A copy, because a pointer would follow any change made to the tree itself.
    const juce::XmlElement held (*bankElement);
    juce::MemoryBlock before;
    ASSERT_TRUE (localBankFile().loadFileAsData (before));
    int changes = 0;
    bank->onBankChanged = [&] { ++changes; };

    bool restored = true;
    {
        zor::test::RefusingFolder refusing (localBankFile().getParentDirectory());
        ASSERT_TRUE (refusing.inForce());
        // Assigned inside the scope and checked after it, when the folder can be read normally
        // again.
        restored = bank->createDefault();
    }

    EXPECT_FALSE (restored);
    EXPECT_TRUE (bankElement->isEquivalentTo (&held, false)) << "the player's programs, not the factory's";
    EXPECT_EQ (changes, 0);
    juce::MemoryBlock after;
    ASSERT_TRUE (localBankFile().loadFileAsData (after));
    EXPECT_TRUE (after == before);
}

TEST_F (BankFixture, AuthorAndCommentAccessors)
{
    auto programs = factoryCopy();
    auto* zorProgram = ProgramXml::findPath (*programs->getChildElement (1), { "CurrentProgram", "ZORProgram" });
    // Program 1 loses the author element but keeps an emptied comment, which makes the two cases
    // differ within one program.
    zorProgram->removeChildElement (ProgramXml::findChild (*zorProgram, "Author"), true);
    auto* comment = ProgramXml::findChild (*zorProgram, "Comment");
    comment->deleteAllChildElements();
    // Program 2 keeps its entry with nothing in it, so the search already fails at the first step.
    programs->getChildElement (2)->deleteAllChildElements();

    EXPECT_EQ (ProgramBank::getProgramAuthor (programs.get(), 0), "VELMAR");
    EXPECT_EQ (ProgramBank::getProgramComment (programs.get(), 0), "Factory Preset");
    EXPECT_EQ (ProgramBank::getProgramAuthor (programs.get(), 1), "(Error: Invalid Data)");
    EXPECT_EQ (ProgramBank::getProgramComment (programs.get(), 1), "") << "an empty element is no error";
    EXPECT_EQ (ProgramBank::getProgramAuthor (programs.get(), 2), "(Error: Invalid Data)");
    // The bank has 128 programs, so row 200 does not exist; it gives the same text as a missing
    // element.
    EXPECT_EQ (ProgramBank::getProgramComment (programs.get(), 200), "(Error: Invalid Data)");
    EXPECT_EQ (ProgramBank::getProgramAuthor (nullptr, 0), "(Error: Invalid Data)");
}

// An import is checked before anything is replaced. If accepted it is completed in memory and
// announced, but the file keeps the old bank until something saves.
TEST_F (BankFixture, AnImportedBankReplacesTheBankInMemoryOnlyAndOnlyWhenItIsABank)
{
    ASSERT_TRUE (bank->reload (false));
    const auto writesBefore = numWrites;
    int changes = 0;
    bank->onBankChanged = [&changes] { ++changes; };
    // The address is kept, not a copy: a refused import must leave the very same tree in place.
    const auto* held = bankElement.get();

    // One fault in each: no programs, a wrong root around a good program, and an entry without its
    // program.
    for (const char* notABank : { "<Programs/>", "<Bank><ZORState><CurrentProgram><ZORProgram/></CurrentProgram></ZORState></Bank>",
                                  "<Programs><ZORState/></Programs>" })
    {
        auto tree = juce::parseXML (notABank);
        ASSERT_NE (tree, nullptr);
        EXPECT_TRUE (ProgramBank::checkBank (*tree).isNotEmpty()) << notABank;
        // Ownership passes to the call even when the bank is refused, so each round parses its
        // text anew.
        EXPECT_FALSE (bank->adoptImportedBank (std::move (tree))) << notABank;
        EXPECT_EQ (bankElement.get(), held) << notABank;
    }
    EXPECT_FALSE (bank->adoptImportedBank (nullptr));

    // Three programs, one without its engine parameters: accepted, completed, not written.
    auto imported = std::make_unique<juce::XmlElement> ("programs");
    for (int i = 0; i < 3; ++i)
        imported->addChildElement (new juce::XmlElement (*factory->getChildElement (i)));
    parameters (*imported->getChildElement (1))->deleteAllChildElements();
    // An empty text means no objection. Missing parameters are not one, as they can be filled in.
    EXPECT_EQ (ProgramBank::checkBank (*imported), juce::String());

    EXPECT_TRUE (bank->adoptImportedBank (std::move (imported)));
    ASSERT_EQ (bankElement->getNumChildElements(), 3);
    // Completed before it is put in place, so a program of the held bank has its full set of
    // parameters.
    EXPECT_EQ (parameters (*bankElement->getChildElement (1))->getNumChildElements(), ZorCore::numParameters);
    // One call for the accepted bank; the refused ones before it made none.
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (numWrites, writesBefore);
    EXPECT_EQ (readTextUpToZero (localBankFile()), ProgramXml::toStandardText (*factory)) << "the file keeps the old bank";
}
