// Every thread at once: an audio thread rendering with notes and program changes, a host
// thread automating, and the message thread moving knobs, changing the listener list,
// publishing new program snapshots and toggling the global bypass.

#include "ProcessorTestSupport.h"

#include "engine/fx/EffectChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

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

// Renders the same two channels through `fx` and returns the first sample at which the
// two effects differ in any bit (-1 when they never do).
int firstDifference(Q7fxCore& fx, Q7fxCore& reference)
{
    constexpr int length = 8192, block = 256;
    std::vector<float> left(length), right(length), referenceLeft(length), referenceRight(length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = (i == 0 ? 1.0f : 0.0f) + 0.5f * (float) std::sin(0.03 * i);
        right[(size_t) i] = 0.5f * (float) std::cos(0.011 * i);
    }
    referenceLeft = left;
    referenceRight = right;
    for (int at = 0; at < length; at += block)
    {
        fx.processInPlace(left.data() + at, right.data() + at, block);
        reference.processInPlace(referenceLeft.data() + at, referenceRight.data() + at, block);
    }
    for (int i = 0; i < length; ++i)
        if (std::memcmp(&left[(size_t) i], &referenceLeft[(size_t) i], sizeof(float)) != 0
            || std::memcmp(&right[(size_t) i], &referenceRight[(size_t) i], sizeof(float)) != 0)
            return i;
    return -1;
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

// A host prepares on a thread of its own while the message thread forwards the host's
// parameter changes (no audio runs). Afterwards every effect whose changes depend on the rate
// sounds, bit for bit, as one prepared at the new rate with the same values and no race: no
// change derived at the old rate outlives the prepare.
TEST(ConcurrencyTest, APrepareWhileTheMessageThreadForwardsLeavesTheEffectsAtTheNewRate)
{
    auto p = makeReadyProcessor(0, 2);
    ASSERT_NE(p, nullptr);
    const int phaser = p->getFxParameterBase("ZOR Phaser"), chorus = p->getFxParameterBase("ZOR Chorus");
    const int delay1 = p->getFxParameterBase("ZOR Delay1"), delay2 = p->getFxParameterBase("ZOR Delay2");
    ASSERT_TRUE(phaser >= 0 && chorus >= 0 && delay1 >= 0 && delay2 >= 0);
    // Every effect on and half wet, so that its output shows its state.
    for (int base : { phaser, chorus, delay1, delay2 })
        p->setHostParameterValue(base, 0.0f);
    p->setHostParameterValue(phaser + 5, 5.0f);
    p->setHostParameterValue(chorus + 3, 5.0f);
    p->setHostParameterValue(delay1 + 5, 5.0f);
    p->setHostParameterValue(delay2 + 5, 5.0f);

    // The speeds, the chorus depth range and the delays' times and filters depend on the rate.
    struct Change
    {
        int index;
        float first, step;
    };
    const Change changes[] = { { phaser + 2, 0.5f, 1.3f },   { chorus + 1, 0.3f, 1.7f },  { chorus + 2, 2.0f, 1.0f },
                               { delay1 + 1, 0.002f, 0.001f }, { delay1 + 3, 2000.0f, 1000.0f },
                               { delay1 + 4, 50.0f, 20.0f },   { delay2 + 1, 0.003f, 0.001f },
                               { delay2 + 3, 3000.0f, 1000.0f }, { delay2 + 4, 60.0f, 20.0f } };

    zor::fx::EffectChain reference;
    for (int round = 0; round < 30; ++round)
    {
        std::atomic<bool> prepared { false };
        std::thread host([&] {
            p->prepareToPlay(44100.0, 512);
            for (const auto& c : changes)
            {
                auto* parameter = p->getHostParameter(c.index);
                parameter->setValueNotifyingHost(parameter->convertTo0to1(c.first + c.step * (float) (round % 5)));
            }
            p->prepareToPlay(96000.0, 512);
            prepared.store(true);
        });
        while (!prepared.load())
            p->handleDeferredWork();
        host.join();
        p->handleDeferredWork();

        for (int fx = 0; fx < 4; ++fx)
        {
            auto& effect = *p->effects[fx];
            auto& twin = reference[fx];
            const int base = p->getFxParameterBase(juce::String(effect.getName()));
            for (unsigned k = 0; k < effect.getNumberOfParameters(); ++k)
            {
                ASSERT_EQ(effect.getParameterValue(k), p->getHostParameterValue(base + (int) k)) << base + (int) k;
                twin.setParameterValue(k, effect.getParameterValue(k));
            }
            twin.setSampleRate(96000.0);
            twin.reset();
            EXPECT_EQ(firstDifference(effect, twin), -1) << effect.getName() << ", round " << round;
        }
        // No block runs, so the test takes what the prepares queued for the engine, whose
        // rings would fill otherwise.
        p->engine->processDataEntries(UINT32_MAX);
        p->engine->processEvents(UINT32_MAX);
    }
}
