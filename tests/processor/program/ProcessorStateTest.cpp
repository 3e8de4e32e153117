#include "processor/core/ProcessorTestSupport.h"
#include "support/HeadlessUi.h"
#include "support/StateContainer.h"

#include "processor/MessageThreadAccess.h"
#include "processor/PatchMD5.h"
#include "processor/ProcessorStateChunk.h"
#include "processor/ProgramXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace processor_test;

namespace
{
void setText (juce::XmlElement& tree, std::initializer_list<const char*> path, const juce::String& text)
{
    auto* e = ProgramXml::findPath (tree, path);
    ASSERT_NE (e, nullptr);
    e->deleteAllChildElements();
    e->addTextElement (text);
}

// 128 programs named "Program i" with OSC 1 SAW level i % 11.
std::unique_ptr<ZorAudioProcessor> makeProcessor()
{
    initialiseEnvironment();
    auto p = std::make_unique<ZorAudioProcessor>();
    auto bank = std::make_unique<juce::XmlElement> ("Programs");
    const auto base = p->createCurrentProgramXml();

    for (int i = 0; i < 128; ++i)
    {
        auto program = std::make_unique<juce::XmlElement> (*base);
        setText (*program, { "CurrentProgram", "ZORProgram", "Name" }, "Program " + juce::String (i));
        setText (*program, { "CurrentProgram", "ZORProgram", "Parameters", "Osc1SawLevel" }, juce::String ((float) (i % 11), 2));
        refreshPatchMD5 (*program);
        bank->addChildElement (program.release());
    }

    p->programBank = std::move (bank);
    p->rebuildProgramSnapshot();
    p->setCurrentProgram (0);
    return p;
}

juce::MemoryBlock stateOf (ZorAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Delivers what a restore left to the message thread.
void runMessageLoop()
{
    ASSERT_TRUE (zor::test::deliverPostedMessages());
}

// The message thread has run its loop before: when it waits for a host's thread (held, not
// missing), a restore from that thread is left to it.
void messageThreadHasRun()
{
    MessageThreadAccess::messageThreadIsAlive();
}

// Runs `work` on a host's thread while this (the message) thread goes on dispatching.
void onHostThreadWhileDispatching (const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        work();
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
}

juce::MemoryBlock chunkWith (const juce::String& program, const juce::String& elements)
{
    const auto text = program.replace ("</ZORState>", elements + "</ZORState>");
    return zor::test::stateContainer (text);
}
}

TEST (ProcessorState, ARestoredStateSoundsAndReadsTheSame)
{
    auto a = makeProcessor();
    a->setCurrentProgram (6);
    a->setHostParameterValue (3, 1.5f);       // an edit
    a->setHostParameterValue (223, 9.0f);     // reverb size
    a->changeProgramName (6, "Edited Six");
    a->engine->setA4Frequency (442.5);
    a->engine->breathCC.store (11);
    a->engine->vibratoCC.store (21);
    a->engine->glideCC.store (31);
    a->midiProgramChangeFilter.store (true);
    a->setKnobMode (0);
    a->mobileEditor = true;
    a->mobileEditorSize = 2;
    a->desktopEditorSize = 3;
    a->setFxBypass (1, true);
    a->setFxBypass (4, true);
    const auto saved = stateOf (*a);

    auto b = makeProcessor();
    RecordingListener listener;
    b->addListener (&listener);
    b->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (b->getCurrentProgram(), 6);
    EXPECT_EQ (b->getCurrentProgramName(), "Edited Six");
    EXPECT_TRUE (b->isEdited());
    EXPECT_TRUE (b->isParameterEdited (3));
    EXPECT_FLOAT_EQ (b->engine->a4Frequency.load(), 442.5f);
    EXPECT_EQ (b->engine->breathCC.load(), 11);
    EXPECT_EQ (b->engine->vibratoCC.load(), 21);
    EXPECT_EQ (b->engine->glideCC.load(), 31);
    EXPECT_TRUE (b->midiProgramChangeFilter.load());
    EXPECT_TRUE (b->fxBypass[1].load());
    for (int i = 0; i < ZorAudioProcessor::totalHostParameters; ++i)
        EXPECT_EQ (b->getHostParameterValue (i), a->getHostParameterValue (i)) << i;

    // The user-interface half follows on the message thread.
    EXPECT_FALSE (listener.calls.contains ("knobModeChanged 0"));
    runMessageLoop();
    EXPECT_EQ (b->knobMode, 0);
    EXPECT_TRUE (b->mobileEditor);
    EXPECT_EQ (b->mobileEditorSize, 2);
    EXPECT_EQ (b->desktopEditorSize, 3);
    EXPECT_TRUE (listener.calls.contains ("knobModeChanged 0"));
    EXPECT_TRUE (listener.calls.contains ("fxBypassChanged 4 true"));
    EXPECT_TRUE (listener.calls.contains ("fxBypassChanged 0 false"));

    // Saving again gives the same bytes.
    EXPECT_EQ (stateOf (*b), saved);
    b->removeListener (&listener);
}

TEST (ProcessorState, AnAuditionIsNeverSaved)
{
    auto p = makeProcessor();
    p->setCurrentProgram (2);
    p->browsingBackup = p->createCurrentProgramXml();
    p->browsingBackupActive.store (true);
    p->loadProgramFromXml (*p->programBank->getChildElement (9), false);

    const auto saved = stateOf (*p);
    p->browsingBackupActive.store (false);
    p->browsingBackup.reset();

    auto q = makeProcessor();
    q->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (q->getCurrentProgram(), 2);
    EXPECT_EQ (q->getCurrentProgramName(), "Program 2");
    EXPECT_FLOAT_EQ (q->engine->program.values[3], 2.0f);
    runMessageLoop();
}

TEST (ProcessorState, BadChunksChangeNothingAndOutOfRangeIndicesAreSkipped)
{
    auto p = makeProcessor();
    p->setCurrentProgram (4);
    const auto before = stateOf (*p);

    const char eight[] = "VC2!\x05\0\0\0";
    p->setStateInformation (eight, 8);
    p->setStateInformation ("XXXX\x05\0\0\0<a/>", 13);
    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 131 + 7);
    p->setStateInformation (garbage.getData(), (int) garbage.getSize());
    EXPECT_EQ (stateOf (*p), before);

