// The ring under real threads: a parameter thread writing while the audio thread
// processes, and two writers that (against the rules) overlap.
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
