#include "ProcessorTestSupport.h"
#include "processor/MessageThreadAccess.h"
#include "support/HeldWaveTableLoading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace processor_test;

namespace
{
float peak(const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v)
        m = std::max(m, std::abs(x));
    return m;
}

// Bank program 1 differs from program 0 in an engine value and two effect values. The
// processor's own bank is set aside, so that selections use this snapshot alone.
std::unique_ptr<ZorAudioProcessor::ProgramSnapshot> makeSnapshot(ZorAudioProcessor& p)
{
    p.programBank.reset();
    auto snap = std::make_unique<ZorAudioProcessor::ProgramSnapshot>();
    ZorAudioProcessor::ProgramValues base;
    for (int i = 0; i < 200; ++i)
        base.engine[(size_t) i] = p.getHostParameterValue(i);
    for (int i = 0; i < 27; ++i)
        base.effects[(size_t) i] = p.getHostParameterValue(200 + i);
    snap->programs.push_back(base);
    auto other = base;
    other.engine[3] = 2.5f;    // OSC 1 SAW Level
    other.effects[1] = 7.0f;   // Phaser Stereo
    other.effects[11] = 1.0f;  // Delay 1 Time
    snap->programs.push_back(other);
    return snap;
}

// Prepared as a host does (`inputs` inputs, two outputs, 256-sample blocks at 44.1 kHz) and
// holding the two programs of makeSnapshot.
void prepareWithSnapshot(ZorAudioProcessor& p, int inputs)
{
    p.setPlayConfigDetails(inputs, 2, 44100.0, 256);
    p.prepareToPlay(44100.0, 256);
    p.publishProgramSnapshot(makeSnapshot(p));
}
} // namespace

TEST(BlockProcessingTest, StereoNoteWithBreathIsAudibleFiniteAndLimited)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    juce::MidiBuffer midi;
    addNoteWithBreath(midi);
    const auto out = renderBlocks(*p, 2, 512, 20, midi);
    EXPECT_GT(rms(out[0].data() + 5120, 5120), 1e-3f);
    EXPECT_GT(rms(out[1].data() + 5120, 5120), 1e-3f);
    for (const auto& ch : out)
        for (float x : ch)
        {
            ASSERT_TRUE(std::isfinite(x));
            ASSERT_LE(std::abs(x), 1.0f);
        }
}

TEST(BlockProcessingTest, OneOutputIsTheAverageOfLeftAndRight)
{
    auto stereo = makeReadyProcessor(0, 2);
    auto mono = makeReadyProcessor(0, 1);
    ASSERT_NE(stereo, nullptr);
    ASSERT_NE(mono, nullptr);
    juce::MidiBuffer midi;
    addNoteWithBreath(midi);
    const auto s = renderBlocks(*stereo, 2, 512, 12, midi);
    const auto m = renderBlocks(*mono, 1, 512, 12, midi);
    ASSERT_GT(peak(m[0]), 1e-3f);
    for (size_t i = 0; i < m[0].size(); ++i)
        ASSERT_NEAR(m[0][i], ZorAudioProcessor::limitSample((s[0][i] + s[1][i]) * 0.5f), 1e-6f) << i;
}

TEST(BlockProcessingTest, ALongMonoBlockIsRenderedInPiecesWithItsMidi)
{
    // One 4096-sample block against two 2048-sample blocks: the same sound, and the note-off
    // in the second half is not lost.
    auto whole = makeReadyProcessor(0, 1, 4096);
    auto halves = makeReadyProcessor(0, 1, 2048);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(halves, nullptr);

    juce::AudioBuffer<float> big(1, 4096);
    big.clear();
    juce::MidiBuffer bigMidi;
    addNoteWithBreath(bigMidi);
    addMidi(bigMidi, 3000, 0x80, 60, 0);
    whole->processBlock(big, bigMidi);

    juce::AudioBuffer<float> half(1, 2048);
    std::vector<float> joined;
    for (int b = 0; b < 2; ++b)
    {
        half.clear();
        juce::MidiBuffer midi;
        if (b == 0)
            addNoteWithBreath(midi);
        else
            addMidi(midi, 3000 - 2048, 0x80, 60, 0);
        halves->processBlock(half, midi);
        joined.insert(joined.end(), half.getReadPointer(0), half.getReadPointer(0) + 2048);
    }

    EXPECT_GT(rms(big.getReadPointer(0), 4096), 1e-3f);
    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR(big.getSample(0, i), joined[(size_t) i], 1e-6f) << i;
    EXPECT_EQ(whole->engine->control.heldCount, 0);
}