    // Index 200 on a bank of 128: not selected, yet the state's program loads.
    const auto program = ProgramXml::toStandardText (*p->programBank->getChildElement (8));
    const auto chunk = chunkWith (program, "<ProgramIndex>200</ProgramIndex><Tuning>430</Tuning>");
    p->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (p->getCurrentProgram(), 4);
    EXPECT_EQ (p->getCurrentProgramName(), "Program 8");
    EXPECT_FLOAT_EQ (p->engine->a4Frequency.load(), 435.0f);
    runMessageLoop();
}

TEST (ProcessorState, AStateWithHugeTextsComesBackFromTheStateItWrites)
{
    // Each text as the chunk carries it, and what a program keeps of it. Escaped when
    // written, each would have made the state larger than the reader takes.
    const auto emoji = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb7"); // written as "&#127927;"
    struct Case
    {
        const char* element;
        juce::String inChunk;
        juce::String kept;
    };
    const Case cases[] = {
        { "Name", juce::String::repeatedString ("\"", 2900000), juce::String::repeatedString ("\"", 256) },
        { "Name", juce::String::repeatedString (emoji, 3500000), juce::String::repeatedString (emoji, 256) },
        { "Author", juce::String::repeatedString ("&#1;", 3000000), juce::String::repeatedString (juce::String::charToString (1), 256) },
        { "Comment", juce::String::repeatedString ("\"", 2900000), juce::String::repeatedString ("\"", 16384) },
        { "PatchMD5", juce::String::repeatedString ("\"", 2900000), juce::String::repeatedString ("\"", 256) },
    };

    auto source = makeProcessor();
    const auto marker = juce::String ("TEXT-FROM-OUTSIDE");
    // Compared whole, reported by length: the texts run to megabytes.
    const auto expectKept = [] (ZorAudioProcessor& p, const Case& c, const char* when) {
        const auto text = ZorAudioProcessor::getProgramElementText (*p.createCurrentProgramXml(), c.element);
        EXPECT_EQ (text.length(), c.kept.length()) << when;
        EXPECT_TRUE (text == c.kept) << when;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.element) + ", " + juce::String ((juce::int64) c.inChunk.getNumBytesAsUTF8()) + " bytes");
        auto tree = std::make_unique<juce::XmlElement> (*source->programBank->getChildElement (3));
        setText (*tree, { "CurrentProgram", "ZORProgram", c.element }, marker);
        const auto chunk = chunkWith (ProgramXml::toStandardText (*tree).replace (marker, c.inChunk), {});
        ASSERT_LE (chunk.getSize(), ProcessorStateChunk::maxBytes);

        auto first = makeProcessor();
        first->setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectKept (*first, c, "accepted, cut");

        const auto written = stateOf (*first);
        EXPECT_LE (written.getSize(), ProcessorStateChunk::maxBytes);
        auto again = makeProcessor();
        again->setStateInformation (written.getData(), (int) written.getSize());
        expectKept (*again, c, "read again");
        EXPECT_TRUE (stateOf (*again) == written);
        runMessageLoop();
    }
}

