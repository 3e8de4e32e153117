// The rings under real threads: a parameter thread writing while the audio thread
// processes, both writers (message and audio thread) at once, and two threads that
// (against the rules) overlap on one writer's ring.
#include "FxTestSupport.h"
#include "ProbeEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using fxtest::Stereo;

namespace
{
struct AudioThread
{
    ProbeEffect& fx;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::atomic<int> backwards { 0 };
    std::atomic<long> blocks { 0 };
    std::thread thread;

    explicit AudioThread(ProbeEffect& effect) : fx(effect)
    {
        thread = std::thread([this] {
            Stereo s(128);
            float last = -1000.0f;
            while (!stop.load())
            {
                fx.processInPlace(s.left.data(), s.right.data(), 128);
                for (size_t i = 0; i < s.size(); ++i)
                {
                    if (s.right[i] != 1.0f)
                        torn.fetch_add(1);
                    if (s.left[i] < last)
                        backwards.fetch_add(1);
                    last = s.left[i];
                }
                blocks.fetch_add(1);
            }
        });
    }
    void finish()
    {
        stop.store(true);
        thread.join();
    }
};
} // namespace

TEST(FxRingThreads, ChangesArriveWholeAndInOrderWhileTheAudioThreadRuns)
{
    ProbeEffect fx;
    fx.setSampleRate(44100.0);
    fx.setParameterValue(1, -10.0f);
    AudioThread audio(fx);

    // Levels rise monotonically; groups of three entries must never be seen half done.
    for (int i = 0; i < 200000; ++i)
    {
        fx.setParameterValue(1, -10.0f + 20.0f * static_cast<float>(i) / 200000.0f);
        fx.setParameterValue(2, static_cast<float>(i));
        if (i % 1000 == 0)
            fx.setForcedBypass(i % 2000 == 0);
    }
    while (audio.blocks.load() < 10)
        std::this_thread::yield();
    audio.finish();

    EXPECT_EQ(0, audio.torn.load());
    EXPECT_EQ(0, audio.backwards.load());

    // Nothing is stuck: the next change arrives in the next block.
    Stereo s(64);
    fxtest::run(fx, s);
    fx.setParameterValue(1, 9.5f);
    fxtest::run(fx, s);
    EXPECT_EQ(9.5f, s.left[0]);
    EXPECT_EQ(0u, fx.getNumPendingChanges());
}

TEST(FxRingThreads, OverlappingWritersLoseEntriesButNeverCorruptTheRing)
{
    ProbeEffect fx;
    fx.setSampleRate(44100.0);
    AudioThread audio(fx);

    auto writer = [&fx](int seed) {
        for (int i = 0; i < 100000; ++i)
            fx.setParameterValue(2, static_cast<float>(seed + 2 * i));
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    audio.finish();

    EXPECT_EQ(0, audio.torn.load());
    Stereo s(64);
    fxtest::run(fx, s);
    EXPECT_EQ(0u, fx.getNumPendingChanges());
    // Whatever was dropped, the sound ends on the value the controls show.
    EXPECT_EQ(fx.getParameterValue(2), fx.group[0]);
    fx.setParameterValue(2, 5.0f);
    fxtest::run(fx, s);
    EXPECT_EQ(5.0f, fx.group[0]);
    EXPECT_EQ(1.0f, s.right[63]);
}

namespace
{
// An audio thread that also writes: before every block it sets Group through its own
// ring (as the processor forwards host automation), and once writeLevel is set also
// Level.
struct WritingAudioThread
{
    ProbeEffect& fx;
    std::atomic<bool> stop { false };
    std::atomic<bool> writeLevel { false };
    std::atomic<int> torn { 0 };
    std::atomic<int> groupBackwards { 0 };
    std::atomic<int> levelBackwards { 0 };
    std::atomic<long> blocks { 0 };
    std::thread thread;

    explicit WritingAudioThread(ProbeEffect& effect) : fx(effect)
    {
        thread = std::thread([this] {
            Stereo s(128);
            float lastLevel = -1000.0f, lastGroup = -1.0f;
            for (int n = 1; !stop.load(); ++n)
            {
                fx.setParameterValue(2, static_cast<float>(n), static_cast<unsigned>(n % 128),
                                     Q7fxCore::Writer::audioThread);
                if (writeLevel.load())
                    fx.setParameterValue(1, (n % 2 == 0) ? 8.0f : -8.0f, 0, Q7fxCore::Writer::audioThread);
                fx.processInPlace(s.left.data(), s.right.data(), 128);
                // Read after the block: had the block seen any of the message
                // thread's later writes, this would already read true.
                const bool oneWriterEach = !writeLevel.load();
                for (size_t i = 0; i < s.size(); ++i)
                {
                    if (s.right[i] != 1.0f)
                        torn.fetch_add(1);
                    if (oneWriterEach && s.left[i] < lastLevel)
                        levelBackwards.fetch_add(1);
                    lastLevel = s.left[i];
                }
                if (oneWriterEach && fx.group[0] < lastGroup)
                    groupBackwards.fetch_add(1);
                lastGroup = fx.group[0];
                blocks.fetch_add(1);
            }
        });
    }
    void finish()
    {
        stop.store(true);
        thread.join();
    }
};
} // namespace

TEST(FxRingThreads, BothWritersAtOnceKeepTheirOrderAndTheSoundEndsOnTheStoredValues)
{
    ProbeEffect fx;
    fx.setSampleRate(44100.0);
    fx.setParameterValue(1, -10.0f);
    WritingAudioThread audio(fx);

    // The message thread raises Level while the audio thread raises Group: each
    // writer's changes arrive whole and in order, neither holds up the other.
    for (int i = 0; i < 100000; ++i)
        fx.setParameterValue(1, -10.0f + 20.0f * static_cast<float>(i) / 100000.0f);
    while (audio.blocks.load() < 20)
        std::this_thread::yield();

    // Then both write Level (and Group) at once.
    audio.writeLevel.store(true);
    for (int i = 0; i < 100000; ++i)
    {
        fx.setParameterValue(1, static_cast<float>(i % 7) - 3.0f);
        if (i % 16 == 0)
            fx.setParameterValue(2, 1.0e6f - static_cast<float>(i), 0);
    }
    const long seen = audio.blocks.load();
    while (audio.blocks.load() < seen + 20)
        std::this_thread::yield();
    audio.finish();

    EXPECT_EQ(0, audio.torn.load());
    EXPECT_EQ(0, audio.levelBackwards.load());
    EXPECT_EQ(0, audio.groupBackwards.load());
    EXPECT_GT(audio.blocks.load(), 40);

    // Whichever writer stored last, one more block plays exactly the stored values.
    Stereo s(64);
    fxtest::run(fx, s);
    EXPECT_EQ(0u, fx.getNumPendingChanges());
    EXPECT_EQ(fx.getParameterValue(1), s.left[63]);
    EXPECT_EQ(fx.getParameterValue(2), fx.group[0]);
    EXPECT_EQ(1.0f, s.right[63]);

    // Both rings take changes again at once.
    fx.setParameterValue(1, 2.5f, 0, Q7fxCore::Writer::audioThread);
    fx.setParameterValue(2, 42.0f, 0, Q7fxCore::Writer::messageThread);
    fxtest::run(fx, s);
    EXPECT_EQ(2.5f, s.left[0]);
    EXPECT_EQ(42.0f, fx.group[0]);
}
