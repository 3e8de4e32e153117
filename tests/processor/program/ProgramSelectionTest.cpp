/*
 * Checks how a ZorAudioProcessor selects, renames, loads and reports programs. Many of the tests
 * start from makeProcessorWithBank, whose generated bank lets an expected value be worked out from
 * a program's index. They then compare the copies of the state with each other: the engine's
 * program, the effect objects, the host parameters, the XML and the calls a RecordingListener
 * received. setCurrentProgram is checked as soon as it returns, while requestProgramChange and a
 * MIDI program change need a processBlock and then handleDeferredWork before the change is
 * complete.
 */
#include "processor/core/ProcessorTestSupport.h"

#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"
#include "processor/UserPresets.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

using namespace processor_test;

namespace
{
// The fixed two-decimal form matters because the bank stores values as text: 9 becomes "9.00",
// which a later test compares literally.
juce::String twoDecimals (float v) { return juce::String (v, 2); }

// Replaces the whole content of the element at the path. JUCE keeps text as child nodes, so
// without the deletion the new text would be added after the old. The function must return void
// for ASSERT_NE to compile, and a failed assertion leaves only this helper: the caller carries on.
void setText (juce::XmlElement& tree, std::initializer_list<const char*> path, const juce::String& text)
{
    auto* e = ProgramXml::findPath (tree, path);
    ASSERT_NE (e, nullptr);
    e->deleteAllChildElements();
    e->addTextElement (text);
}

// An in-memory bank of 128 programs: program i is named "Program i", has its OSC 1 SAW
// level at i % 11, its first delay's time at (i % 8 + 1) / 10 and a valid PatchMD5.
std::unique_ptr<juce::XmlElement> makeBank (ZorAudioProcessor& p)
{
    auto bank = std::make_unique<juce::XmlElement> ("Programs");
    // The processor's own current program serves as the template, so every program has a full tree
    // and the paths that setText looks up exist.
    const auto base = p.createCurrentProgramXml();

    for (int i = 0; i < 128; ++i)
    {
        // A deep copy, so that the edits below do not carry over into the template and from there
        // into the next program.
        auto program = std::make_unique<juce::XmlElement> (*base);
        setText (*program, { "CurrentProgram", "ZORProgram", "Name" }, "Program " + juce::String (i));
        setText (*program, { "CurrentProgram", "ZORProgram", "Author" }, "VELMAR");
        setText (*program, { "CurrentProgram", "ZORProgram", "Parameters", "Osc1SawLevel" }, twoDecimals ((float) (i % 11)));
        setText (*program, { "CurrentProgram", "FXProgram", "Fx2", "Parameters", "Time" }, twoDecimals ((float) (i % 8 + 1) / 10.0f));
        // Comes after the edits, so that the program does not keep the digest of the template.
        refreshPatchMD5 (*program);
        // The bank element takes ownership of the child, hence the release.
        bank->addChildElement (program.release());
    }

    return bank;
}

// The bank is assigned straight to the member, which tells the processor nothing, so the snapshot
// has to be rebuilt afterwards to match it. No program is selected here: a test that needs a
// particular one selects it itself.
std::unique_ptr<ZorAudioProcessor> makeProcessorWithBank()
{
    initialiseEnvironment();
    auto p = std::make_unique<ZorAudioProcessor>();
    p->programBank = makeBank (*p);
    p->rebuildProgramSnapshot();
    return p;
}

// The same number also indexes the engine's program values.
constexpr int sawLevel = 3;    // host index of "Osc1SawLevel"
// The effects' host indices start at 200 and this delay's own block at 210, so 211 is parameter 1
// of effects[2] and entry 11 of a snapshot's effect values.
constexpr int delay1Time = 211; // host index of the first delay's "Time"

// The calls other than the edited-state reports that every routed parameter makes.
juce::StringArray withoutEditedReports (const juce::StringArray& calls)
{
    // The last call is kept even when it is an edited-state report, so a test can still check
    // which state was reported in the end. For example, "editedStateChanged true",
    // "currentProgramChanged 5", "editedStateChanged false" becomes the last two.
    juce::StringArray result;
    for (int i = 0; i < calls.size(); ++i)
        if (! calls[i].startsWith ("editedStateChanged") || i == calls.size() - 1)
            result.add (calls[i]);
    return result;
}

// The file must already be in the exact form that ProgramXml::toStandardText writes, since one
// test compares the two texts whole.
juce::File fixtureFile()
{
    return juce::File (ZOR_TEST_DATA_DIR).getChildFile ("program/fixed_program.zorprog");
}
}