TEST(BlockProcessingTest, WithoutOutputsTheBufferIsLeftAlone)
{
    auto p = makeReadyProcessor(2, 0);
    ASSERT_NE(p, nullptr);
    juce::AudioBuffer<float> buffer(2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample(ch, i, 0.001f * (float) (i + ch));
    juce::MidiBuffer midi;
    addNoteWithBreath(midi);
    p->processBlock(buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), 0.001f * (float) (i + ch));
}

TEST(BlockProcessingTest, OutputsWithoutAnInputAreClearedFirst)
{
    // One input, two outputs: the second output is cleared before the engine renders, so the
    // stale content never leaks through. Without a note the instrument is silent.
    auto p = makeReadyProcessor(1, 2);
    ASSERT_NE(p, nullptr);
    p->setHostParameterValue(200, 1.0f); // keep the effects out of the way
    juce::AudioBuffer<float> buffer(2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample(0, i, 0.0f);
        buffer.setSample(1, i, 0.9f);
    }
    juce::MidiBuffer midi;
    p->processBlock(buffer, midi);
    EXPECT_LT(peak(std::vector<float>(buffer.getReadPointer(1), buffer.getReadPointer(1) + 512)), 1e-6f);
}

TEST(BlockProcessingTest, GlobalBypassForcesTheEffectWithoutTouchingItsParameter)
{
    auto forced = makeReadyProcessor(0, 2);
    auto byParameter = makeReadyProcessor(0, 2);
    auto plain = makeReadyProcessor(0, 2);
    ASSERT_NE(forced, nullptr);
    ASSERT_NE(byParameter, nullptr);
    ASSERT_NE(plain, nullptr);

    // Whatever program 0 holds: the reverb on and fully wet in all three.
    for (auto* q : { forced.get(), byParameter.get(), plain.get() })
    {
        q->setHostParameterValue(222, 0.0f);
        q->setHostParameterValue(226, 10.0f);
    }
    forced->setFxBypass(4, true);
    byParameter->setHostParameterValue(222, 1.0f);

    juce::MidiBuffer midi;
    addNoteWithBreath(midi);
    const auto a = renderBlocks(*forced, 2, 512, 16, midi);
    const auto b = renderBlocks(*byParameter, 2, 512, 16, midi);
    const auto c = renderBlocks(*plain, 2, 512, 16, midi);

    for (size_t i = 0; i < a[0].size(); ++i)
    {
        ASSERT_NEAR(a[0][i], b[0][i], 1e-6f) << i;
        ASSERT_NEAR(a[1][i], b[1][i], 1e-6f) << i;
    }
    float difference = 0.0f;
    for (size_t i = 0; i < a[0].size(); ++i)
        difference = std::max(difference, std::abs(a[0][i] - c[0][i]));
    EXPECT_GT(difference, 1e-3f);

    // The stored Bypass value (what programs save) never changed.
    EXPECT_EQ(forced->getHostParameterValue(222), 0.0f);
    EXPECT_EQ(forced->effects[4]->getParameterValue(0u), 0.0f);
    EXPECT_TRUE(forced->effects[4]->isBypassForced());

    forced->setFxBypass(4, false);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer none;
    forced->processBlock(buffer, none);
    EXPECT_FALSE(forced->effects[4]->isBypassForced());
}

