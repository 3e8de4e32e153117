/*
 * Drives the wrapper as a host would while its instrument is still being created, is ready, or
 * could not be created. Creation is held back until the test delivers it, so host calls can be
 * placed before, during or after it. What reaches the instrument is read from the shared log,
 * whose entries also show the order of the calls. Without an instrument the wrapper keeps the
 * host's values and answers from its own; on delivery it passes them on.
 */
#include "WrapperFixture.h"

#include <thread>

using namespace wrappertest;
using LoadState = ZOR3_WrapperAudioProcessor::LoadState;

namespace
{
// The input is a constant 0.5, which is neither the silence nor the 0.25 expected afterwards, so
// either result proves that the block was written and not just left as it was.
juce::AudioBuffer<float> noisyBuffer()
{
    juce::AudioBuffer<float> buffer(2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample(ch, i, 0.5f);
    return buffer;
}
} // namespace

TEST_F(WrapperTest, AsksTheFormatForTheInstrumentsMusicDevice)
{
    makeReady();
    EXPECT_EQ(format->requestedIdentifier, "AudioUnit:Synths/aumu,Zor3,Mox9");
    // The host has prepared nothing yet, so creation is asked for with 44100 Hz and blocks of 512.
    EXPECT_EQ(log->initialRate, 44100.0);
    EXPECT_EQ(log->initialBlock, 512);
    EXPECT_EQ(wrapper->getName(), "ZOR3 (Wrapped)");
    EXPECT_TRUE(wrapper->acceptsMidi());
    EXPECT_FALSE(wrapper->producesMidi());
    EXPECT_EQ(wrapper->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(wrapper->hasEditor());
}

// Every processor operation in each of the three load states.
class WrapperLoadStateTest : public WrapperTest, public ::testing::WithParamInterface<LoadState>
{
protected:
    void SetUp() override
    {
        switch (GetParam())
        {
            case ZOR3_WrapperAudioProcessor::loading: makeLoading(); break;
            case ZOR3_WrapperAudioProcessor::ready: makeReady(); break;
            case ZOR3_WrapperAudioProcessor::failed: makeFailed(); break;
        }
    }
    bool ready() const { return GetParam() == ZOR3_WrapperAudioProcessor::ready; }
};

TEST_P(WrapperLoadStateTest, ProcessorOperations)
{
    ASSERT_EQ(wrapper->getLoadState(), GetParam());
    // Getting ready already logs calls of its own (a preparation and a program), so only the
    // entries after this point count as answers to the operations below.
    const auto callsBefore = log->snapshot().size();
    auto newCalls = [&] {
        auto calls = log->snapshot();
        return std::vector<std::string>(calls.begin() + (long) callsBefore, calls.end());
    };

    // prepareToPlay: stored always, forwarded only when ready.
    wrapper->prepareToPlay(48000.0, 256);
    EXPECT_EQ(newCalls(), ready() ? std::vector<std::string> { "prepare 48000 256" } : std::vector<std::string> {});

    // processBlock: silence and no MIDI unless ready, even with audio at the input.
    auto buffer = noisyBuffer();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    wrapper->processBlock(buffer, midi);
    const float expected = ready() ? 0.25f : 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), expected);
    EXPECT_EQ(midi.getNumEvents(), ready() ? 1 : 0);
    if (ready())
        EXPECT_EQ(instrument().midiEventsSeen, 1);

    // Programs.
    EXPECT_EQ(wrapper->getNumPrograms(), 128);
    // The program is kept by the wrapper itself, so it reads back as 5 in all three states, while
    // the names below fall back to a numbered text when there is no instrument to ask.
    wrapper->setCurrentProgram(5);
    EXPECT_EQ(wrapper->getCurrentProgram(), 5);
    EXPECT_EQ(wrapper->getProgramName(12), ready() ? juce::String("Scripted 12") : juce::String("Program 12"));
    EXPECT_EQ(wrapper->getProgramName(0), ready() ? juce::String("Scripted 0") : juce::String("Program 0"));
    wrapper->changeProgramName(3, "Warm");
    wrapper->releaseResources();