//==============================================================================
TEST (ProgramSelection, LoadsTheBankProgramEverywhereAndTellsTheListenersInOrder)
{
    auto p = makeProcessorWithBank();
    RecordingListener listener;
    p->addListener (&listener);

    // Program 5 has the saw level 5 % 11 = 5 and the delay time (5 % 8 + 1) / 10 = 0.6, which the
    // engine, the effect and the host parameters must all show.
    p->setCurrentProgram (5);

    EXPECT_EQ (p->getCurrentProgram(), 5);
    EXPECT_EQ (p->getCurrentProgramName(), "Program 5");
    EXPECT_FLOAT_EQ (p->engine->program.values[sawLevel], 5.0f);
    EXPECT_FLOAT_EQ (p->getHostParameterValue (sawLevel), 5.0f);
    EXPECT_NEAR (p->effects[2]->getParameterValue (1u), 0.6f, 1e-5f);
    EXPECT_NEAR (p->getHostParameterValue (delay1Time), 0.6f, 1e-5f);
    EXPECT_EQ (p->engine->program.author, "VELMAR");
    EXPECT_FALSE (p->isEdited());

    // The order is part of the check: the data report comes both before and after the report of
    // the new index, and the edited state must end as false.
    EXPECT_EQ (withoutEditedReports (listener.calls).joinIntoString ("|"),
               "currentProgramDataChanged|currentProgramChanged 5|currentProgramDataChanged|editedStateChanged false");
    // The listener is declared after the processor and so is destroyed first. Removing it keeps
    // the processor from holding a pointer to a dead object.
    p->removeListener (&listener);
}

TEST (ProgramSelection, GuardsChangeNothingAndCallNoListener)
{
    auto p = makeProcessorWithBank();
    // Selected before the listener is added, so that the calls this makes are not counted below.
    p->setCurrentProgram (2);
    RecordingListener listener;
    p->addListener (&listener);

    EXPECT_EQ (p->getNumPrograms(), 128);
    // The two nearest indices outside the valid range of 0 to 127.
    p->setCurrentProgram (-1);
    p->setCurrentProgram (128);
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_EQ (p->getCurrentProgram(), 2);

    // While a browser auditions, selection is ignored and the current name is the backup's.
    p->browsingBackup = p->createCurrentProgramXml();
    // The flag is raised only once the backup is in place, and at the end it is lowered before the
    // backup is dropped, so it is never set without a tree behind it.
    p->browsingBackupActive.store (true);
    // The audition changes the sound to program 9, while the current index and name stay those of
    // program 2.
    p->loadProgramFromXml (*p->programBank->getChildElement (9), false);
    EXPECT_FLOAT_EQ (p->engine->program.values[sawLevel], 9.0f);
    EXPECT_EQ (p->getCurrentProgramName(), "Program 2");
    p->setCurrentProgram (4);
    EXPECT_EQ (p->getCurrentProgram(), 2);
    EXPECT_TRUE (listener.calls.isEmpty()); // an audition calls no listener

    // A backup without the path to a program name must give an error text as the name.
    p->browsingBackup = std::make_unique<juce::XmlElement> ("ZORState");
    EXPECT_EQ (p->getCurrentProgramName(), "(Error: Invalid Data)");
    p->browsingBackupActive.store (false);
    p->browsingBackup.reset();
    p->removeListener (&listener);
}