TEST (ProcessorState, AHostsHugeNameIsCutAsAStateWouldCutItAndComesBack)
{
    // Escaped when written ("&quot;"), the whole name would make a state no reader takes.
    const auto huge = juce::String::repeatedString ("\"", 3000000);
    const auto kept = huge.substring (0, (int) ProgramXml::maxNameLength);

    auto a = makeProcessor();
    a->setCurrentProgram (5);
    a->changeProgramName (5, huge);
    a->changeProgramName (9, huge); // a program other than the current one
    EXPECT_TRUE (a->getCurrentProgramName() == kept);
    EXPECT_TRUE (a->getProgramName (9) == kept);

    const auto saved = stateOf (*a);
    EXPECT_LE (saved.getSize(), ProcessorStateChunk::maxBytes);

    auto b = makeProcessor();
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (b->getCurrentProgram(), 5);
    EXPECT_EQ (b->getCurrentProgramName().length(), kept.length());
    EXPECT_TRUE (b->getCurrentProgramName() == kept);
    EXPECT_TRUE (stateOf (*b) == saved);
    runMessageLoop();
}

TEST (ProcessorState, ControllerNumbersAreLimitedToTheControllersThereAre)
{
    struct Case
    {
        const char* element;
        const char* text;
        int expected;
        std::atomic<int32_t> ZorCore::*number;
    };
    const Case cases[] = {
        { "BreathCC", "1000000000", 96, &ZorCore::breathCC }, // channel pressure, the last one
        { "BreathCC", "-1", 0, &ZorCore::breathCC },
        { "VibratoCC", "97", 96, &ZorCore::vibratoCC },
        { "VibratoCC", "-2147483648", 0, &ZorCore::vibratoCC },
        { "GlideCC", "4000000000", 96, &ZorCore::glideCC },
        { "GlideCC", "95", 95, &ZorCore::glideCC },
    };

    auto p = makeProcessor();
    const auto program = ProgramXml::toStandardText (*p->programBank->getChildElement (2));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.element) + " " + c.text);
        const auto tag = juce::String (c.element);
        const auto chunk = chunkWith (program, "<" + tag + ">" + c.text + "</" + tag + ">");
        p->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (((*p->engine).*c.number).load(), c.expected);

        // Saved as limited.
        ProcessorStateChunk::Contents saved;
        const auto state = stateOf (*p);
        ASSERT_TRUE (ProcessorStateChunk::read (state.getData(), state.getSize(), saved));
        EXPECT_EQ (saved.root->getChildByName (tag)->getAllSubText(), juce::String (c.expected));
        runMessageLoop();
    }
}

// A host sets a value on a thread of its own and saves before any block or message tick
// has carried the value to the engine: the state holds it all the same.
TEST (ProcessorState, AHostsEditFromItsOwnThreadIsInTheStateSavedRightAfterIt)
{
    auto a = makeProcessor();
    auto* level = a->getHostParameter (3);
    ASSERT_NE (level, nullptr);
    ASSERT_EQ (a->getHostParameterValue (3), 0.0f);
    std::thread host ([level] { level->setValueNotifyingHost (level->convertTo0to1 (7.0f)); });
    host.join();
    const auto saved = stateOf (*a);

    auto b = makeProcessor();
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (b->getHostParameterValue (3), 7.0f);
    EXPECT_TRUE (b->isParameterEdited (3));
    runMessageLoop();
}