TEST(BlockProcessingTest, MidiProgramChangeAppliesTheSnapshotAtOnceAndFinishesOnTheMessageThread)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    p->publishProgramSnapshot(makeSnapshot(*p));
    p->midiProgramChangeFilter.store(false);
    RecordingListener listener;
    p->addListener(&listener);

    // An automation value that arrives just before the program change belongs to the old
    // program and must not end up in the new one.
    std::thread([&] { p->setHostParameterValue(3, 9.0f); }).join();
    listener.calls.clear();

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    addMidi(midi, 0, 0x90, 64, 100);
    addMidi(midi, 100, 0xcf, 1); // channel 16
    p->processBlock(buffer, midi);

    // The sound changed in this block.
    EXPECT_FLOAT_EQ(p->engine->program.values[3], 2.5f);
    EXPECT_FLOAT_EQ(p->effects[0]->getParameterValue(1u), 7.0f);
    EXPECT_FLOAT_EQ(p->effects[2]->getParameterValue(1u), 1.0f);
    EXPECT_EQ(p->engine->control.currentNote, 64);
    // Nothing but the block hand-off was called on the audio thread.
    EXPECT_TRUE(listener.calls.isEmpty());
    EXPECT_EQ(listener.blocks, 1);

    p->handleDeferredWork();
    const int at = listener.calls.indexOf("currentProgramChanged 1");
    ASSERT_GE(at, 0);
    ASSERT_GE(listener.calls.size(), at + 3);
    EXPECT_EQ(listener.calls[at + 1], "currentProgramDataChanged");
    EXPECT_EQ(listener.calls[at + 2], "editedStateChanged false");
    EXPECT_EQ(listener.last(), "editedStateChanged false");
    EXPECT_EQ(p->getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ(p->getHostParameterValue(3), 2.5f);
    EXPECT_NEAR(p->getHostParameterValue(211), 1.0f, 1e-6f);
    EXPECT_FALSE(p->updateEditedState());
    p->removeListener(&listener);
}

TEST(BlockProcessingTest, ProgramChangeFilterBrowsingAndRangeAreRespected)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    p->publishProgramSnapshot(makeSnapshot(*p));
    const float original = p->engine->program.values[3];
    juce::AudioBuffer<float> buffer(2, 256);

    // Filter on: the program change is ignored, the note in the same block is not.
    p->midiProgramChangeFilter.store(true);
    {
        juce::MidiBuffer midi;
        addMidi(midi, 0, 0xc0, 1);
        addMidi(midi, 10, 0x90, 67, 100);
        p->processBlock(buffer, midi);
    }
    EXPECT_FLOAT_EQ(p->engine->program.values[3], original);
    EXPECT_EQ(p->engine->control.currentNote, 67);

    // A browser's backup blocks program selection.
    p->midiProgramChangeFilter.store(false);
    p->browsingBackupActive.store(true);
    {
        juce::MidiBuffer midi;
        addMidi(midi, 0, 0xc0, 1);
        p->processBlock(buffer, midi);
    }
    EXPECT_FLOAT_EQ(p->engine->program.values[3], original);
    p->browsingBackupActive.store(false);

    // A program the bank does not have changes nothing.
    {
        juce::MidiBuffer midi;
        addMidi(midi, 0, 0xc0, 9);
        p->processBlock(buffer, midi);
    }
    EXPECT_FLOAT_EQ(p->engine->program.values[3], original);

    // The newest of several changes wins.
    {
        juce::MidiBuffer midi;
        addMidi(midi, 0, 0xc0, 0);
        addMidi(midi, 5, 0xc3, 1);
        p->processBlock(buffer, midi);
    }
    EXPECT_FLOAT_EQ(p->engine->program.values[3], 2.5f);
    {
        juce::MidiBuffer midi;
        addMidi(midi, 0, 0xc0, 1);
        addMidi(midi, 5, 0xc0, 0);
        p->processBlock(buffer, midi);
    }
    EXPECT_FLOAT_EQ(p->engine->program.values[3], original);
    p->handleDeferredWork();
    EXPECT_EQ(p->getCurrentProgram(), 0);
}

TEST(BlockProcessingTest, ProgramSelectionFromAHostThreadIsCompleteWhenItReturns)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    p->publishProgramSnapshot(makeSnapshot(*p));
    std::atomic<bool> done { false };
    float valueOnReturn = 0.0f;
    int programOnReturn = -1;
    std::thread host([&] {
        p->setCurrentProgram(1);
        valueOnReturn = p->engine->program.values[3];
        programOnReturn = p->getCurrentProgram();
        done = true;
    });
    while (!done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    host.join();
    EXPECT_FLOAT_EQ(valueOnReturn, 2.5f);
    EXPECT_EQ(programOnReturn, 1);
    EXPECT_FLOAT_EQ(p->getHostParameterValue(3), 2.5f);
}