// Selecting a program whose digest is empty must write the digest into the bank's own tree as well
// as into the engine's program.
TEST (ProgramSelection, AnEmptyPatchMD5IsFilledInMemory)
{
    auto p = makeProcessorWithBank();
    auto* program = p->programBank->getChildElement (7);
    auto* digest = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram", "PatchMD5" });
    // A copy of the text, taken before the element is emptied on the next line.
    const auto expected = digest->getAllSubText();
    digest->deleteAllChildElements();

    p->setCurrentProgram (7);
    // Looked up afresh, so the check does not depend on the element having survived the selection.
    digest = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram", "PatchMD5" });
    EXPECT_EQ (digest->getAllSubText(), expected);
    EXPECT_EQ (p->engine->program.patchMD5, expected.toStdString());
}

// Two processors take the same program by different routes and must end up identical, down to the
// list of listener calls.
TEST (ProgramSelection, AMidiProgramChangeEndsLikeASelectionOnTheMessageThread)
{
    auto viaMessage = makeProcessorWithBank();
    auto viaMidi = makeProcessorWithBank();
    ASSERT_TRUE (prepareWhenReady (*viaMidi, 0, 2, 256));
    viaMidi->midiProgramChangeFilter.store (false);

    RecordingListener messageListener, midiListener;
    viaMessage->addListener (&messageListener);
    viaMidi->addListener (&midiListener);

    viaMessage->setCurrentProgram (9);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // 0xc4 is the MIDI status for a program change on channel 5, and program numbers count from
    // zero, so this asks for the same program as setCurrentProgram (9).
    addMidi (midi, 10, 0xc4, 9);
    viaMidi->processBlock (buffer, midi);
    // The sound changed within the block; the rest follows on the message thread.
    EXPECT_FLOAT_EQ (viaMidi->engine->program.values[sawLevel], 9.0f);
    EXPECT_TRUE (midiListener.calls.isEmpty());
    // Called directly, in place of the message thread. The empty call list just before shows that
    // no listener is called from within the block.
    viaMidi->handleDeferredWork();

    EXPECT_EQ (viaMidi->getCurrentProgram(), 9);
    EXPECT_EQ (viaMidi->getCurrentProgramName(), viaMessage->getCurrentProgramName());
    for (int i = 0; i < ZorAudioProcessor::totalHostParameters; ++i)
    {
        // Compared without a tolerance: the same program must give exactly the same floats by both
        // routes.
        EXPECT_EQ (viaMidi->getCurrentValue (i), viaMessage->getCurrentValue (i)) << i;
        EXPECT_EQ (viaMidi->getHostParameterValue (i), viaMessage->getHostParameterValue (i)) << i;
    }
    EXPECT_EQ (ProgramXml::toStandardText (*viaMidi->createCurrentProgramXml()),
               ProgramXml::toStandardText (*viaMessage->createCurrentProgramXml()));
    EXPECT_EQ (midiListener.calls, messageListener.calls);
    EXPECT_FALSE (viaMidi->updateEditedState());

    viaMessage->removeListener (&messageListener);
    viaMidi->removeListener (&midiListener);
}