TEST (ProcessorState, AStateFromAHostThreadIsCompleteWhenTheCallReturns)
{
    auto a = makeProcessor();
    a->setCurrentProgram (5);
    const auto saved = stateOf (*a);

    auto b = makeProcessor();
    struct HostDisplay : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            if (d.programChanged)
                onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
        }
        std::vector<bool> onMessageThread;
    } display;
    b->juce::AudioProcessor::addListener (&display);

    // The message thread goes on dispatching while the host's thread restores.
    std::atomic<bool> done { false };
    int programOnReturn = -1;
    juce::String nameOnReturn;
    std::thread host ([&]
    {
        b->setStateInformation (saved.getData(), (int) saved.getSize());
        programOnReturn = b->getCurrentProgram();
        nameOnReturn = b->getCurrentProgramName();
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    EXPECT_EQ (programOnReturn, 5);
    EXPECT_EQ (nameOnReturn, "Program 5");
    EXPECT_EQ (b->getHostParameterValue (3), 5.0f);
    EXPECT_EQ (stateOf (*b), saved);

    // The host's program display is told, only ever on the message thread. (The processor's
    // own timer may tell it during the restore as well: how often depends on the machine.)
    b->handleDeferredWork();
    ASSERT_FALSE (display.onMessageThread.empty());
    EXPECT_EQ (std::count (display.onMessageThread.begin(), display.onMessageThread.end(), false), 0);
    b->juce::AudioProcessor::removeListener (&display);
}

TEST (ProcessorState, AStateFromAHostThreadTheMessageThreadWaitsForIsLeftToTheMessageThread)
{
    auto a = makeProcessor();
    a->setCurrentProgram (5);
    const auto saved = stateOf (*a);

    auto b = makeProcessor();
    messageThreadHasRun();
    // The message thread waits for the host's thread: the restore cannot have it and is
    // left to it instead of waiting for ever.
    std::thread host ([&] { b->setStateInformation (saved.getData(), (int) saved.getSize()); });
    host.join();
    EXPECT_EQ (b->getCurrentProgram(), 0);

    // A host that saves before the message thread got to the restore gets the restored
    // state back, not the one it replaced.
    EXPECT_EQ (stateOf (*b), saved);

    runMessageLoop();
    EXPECT_EQ (b->getCurrentProgram(), 5);
    EXPECT_EQ (b->getCurrentProgramName(), "Program 5");
    EXPECT_EQ (stateOf (*b), saved);
}

// What is asked for after a restore that was left to the message thread comes after it: a
// program change by MIDI or from a host's thread (which cannot have the message thread
// either) is never undone when the restore lands, and MIDI that follows the call is read
// with the restored state's program-change filter.
TEST (ProcessorState, WhatFollowsARestoreLeftToTheMessageThreadComesAfterIt)
{
    struct Case
    {
        const char* what;
        bool restoredFilter;
        bool hostSelectsNine;
        int expected;
    };
    const Case cases[] = {
        { "MIDI program change 12, let through by the restored state", false, false, 12 },
        { "MIDI program change 12, filtered by the restored state", true, false, 5 },
        { "a host's selection of 9 after the restore", true, true, 9 },
    };

    auto a = makeProcessor();
    a->setCurrentProgram (5);
    messageThreadHasRun();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        a->midiProgramChangeFilter.store (c.restoredFilter);
        const auto saved = stateOf (*a);

        auto b = makeProcessor();
        ASSERT_TRUE (prepareWhenReady (*b, 0, 2, 256));
        b->midiProgramChangeFilter.store (! c.restoredFilter);
        RecordingListener listener;
        b->addListener (&listener);

        // The message thread waits for the host's thread: the restore is left to it.
        std::thread host ([&]
        {
            b->setStateInformation (saved.getData(), (int) saved.getSize());
            if (c.hostSelectsNine)
                b->setCurrentProgram (9);
        });
        host.join();
        EXPECT_EQ (b->midiProgramChangeFilter.load(), c.restoredFilter);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        addMidi (midi, 0, 0xc0, 12);
        b->processBlock (buffer, midi);
        b->handleDeferredWork();
        EXPECT_EQ (b->getCurrentProgram(), 0) << "nothing overtakes the waiting restore";

        runMessageLoop();
        for (int block = 0; block < 8 && b->getCurrentProgram() != c.expected; ++block)
        {
            juce::MidiBuffer none;
            b->processBlock (buffer, none);
            b->handleDeferredWork();
        }
        EXPECT_EQ (b->getCurrentProgram(), c.expected);
        EXPECT_EQ (b->getCurrentProgramName(), "Program " + juce::String (c.expected));

        juce::StringArray selections;
        for (const auto& call : listener.calls)
            if (call.startsWith ("currentProgramChanged"))
                selections.addIfNotAlreadyThere (call.fromLastOccurrenceOf (" ", false, false));
        EXPECT_EQ (selections.joinIntoString (" "), c.expected == 5 ? "5" : "5 " + juce::String (c.expected));
        b->removeListener (&listener);
    }
}

// The player's selection on the message thread while a restore waits for it (the message
// thread was held when the host restored) comes after the restore: the restore lands first
// and the player's choice stays.
TEST (ProcessorState, ASelectionOnTheMessageThreadWhileARestoreWaitsIsKept)
{
    struct Case
    {
        const char* what;
        std::function<void (ZorAudioProcessor&)> selectNine;
    };
    const Case cases[] = {
        { "the next program, or the host's own thread setting the program",
          [] (ZorAudioProcessor& p) { p.setCurrentProgram (9); } },
        { "a user preset, a downloaded patch or a program from a URL",
          [] (ZorAudioProcessor& p) { p.loadProgramFromXml (*p.programBank->getChildElement (9), true); } },
    };

    auto a = makeProcessor();
    a->setCurrentProgram (5);
    const auto saved = stateOf (*a);
    messageThreadHasRun();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto b = makeProcessor();
        std::thread host ([&] { b->setStateInformation (saved.getData(), (int) saved.getSize()); });
        host.join();
        ASSERT_EQ (b->getCurrentProgram(), 0) << "the restore waits";

        c.selectNine (*b);
        runMessageLoop();
        EXPECT_EQ (b->getCurrentProgramName(), "Program 9");
        EXPECT_EQ (b->getHostParameterValue (3), 9.0f);
    }
}

