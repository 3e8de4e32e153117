// Every thread at once: an audio thread rendering with notes and program changes, a host
// thread automating, and the message thread moving knobs, changing the listener list,
// publishing new program snapshots and toggling the global bypass.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace processor_test;

namespace
{
std::unique_ptr<ZorAudioProcessor::ProgramSnapshot> snapshotWithVariation(ZorAudioProcessor& p, int variation)
{
    auto snap = std::make_unique<ZorAudioProcessor::ProgramSnapshot>();
    for (int program = 0; program < 4; ++program)
    {
        ZorAudioProcessor::ProgramValues v;
        for (int i = 0; i < 200; ++i)
            v.engine[(size_t) i] = p.getHostParameter(i)->convertFrom0to1(
                static_cast<juce::AudioProcessorParameter*>(p.getHostParameter(i))->getDefaultValue());
        for (int i = 0; i < 27; ++i)
            v.effects[(size_t) i] = p.getHostParameter(200 + i)->convertFrom0to1(
                static_cast<juce::AudioProcessorParameter*>(p.getHostParameter(200 + i))->getDefaultValue());
        v.engine[3] = (float) ((program + variation) % 10);
        v.effects[11] = 0.1f + 0.2f * (float) program; // Delay 1 Time
        v.effects[23] = (float) program;              // Reverb Size
        snap->programs.push_back(v);
    }
    return snap;
}
} // namespace

TEST(ConcurrencyTest, AllThreadsTogetherStayConsistent)
{
    auto p = makeReadyProcessor(0, 2, 64);
    ASSERT_NE(p, nullptr);
    p->programBank.reset(); // program changes come from the snapshots below
    p->publishProgramSnapshot(snapshotWithVariation(*p, 0));
    p->midiProgramChangeFilter.store(false);

    std::atomic<bool> stop { false };
    std::atomic<int> badSamples { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        int n = 0;
        while (!stop.load())
        {
            juce::MidiBuffer midi;
            if (n % 16 == 0)
            {
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 100), 0);
                midi.addEvent(juce::MidiMessage::noteOn(1, 48 + n % 24, (juce::uint8) 100), 3);
            }
            if (n % 23 == 0)
                midi.addEvent(juce::MidiMessage::programChange(1, n % 5), 10);
            if (n % 16 == 8)
                midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (n - 8) % 24), 20);
            p->processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                {
                    const float x = buffer.getSample(ch, i);
                    if (!std::isfinite(x) || std::abs(x) > 1.0f)
                        badSamples.fetch_add(1);
                }
            ++n;
            blocks.store(n);
        }
    });

    std::thread host([&] {
        int n = 0;
        while (!stop.load())
        {
            const int index = 200 + n % 27;
            auto* param = p->getHostParameter(index);
            param->setValueNotifyingHost((float) ((n * 37) % 101) / 100.0f);
            p->getHostParameter(n % 200)->setValueNotifyingHost((float) ((n * 53) % 101) / 100.0f);
            ++n;
            std::this_thread::yield();
        }
    });

    RecordingListener listeners[4];
    // At least 400 ms and 100 blocks together: a loaded machine gives the audio thread fewer
    // blocks in that time, so the threads then run on (a minute at most) until it has had them.
    const auto start = std::chrono::steady_clock::now();
    const auto enough = [&] {
        const auto running = std::chrono::steady_clock::now() - start;
        return running > std::chrono::seconds(60)
               || (running >= std::chrono::milliseconds(400) && blocks.load() > 100);
    };
    int round = 0;
    while (!enough())
    {
        p->setHostParameterValue(201 + round % 5, (float) (round % 10));
        p->setHostParameterValue(5, (float) (round % 10));
        p->addListener(&listeners[round % 4]);
        p->removeListener(&listeners[(round + 2) % 4]);
        if (round % 10 == 0)
            p->publishProgramSnapshot(snapshotWithVariation(*p, round));
        p->setFxBypass(round % 5, round % 3 == 0);
        p->handleDeferredWork();
        ++round;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop.store(true);
    audio.join();
    host.join();

    EXPECT_GT(blocks.load(), 100);
    EXPECT_EQ(badSamples.load(), 0);

    // Quiet again: a block and the message thread's share settle every pending change, and
    // then every effect holds exactly the value of its host parameter.
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer none;
    for (int i = 0; i < 2; ++i)
    {
        p->processBlock(buffer, none);
        p->handleDeferredWork();
    }
    int index = 200;
    for (auto* fx : p->effects)
        for (unsigned k = 0; k < fx->getNumberOfParameters(); ++k, ++index)
            EXPECT_NEAR(fx->getParameterValue(k), p->getHostParameterValue(index), 1e-4f) << index;

    for (auto& l : listeners)
        p->removeListener(&l);
}

TEST(ConcurrencyTest, DestroyingWhileTheTablesLoadIsSafe)
{
    for (int i = 0; i < 2; ++i)
    {
        ZorAudioProcessor p;
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer none;
        p.processBlock(buffer, none);
    }
    ZorAudioProcessor p;
    ASSERT_TRUE(waitForWaveTables(p));
    EXPECT_FALSE(p.isLoadingWaveTables());
}