// A host's edit and a program change it did not wait for (a project's automation at the
// point of a program change, or a knob turned as a program is picked): an edit made once the
// change was asked for is newer than the program and keeps its value wherever the change is
// applied or completed; one made before it belongs to the program replaced.
TEST (ProgramSelection, AHostEditMadeAfterAProgramChangeWasAskedForOutlivesIt)
{
    enum class Edit { beforeRequest, afterRequest, afterTheBlock };
    for (const auto when : { Edit::beforeRequest, Edit::afterRequest, Edit::afterTheBlock })
    {
        SCOPED_TRACE ((int) when);
        auto p = makeProcessorWithBank();
        ASSERT_TRUE (prepareWhenReady (*p, 0, 2, 256));
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer none;
        p->processBlock (buffer, none);

        // On a host's thread, as automation comes.
        const auto edit = [&p] {
            // The join makes the edit finish before the next step, so its place relative to the
            // request and the block is fixed although it runs on another thread.
            std::thread host ([&p] {
                for (const auto& [index, value] : { std::pair<int, float> { sawLevel, 7.5f }, { delay1Time, 0.55f } })
                {
                    auto* parameter = p->getHostParameter (index);
                    // Hosts pass normalised values, so the plain ones are converted first. 7.5 and
                    // 0.55 differ from program 9's 9 and 0.2, which shows whose value won.
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                }
            });
            host.join();
        };

        if (when == Edit::beforeRequest)
            edit();
        p->requestProgramChange (9);
        if (when == Edit::afterRequest)
            edit();
        p->processBlock (buffer, none);
        // This edit falls between the block that follows the request and the deferred work, which
        // must not put the program's values back over it.
        if (when == Edit::afterTheBlock)
            edit();
        p->handleDeferredWork();
        p->processBlock (buffer, none);

        // Program 9: OSC 1 SAW level 9, first delay's time 0.2.
        const bool kept = when != Edit::beforeRequest;
        EXPECT_EQ (p->getCurrentProgram(), 9);
        EXPECT_FLOAT_EQ (p->engine->program.values[sawLevel], kept ? 7.5f : 9.0f);
        EXPECT_FLOAT_EQ (p->getHostParameterValue (sawLevel), kept ? 7.5f : 9.0f);
        EXPECT_NEAR (p->effects[2]->getParameterValue (1u), kept ? 0.55f : 0.2f, 1e-6f);
        EXPECT_NEAR (p->getHostParameterValue (delay1Time), kept ? 0.55f : 0.2f, 1e-6f);
        // Kept, they are edits of program 9, which is still what is stored.
        EXPECT_EQ (p->isParameterEdited (sawLevel), kept);
        EXPECT_EQ (p->isParameterEdited (delay1Time), kept);
        // A neighbour that nobody touched, to show that the edited mark belongs to single
        // parameters and not to the whole program.
        EXPECT_EQ (p->isParameterEdited (sawLevel + 1), false);
        const auto* stored = ProgramXml::findPath (*p->programBank->getChildElement (9),
                                                   { "CurrentProgram", "ZORProgram", "Parameters", "Osc1SawLevel" });
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (stored->getAllSubText(), "9.00");
    }
}

// A hundred selections while no block runs overflow the engine's rings, which keep the
// changes of the first selections and drop the rest. The note that starts the next block
// must not be rendered from those older values: the voice's free-running oscillators would
// keep the phases they gave them, and the note would sound different for its whole length.
TEST (ProgramSelection, AHundredSelectionsWhileNoBlockRunsPlayLikeTheLastOneAlone)
{
    // Builds a fresh processor for each measurement, so that nothing from one run, such as
    // oscillator phases, reaches the other.
    auto levelAfter = [] (const std::vector<int>& selections) {
        auto p = makeReadyProcessor (0, 2, 512);
        // ASSERT_NE returns without a value and cannot be used in a lambda that returns a float,
        // hence the expectation followed by an explicit return.
        EXPECT_NE (p, nullptr);
        if (p == nullptr)
            return 0.0f;
        for (const int index : selections)
            p->setCurrentProgram (index);
        EXPECT_EQ (p->getCurrentProgram(), selections.back());

        juce::MidiBuffer note;
        addNoteWithBreath (note);
        const auto left = renderBlocks (*p, 2, 512, 48, note)[0];
        // Leaves out the first 16 of the 48 blocks, so the start of the note does not count, and
        // measures the remaining 32 blocks, or 16384 samples.
        return rms (left.data() + 16 * 512, 32 * 512);
    };

    std::vector<int> hundred;
    // Runs through programs 0 to 31 three times and then 0 to 3, so the last selection is 99 % 32
    // = 3 and that program alone is the reference.
    for (int i = 0; i < 100; ++i)
        hundred.push_back (i % 32);
    const float alone = levelAfter ({ hundred.back() });
    const float afterHundred = levelAfter (hundred);

    // Guards the division below: with a silent reference the ratio would say nothing.
    ASSERT_GT (alone, 0.01f);
    EXPECT_NEAR (afterHundred / alone, 1.0f, 0.01f) << alone << " " << afterHundred;
}