// A host that made a message manager and never runs its loop (a batch renderer whose main
// thread waits in a join): a restore and a selection from its thread are done there and are
// complete when they return, and MIDI program changes play.
TEST (ProcessorState, AHostWithoutARunningMessageLoopRestoresSelectsAndPlaysProgramChanges)
{
    auto a = makeProcessor();
    a->setCurrentProgram (5);
    a->midiProgramChangeFilter.store (false);
    const auto saved = stateOf (*a);

    auto b = makeProcessor();
    ASSERT_TRUE (prepareWhenReady (*b, 0, 2, 256));
    MessageThreadAccess::forgetSignsOfLife();

    int afterRestore = -1, afterSelection = -1;
    std::vector<float> played;
    std::thread render ([&]
    {
        b->setStateInformation (saved.getData(), (int) saved.getSize());
        afterRestore = b->getCurrentProgram();
        b->setCurrentProgram (9);
        afterSelection = b->getCurrentProgram();

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        addMidi (midi, 0, 0xc0, 12);
        b->processBlock (buffer, midi);
        for (int i = 0; i < ZorAudioProcessor::numEngineParameters; ++i)
            played.push_back (b->engine->getStoredValue ((unsigned) i));
    });
    render.join();

    EXPECT_EQ (afterRestore, 5);
    EXPECT_EQ (afterSelection, 9);
    const auto twelve = b->getSnapshotProgram (12);
    EXPECT_EQ (played, std::vector<float> (twelve.engine.begin(), twelve.engine.end())) << "the MIDI program change plays";
}

// A host may hand a program the instrument reported back to it a little later, from its own
// thread (the framework's VST3 host does). When the instrument has moved on meanwhile (MIDI),
// that does not select the older program again; the host's own selections still count.
TEST (ProcessorState, AHostHandingBackAReportedProgramDoesNotUndoANewerChange)
{
    auto p = makeProcessor();
    ASSERT_TRUE (prepareWhenReady (*p, 0, 2, 256));
    p->midiProgramChangeFilter.store (false);
    p->setCurrentProgram (7);
    p->handleDeferredWork(); // the host's display is given 7

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    addMidi (midi, 0, 0xc0, 12);
    p->processBlock (buffer, midi);
    p->handleDeferredWork(); // 12 is complete, and the display is given 12
    ASSERT_EQ (p->getCurrentProgram(), 12);

    onHostThreadWhileDispatching ([&] { p->setCurrentProgram (7); });
    EXPECT_EQ (p->getCurrentProgram(), 12);
    EXPECT_EQ (p->getCurrentProgramName(), "Program 12");

    onHostThreadWhileDispatching ([&] { p->setCurrentProgram (3); });
    EXPECT_EQ (p->getCurrentProgram(), 3);
    EXPECT_EQ (p->getCurrentProgramName(), "Program 3");
}

// The whole chunk of a fresh standalone instrument (factory program 0, default settings),
// byte for byte. ZOR_WRITE_STATE_FIXTURE=1 rewrites the fixture on purpose, e.g. after a
// change of factory program 0.
TEST (ProcessorState, AFreshStandaloneChunkHasTheseExactBytes)
{
    initialiseEnvironment();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<ZorAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    ASSERT_FALSE (p->midiProgramChangeFilter.load());
    const auto chunk = stateOf (*p);
    const juce::File fixture (juce::String (ZOR_TEST_DATA_DIR) + "/state/fresh_standalone.chunk");

    if (juce::SystemStats::getEnvironmentVariable ("ZOR_WRITE_STATE_FIXTURE", {}) == "1")
        ASSERT_TRUE (fixture.replaceWithData (chunk.getData(), chunk.getSize()));

    juce::MemoryBlock expected;
    ASSERT_TRUE (fixture.loadFileAsData (expected)) << fixture.getFullPathName();
    EXPECT_EQ (chunk, expected) << juce::String::fromUTF8 ((const char*) chunk.getData() + 8, (int) chunk.getSize() - 9);
}