    // Processing a block and asking for names leave no entry. Without an instrument the rename and
    // the release reach nobody.
    const std::vector<std::string> readyCalls { "prepare 48000 256", "program 5", "rename 3 Warm", "release" };
    EXPECT_EQ(newCalls(), ready() ? readyCalls : std::vector<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(States, WrapperLoadStateTest,
                         ::testing::Values(ZOR3_WrapperAudioProcessor::loading, ZOR3_WrapperAudioProcessor::ready,
                                           ZOR3_WrapperAudioProcessor::failed),
                         [](const auto& info) {
                             // GoogleTest builds the test names from these texts, so they must be
                             // distinct and free of punctuation.
                             switch (info.param)
                             {
                                 case ZOR3_WrapperAudioProcessor::loading: return std::string("Loading");
                                 case ZOR3_WrapperAudioProcessor::ready: return std::string("Ready");
                                 default: return std::string("Failed");
                             }
                         });

TEST_F(WrapperTest, WhatTheHostGaveWhileLoadingIsAppliedOnCreationInOrder)
{
    makeLoading();
    wrapper->prepareToPlay(48000.0, 256);
    wrapper->setCurrentProgram(5);
    const char state[] = { 1, 2, 3 };
    wrapper->setStateInformation(state, 3); // not a wrapper chunk: the instrument's own
    wrapper->getWrapperParameter(3)->setValueNotifyingHost(0.25f);
    EXPECT_EQ(wrapper->getCurrentProgram(), 5);
    EXPECT_EQ(wrapper->getPendingState().getSize(), 3u);

    deliver();
    // The single parameter comes last, so the state, which may cover every value, cannot overwrite
    // what the host set after it. The value goes over as the host's 0..1 number.
    const std::vector<std::string> expected { "prepare 48000 256", "program 5", "state 3", "param 3 0.25" };
    EXPECT_EQ(log->snapshot(), expected);
    EXPECT_EQ(instrument().state, juce::MemoryBlock(state, 3));
    // Once handed over, the held block is let go.
    EXPECT_EQ(wrapper->getPendingState().getSize(), 0u);
    EXPECT_EQ(wrapper->getCurrentProgram(), 5);

    // The values the instrument reported for those writes are echoes: after creation
    // the host hears nothing back.
    pumpFor(50);
    EXPECT_TRUE(host.edits.empty());
    EXPECT_FLOAT_EQ(wrapper->getWrapperParameter(3)->getValue(), 0.25f);
}

TEST_F(WrapperTest, WithoutAnyHostPreparationTheInstrumentIsPreparedWithTheDefaults)
{
    makeReady();
    EXPECT_EQ(log->snapshot(), (std::vector<std::string> { "prepare 44100 512", "program 0" }));
}

TEST_F(WrapperTest, FailedCreationStaysFailedAndKeepsTheHostsState)
{
    // The state and the preparation come after the failure. The state must still be held, and the
    // time pumped below must not bring an instrument to life.
    makeFailed();
    const char state[] = { 9, 8, 7, 6 };
    wrapper->setStateInformation(state, 4);
    wrapper->prepareToPlay(48000.0, 128);
    pumpFor(50);
    EXPECT_EQ(wrapper->getLoadState(), ZOR3_WrapperAudioProcessor::failed);
    EXPECT_FALSE(log->created);
    EXPECT_EQ(wrapper->getPendingState(), juce::MemoryBlock(state, 4));
    EXPECT_EQ(wrapper->getNumWrapperParameters(), 227);
}

TEST_F(WrapperTest, DestroyingTheWrapperDuringCreationDropsTheLateInstance)
{
    makeLoading();
    // Taken before the wrapper goes, so that the test can still complete the creation afterwards.
    auto pending = format->getHeldCreation();
    wrapper->removeListener(&host);
    wrapper.reset();

    // The instance arrives after the wrapper has gone: it is deleted, nothing else runs.
    pending->deliver();
    EXPECT_TRUE(log->created);
    EXPECT_TRUE(log->deleted);
    EXPECT_TRUE(log->snapshot().empty());
}


TEST_F(WrapperTest, HostCallsOnAnotherThreadDuringCreationAreNotLost)
{
    // A host thread keeps changing the program and the preparation while the message
    // thread sets the instrument up: whatever the interleaving, the instrument ends on
    // the host's last program and last preparation.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        // A fresh log for each round, or the last preparation of an earlier round could stand in
        // for a missing one.
        log = std::make_shared<Log>();
        makeLoading();
        std::atomic<int> progress { 0 };
        std::atomic<bool> done { false };
        std::thread hostThread([&] {
            for (int k = 0; k < 400; ++k)
            {
                wrapper->setCurrentProgram(k % 128);
                // The rate differs in each step, so the log shows exactly which preparation came
                // last.
                wrapper->prepareToPlay(40000.0 + k, 64 + k % 64);
                progress.store(k);
            }
            done.store(true);
        });
        // Moves the delivery along the host's loop from round to round: round 0 delivers at once,
        // round 19 waits until step 190 of 400 has been reached.
        while (progress.load() < round * 10)
            std::this_thread::yield();
        format->deliver();
        // Once ready, preparations are handed to the message thread: keep it running.
        ASSERT_TRUE(pumpUntil([&] { return done.load(); }, 20000));
        hostThread.join();

        ASSERT_EQ(wrapper->getLoadState(), ZOR3_WrapperAudioProcessor::ready);
        // The last step is k = 399: program 399 % 128 = 15, rate 40000 + 399 = 40399 and block 64
        // + 399 % 64 = 79.
        EXPECT_EQ(instrument().program, 399 % 128);
        const auto calls = log->snapshot();
        std::string lastPrepare;
        // How many preparations were logged depends on the interleaving, so only the last one is
        // compared.
        for (const auto& call : calls)
            if (call.rfind("prepare", 0) == 0)
                lastPrepare = call;
        EXPECT_EQ(lastPrepare, "prepare 40399 79");
        wrapper->removeListener(&host);
        wrapper.reset();
    }
}