// Program 13 has the saw level 13 % 11 = 2 and the delay time (13 % 8 + 1) / 10 = 0.6. The
// snapshot's effect values start at host index 200, hence the subtraction.
TEST (ProgramSelection, TheSnapshotHoldsEveryProgramsValues)
{
    auto p = makeProcessorWithBank();
    ASSERT_EQ (p->getSnapshotProgramCount(), 128);
    const auto values = p->getSnapshotProgram (13);
    EXPECT_FLOAT_EQ (values.engine[(size_t) sawLevel], 2.0f);
    EXPECT_NEAR (values.effects[(size_t) (delay1Time - 200)], 0.6f, 1e-6f);
}

//==============================================================================
TEST (ProgramNaming, RenamingTheCurrentProgram)
{
    auto p = makeProcessorWithBank();
    p->setCurrentProgram (3);
    RecordingListener listener;
    p->addListener (&listener);

    // The bank keeps the line break, while the current program's name drops it.
    p->changeProgramName (3, "Two\nLines");
    EXPECT_EQ (p->getProgramName (3), "Two\nLines");
    EXPECT_EQ (p->getCurrentProgramName(), "TwoLines");
    EXPECT_TRUE (p->isEdited());
    EXPECT_EQ (listener.calls.joinIntoString ("|"), "editedStateChanged true|programNameChanged 3");

    listener.calls.clear();
    // Giving the old name back ends the edited state. Both times the edited report comes before
    // the name report.
    p->changeProgramName (3, "Program 3");
    EXPECT_FALSE (p->isEdited());
    EXPECT_EQ (listener.calls.joinIntoString ("|"), "editedStateChanged false|programNameChanged 3");

    // Another program: its bank name only.
    listener.calls.clear();
    // Program 4 is not the current one, so the edited state is not reported.
    p->changeProgramName (4, "Other");
    EXPECT_EQ (p->getProgramName (4), "Other");
    EXPECT_EQ (p->getCurrentProgramName(), "Program 3");
    EXPECT_EQ (listener.calls.joinIntoString ("|"), "programNameChanged 4");

    // Outside the bank: nothing but the call.
    listener.calls.clear();
    p->changeProgramName (300, "Nowhere");
    EXPECT_EQ (listener.calls.joinIntoString ("|"), "programNameChanged 300");
    EXPECT_EQ (p->getProgramName (300), "");
    EXPECT_EQ (p->getProgramName (-1), "");
    p->removeListener (&listener);
}

//==============================================================================
TEST (ProgramLoading, WithoutEffectSettingsEveryEffectIsBypassedAtItsDefaults)
{
    initialiseEnvironment();
    ZorAudioProcessor p;
    // Values set beforehand show what the load leaves alone: Size is still 8 afterwards, and the
    // host's saw level is still 6 although the engine's has become 4.
    p.setHostParameterValue (223, 8.0f); // reverb Size
    p.setHostParameterValue (sawLevel, 6.0f);
    RecordingListener listener;
    p.addListener (&listener);

    auto tree = SafeXml::parse (juce::String ("<ZORState><CurrentProgram><ZORProgram><Name>Bare</Name><Author/><Comment/>"
                                              "<Parameters><Osc1SawLevel>4.00</Osc1SawLevel></Parameters>"
                                              "</ZORProgram></CurrentProgram></ZORState>")).root;
    ASSERT_NE (tree, nullptr);
    // The tree has no PatchMD5 element. The load reports that on stderr and still goes on to apply
    // the program.
    testing::internal::CaptureStderr();
    p.loadProgramFromXml (*tree, false);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "PatchMD5 element not found!\n");

    // The first host index of each of the five effects is its bypass, where 1 means bypassed.
    for (int base : { 200, 206, 210, 216, 222 })
        EXPECT_EQ (p.getHostParameterValue (base), 1.0f) << base;

    EXPECT_FLOAT_EQ (p.effects[1]->getParameterValue ("Rate"), 0.3f);
    EXPECT_FLOAT_EQ (p.effects[3]->getParameterValue ("Lowpass"), 890.0f);
    EXPECT_FLOAT_EQ (p.effects[4]->getParameterValue ("Width"), 7.5f);
    EXPECT_FLOAT_EQ (p.effects[4]->getParameterValue ("Size"), 8.0f); // "RoomSize" sets nothing
    EXPECT_FLOAT_EQ (p.engine->program.values[sawLevel], 4.0f);
    EXPECT_EQ (p.getCurrentProgramName(), "Bare");

    // An audition leaves the host parameters other than the bypasses alone and only the
    // bypasses' routing reports.
    EXPECT_EQ (p.getHostParameterValue (sawLevel), 6.0f);
    for (const auto& call : listener.calls)
        EXPECT_TRUE (call.startsWith ("editedStateChanged")) << call;
    p.removeListener (&listener);
}