// A host's thread the message thread waits for (here: joins) cannot have it; the
// selection takes the real-time path instead of waiting for ever.
TEST(BlockProcessingTest, ProgramSelectionFromAHostThreadTheMessageThreadWaitsForTakesTheRealTimePath)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    p->publishProgramSnapshot(makeSnapshot(*p));
    // The message thread has run its loop before: it is held, not missing.
    MessageThreadAccess::messageThreadIsAlive();
    std::thread host([&] { p->setCurrentProgram(1); });
    host.join();
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    p->processBlock(buffer, midi);
    EXPECT_FLOAT_EQ(p->engine->program.values[3], 2.5f);
    p->handleDeferredWork();
    EXPECT_EQ(p->getCurrentProgram(), 1);
}

TEST(BlockProcessingTest, HostAutomationOnTheAudioThreadIsForwardedAtTheBlock)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    std::thread audio([&] {
        p->setHostParameterValue(3, 4.0f);
        p->setHostParameterValue(212, 6.0f);
        p->processBlock(buffer, midi);
    });
    audio.join();
    EXPECT_FLOAT_EQ(p->engine->program.values[3], 4.0f);
    EXPECT_FLOAT_EQ(p->effects[2]->getParameterValue(2u), 6.0f);
}

TEST(BlockProcessingTest, BlocksAreHandedToListenersOnlyWhenTheLockIsFree)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    RecordingListener listener;
    p->addListener(&listener);
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    p->processBlock(buffer, midi);
    EXPECT_EQ(listener.blocks, 1);

    std::atomic<bool> held { false }, release { false };
    std::thread holder([&] {
        const juce::ScopedLock sl(p->listenerLock);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    p->processBlock(buffer, midi);
    EXPECT_EQ(listener.blocks, 1);
    release = true;
    holder.join();

    p->processBlock(buffer, midi);
    EXPECT_EQ(listener.blocks, 2);
    p->removeListener(&listener);
}

TEST(LoadingGateTest, WhileTheTablesLoadTheOutputIsSilentAndAProgramChangeWaitsForThem)
{
    initialiseEnvironment();
    ZorAudioProcessor p;
    // The loading is held open until the test lets it end, so the first block always meets it.
    zor::test::HeldWaveTableLoading loading(p);
    ASSERT_TRUE(p.isLoadingWaveTables());
    prepareWithSnapshot(p, 2);
    p.midiProgramChangeFilter.store(false);
    const float original = p.engine->program.values[3];

    juce::AudioBuffer<float> buffer(2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample(ch, i, 0.5f);
    juce::MidiBuffer midi;
    addMidi(midi, 0, 0xc0, 1);
    p.processBlock(buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), 0.0f);

    // Not applied while the tables load ...
    EXPECT_FLOAT_EQ(p.engine->program.values[3], original);
    EXPECT_EQ(p.getCurrentProgram(), 0);

    // ... and not lost: the first block with the tables ready plays it.
    loading.finish();
    ASSERT_TRUE(waitForWaveTables(p));
    juce::MidiBuffer none;
    p.processBlock(buffer, none);
    EXPECT_NE(p.engine->program.values[3], original);
    p.handleDeferredWork();
    EXPECT_EQ(p.getCurrentProgram(), 1);
}

// A player already blowing when the tables arrive hears the note: the breath and the note that
// came while they loaded are played on the first ready block, with no MIDI of its own.
TEST(LoadingGateTest, ANoteHeldWhileTheTablesLoadSoundsWhenTheyAreReady)
{
    initialiseEnvironment();
    ZorAudioProcessor p;
    zor::test::HeldWaveTableLoading loading(p);
    ASSERT_TRUE(p.isLoadingWaveTables());
    prepareWithSnapshot(p, 0);

    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    addNoteWithBreath(midi);
    p.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 0, 256), 0.0f);

    loading.finish();
    ASSERT_TRUE(waitForWaveTables(p));
    float level = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        juce::MidiBuffer none;
        p.processBlock(buffer, none);
        level = std::max(level, buffer.getRMSLevel(0, 0, 256));
    }
    EXPECT_GT(level, 1e-3f) << "the note held while loading sounds";
}