TEST (ProgramLoading, AProgramFileReproducesTheProgramExactly)
{
    initialiseEnvironment();
    ZorAudioProcessor p;
    RecordingListener listener;
    p.addListener (&listener);

    ASSERT_TRUE (p.loadProgramFile (fixtureFile()));
    // The name holds characters that XML must escape, so the comparison of the whole text below
    // also covers escaping on the way in and out.
    EXPECT_EQ (p.getCurrentProgramName(), "Fixture <Lead> & \"Co\"");
    EXPECT_EQ (p.engine->program.comment, "first line\nsecond line");
    EXPECT_EQ (listener.last(), "currentProgramDataChanged");

    juce::MemoryBlock expected;
    ASSERT_TRUE (fixtureFile().loadFileAsData (expected));
    // Comparing the complete text catches a value that was lost, reordered or formatted
    // differently, which checks of single fields could miss.
    EXPECT_EQ (ProgramXml::toStandardText (*p.createCurrentProgramXml()), expected.toString());
    p.removeListener (&listener);
}

TEST (ProgramLoading, BadProgramFilesChangeNothing)
{
    initialiseEnvironment();
    ZorAudioProcessor p;
    const auto before = ProgramXml::toStandardText (*p.createCurrentProgramXml());
    // createTempFile only picks an unused path and creates nothing, so the folder still has to be
    // made.
    const auto folder = juce::File::createTempFile ("programfiles");
    folder.createDirectory();

    const auto secret = folder.getChildFile ("secret.txt");
    secret.replaceWithText ("TOP SECRET");
    const auto hostile = folder.getChildFile ("evil.zorprog");
    // The program name is an external entity that refers to the text file beside it. The load must
    // fail, and its message has to name the program file without containing any of the other
    // file's text.
    hostile.replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE ZORState [<!ENTITY s SYSTEM \"secret.txt\">]>"
                             "<ZORState><CurrentProgram><ZORProgram><Name>&s;</Name><Author/><Comment/><Parameters/>"
                             "</ZORProgram></CurrentProgram></ZORState>");
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("just some notes");

    testing::internal::CaptureStderr();
    EXPECT_FALSE (p.loadProgramFile (hostile));
    const auto printed = testing::internal::GetCapturedStderr();
    EXPECT_NE (printed.find ("evil.zorprog"), std::string::npos);
    EXPECT_EQ (printed.find ("SECRET"), std::string::npos);

    // A file that is not XML and one that does not exist must fail in the same way. The state is
    // compared once, after all three attempts.
    EXPECT_FALSE (p.loadProgramFile (text));
    EXPECT_FALSE (p.loadProgramFile (folder.getChildFile ("missing.zorprog")));
    EXPECT_EQ (ProgramXml::toStandardText (*p.createCurrentProgramXml()), before);
    folder.deleteRecursively();
}

//==============================================================================
TEST (ProgramStartUp, TheConstructorStepsLoadPresetsTheBankAndProgramZero)
{
    initialiseEnvironment();
    const auto sounds = UserPresets::getMusicFolder().getChildFile ("ZOR/Sounds");
    const auto preset = sounds.getChildFile ("Mine/Deeper/Breathy.xml");
    // The preset has to be there before initialisePrograms runs. It lies two folders down, so it
    // is found only if subfolders are searched as well.
    preset.getParentDirectory().createDirectory();
    ASSERT_TRUE (fixtureFile().copyFileTo (preset));

    ZorAudioProcessor p;
    RecordingListener listener;
    p.addListener (&listener);
    p.initialisePrograms();

    ASSERT_NE (p.programBank, nullptr);
    EXPECT_EQ (p.getNumPrograms(), 128);
    EXPECT_EQ (p.getSnapshotProgramCount(), 128);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getCurrentProgramName(), p.getProgramName (0));
    EXPECT_FALSE (p.isEdited());
    for (auto& settings : p.defaultEffectSettings)
        EXPECT_NE (settings, nullptr);

    ASSERT_NE (p.userPresets, nullptr);
    EXPECT_EQ (p.userPresets->getTagName(), "UserPresets");
    // Looks for the name stored inside the preset, not its file name, and accepts a match
    // anywhere, so other presets in the folder do not matter.
    bool found = false;
    for (auto* tree : p.userPresets->getChildIterator())
        if (auto* name = ProgramXml::findPath (*tree, { "CurrentProgram", "ZORProgram", "Name" }))
            found = found || name->getAllSubText() == "Fixture <Lead> & \"Co\"";
    EXPECT_TRUE (found);

    p.removeListener (&listener);
    // Removes the preset from the sounds folder, where it would otherwise remain for later runs to
    // load.
    sounds.getChildFile ("Mine").deleteRecursively();
}

// Element names are case-sensitive, so "currentprogram" is not found as the engine's program. The
// effects in the same tree must load all the same.
TEST (ProgramLoading, ALowerCaseProgramPathKeepsTheEngineProgramButLoadsTheEffects)
{
    initialiseEnvironment();
    ZorAudioProcessor p;
    const auto nameBefore = p.getCurrentProgramName();
    const float sawBefore = p.engine->program.values[sawLevel];

    auto tree = SafeXml::parse (juce::String (
        "<ZORState><currentprogram><ZORProgram><Name>Lower</Name><Author/><Comment/><PatchMD5/>"
        "<Parameters><Osc1SawLevel>1.00</Osc1SawLevel></Parameters></ZORProgram>"
        "<FXProgram><Fx2><FxName>ZOR Delay1</FxName><Parameters><Time>1.25</Time></Parameters></Fx2></FXProgram>"
        "</currentprogram></ZORState>")).root;
    ASSERT_NE (tree, nullptr);

    const float delayBypassBefore = p.getHostParameterValue (210);
    testing::internal::CaptureStderr();
    // With true, the host's delay time follows the loaded value of 1.25, unlike in the auditions
    // above, which pass false.
    p.loadProgramFromXml (*tree, true);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "CurrentProgram element not found!\n");

    EXPECT_EQ (p.getCurrentProgramName(), nameBefore);
    EXPECT_EQ (p.engine->program.values[sawLevel], sawBefore);
    EXPECT_FLOAT_EQ (p.effects[2]->getParameterValue ("Time"), 1.25f);
    EXPECT_NEAR (p.getHostParameterValue (delay1Time), 1.25f, 1e-5f);
    EXPECT_EQ (p.getHostParameterValue (210), delayBypassBefore); // effect settings present: no bypass

    // An effect name that nothing has does nothing.
    p.setHostParameterValue (222, 0.0f);
    p.bypassEffect ("ZOR Delay");
    EXPECT_EQ (p.getHostParameterValue (222), 0.0f);
    // The parameter was set to 0 and checked to be still 0 just before, so the 1 expected next can
    // only come from this call.
    p.bypassEffect ("ZOR Reverb");
    EXPECT_EQ (p.getHostParameterValue (222), 1.0f);
}