TEST(ProgramRequestTest, WithoutAudioTheMessageThreadSelectsARequestedProgram)
{
    initialiseEnvironment();
    ZorAudioProcessor p;
    p.publishProgramSnapshot(makeSnapshot(p));
    RecordingListener listener;
    p.addListener(&listener);
    std::thread host([&] { p.requestProgramChange(1); });
    host.join();
    p.handleDeferredWork();
    EXPECT_EQ(p.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ(p.engine->program.values[3], 2.5f);
    EXPECT_FLOAT_EQ(p.effects[2]->getParameterValue(1u), 1.0f);
    ASSERT_GE(listener.calls.size(), 3);
    EXPECT_EQ(listener.calls[listener.calls.size() - 3], "currentProgramChanged 1");
    p.removeListener(&listener);
}

namespace
{
// An oscillator that plays only the audio input through its second waveform slot.
std::unique_ptr<ZorAudioProcessor> makeInputPlayer(int numInputs, int externalInputWave)
{
    auto p = makeReadyProcessor(numInputs, 2);
    if (p == nullptr)
        return nullptr;
    for (int level : { 3, 5, 12, 13, 14, 21, 22, 23, 30, 31, 32 })
        p->setHostParameterValue(level, 0.0f);
    p->setHostParameterValue(4, 10.0f);                     // OSC 1 second waveform level
    p->setHostParameterValue(7, 1.0f);                      // OSC 1 to output 1
    p->setHostParameterValue(130, (float) externalInputWave); // 0 L+R, 1 L, 2 R
    return p;
}

// Feeds `input` (a 440 Hz sine on the given channels) while a note with breath is held and
// returns the output's RMS over the last blocks.
float levelWithInput(ZorAudioProcessor& p, int numChannels, std::initializer_list<int> sineChannels)
{
    juce::AudioBuffer<float> buffer(numChannels, 512);
    double sum = 0.0;
    int counted = 0;
    for (int b = 0; b < 24; ++b)
    {
        buffer.clear();
        for (int ch : sineChannels)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(ch, i, 0.5f * (float) std::sin(2.0 * M_PI * 440.0 * (b * 512 + i) / 44100.0));
        juce::MidiBuffer midi;
        if (b == 0)
            addNoteWithBreath(midi);
        p.processBlock(buffer, midi);
        if (b >= 12)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i, ++counted)
                    sum += (double) buffer.getSample(ch, i) * buffer.getSample(ch, i);
    }
    return (float) std::sqrt(sum / std::max(1, counted));
}
} // namespace

TEST(InputPairTest, TheEnginesExternalInputReadsTheRightChannels)
{
    // What the program plays by itself without any input: the reference for "hears nothing".
    auto quietPlayer = makeInputPlayer(2, 0);
    ASSERT_NE(quietPlayer, nullptr);
    const float quiet = levelWithInput(*quietPlayer, 2, {});

    // Two inputs: left is channel 0, right channel 1.
    auto left = makeInputPlayer(2, 1);
    auto right = makeInputPlayer(2, 2);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_GT(levelWithInput(*left, 2, { 0 }), 5.0f * quiet + 1e-3f);
    EXPECT_LT(levelWithInput(*right, 2, { 0 }), 1.2f * quiet + 1e-6f);

    // One input: both sides are channel 0.
    auto mono = makeInputPlayer(1, 2);
    ASSERT_NE(mono, nullptr);
    EXPECT_GT(levelWithInput(*mono, 2, { 0 }), 5.0f * quiet + 1e-3f);

    // No input: the engine hears the cleared outputs, whatever the buffer held.
    auto none = makeInputPlayer(0, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_LT(levelWithInput(*none, 2, { 0, 1 }), 1.2f * quiet + 1e-6f);
}
