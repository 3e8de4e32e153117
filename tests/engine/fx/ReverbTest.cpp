/*
 * Tests the reverb effect on two levels: the settings it passes to its inner reverb, read back
 * through getReverbParameters, and the sound in the output samples. Values set on the effect wait
 * in a queue, so a test sets them, runs a block and then looks. Levels and bypass glide, so the
 * tests that measure a steady sound run silence first. Tests that compare two instances need both
 * to have had the same rate and the same input up to the point where they should part.
 */
#include "engine/fx/ZorReverb.h"

#include "FxTestSupport.h"

#include <gtest/gtest.h>

using fxtest::Stereo;

namespace
{
struct ReverbSettings
{
    // Filled by position in the tests: the first three follow parameters 1 to 3, and the last two
    // both come from parameter 4.
    float roomSize, width, damping, wetLevel, dryLevel;
};

// What the framework reverb was last given.
void expectFrameworkReverb(const ZorReverb& reverb, const ReverbSettings& expected)
{
    const auto& p = reverb.getReverbParameters();
    EXPECT_FLOAT_EQ(expected.roomSize, p.roomSize);
    EXPECT_FLOAT_EQ(expected.width, p.width);
    EXPECT_FLOAT_EQ(expected.damping, p.damping);
    EXPECT_FLOAT_EQ(expected.wetLevel, p.wetLevel);
    EXPECT_FLOAT_EQ(expected.dryLevel, p.dryLevel);
}
} // namespace

TEST(Reverb, WetDryLaw)
{
    struct Case
    {
        float w, wet, dry;
    };
    // The points lie on two straight lines: wet rises by 0.15 per unit up to 5 and by 0.05 above,
    // so 8 gives 0.75 + 3 x 0.05 = 0.9. Dry is the same curve read at 10 - w.
    for (const Case& c : { Case { 0, 0, 1 }, Case { 2, 0.3f, 0.9f }, Case { 5, 0.75f, 0.75f }, Case { 8, 0.9f, 0.3f }, Case { 10, 1, 0 } })
    {
        // Starting at -1, outside the range of the law, makes a level that was never written fail.
        float wet = -1, dry = -1;
        ZorReverb::levelsFor(c.w, wet, dry);
        EXPECT_NEAR(c.wet, wet, 1e-6f) << c.w;
        EXPECT_NEAR(c.dry, dry, 1e-6f) << c.w;
    }
}

TEST(Reverb, ConstructionGivesTheFrameworkReverbTheDefaults)
{
    ZorReverb reverb;
    expectFrameworkReverb(reverb, { 0.3f, 0.5f, 1.0f, 1.0f, 0.0f });
    EXPECT_FLOAT_EQ(0.0f, reverb.getReverbParameters().freezeMode);
}

TEST(Reverb, SettingsReachTheFrameworkReverbOnlyInsideProcess)
{
    ZorReverb reverb;
    reverb.setSampleRate(44100.0);
    reverb.setParameterValue(1, 8.0f);
    reverb.setParameterValue(2, 2.0f);
    reverb.setParameterValue(3, 4.0f);
    reverb.setParameterValue(4, 2.0f);
    // The caller's thread only queues: the framework reverb is untouched until the
    // audio thread drains the ring.
    expectFrameworkReverb(reverb, { 0.3f, 0.5f, 1.0f, 1.0f, 0.0f });

    Stereo s(64);
    fxtest::run(reverb, s);
    // Parameters 1 to 3 arrive divided by 10; Wet/Dry 2 becomes wet 0.3 and dry 0.9.
    expectFrameworkReverb(reverb, { 0.8f, 0.2f, 0.4f, 0.3f, 0.9f });
}

TEST(Reverb, ProcessesInSubBlocksOfAtMost256)
{
    ZorReverb reverb;
    reverb.setSampleRate(44100.0);
    struct Case
    {
        unsigned block;
        std::vector<unsigned> sizes;
    };
    const Case cases[] = {
        { 1000, { 256, 256, 256, 232 } }, { 256, { 256 } }, { 64, { 64 } }, { 513, { 256, 256, 1 } }, { 1, { 1 } },
    };
    for (const auto& c : cases)
    {
        Stereo s(c.block);
        // Called directly because fxtest::run would by default cut the signal into blocks of 256
        // itself and hide the effect's own splitting.
        reverb.processInPlace(s.left.data(), s.right.data(), c.block);
        ASSERT_EQ(c.sizes.size(), reverb.getLastSubBlockCount()) << c.block;
        for (unsigned i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(c.sizes[i], reverb.getLastSubBlockSize(i)) << c.block << " #" << i;
    }
}

TEST(Reverb, SubBlocksDoNotChangeTheSound)
{
    // One 1000-sample block and the same signal in blocks of 100 give the same output.
    ZorReverb a, b;
    a.setSampleRate(44100.0);
    b.setSampleRate(44100.0);
    Stereo x = fxtest::noise(1000);
    Stereo y = x;
    fxtest::run(a, x, 1000);
    fxtest::run(b, y, 100);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(x.left[i], y.left[i], 1e-6f) << i;
}

TEST(Reverb, FullyDryPassesTheFrameworkDryPath)
{
    // Wet/Dry 0: the framework's dry level 1, which it scales by 2; no tail at all.
    ZorReverb reverb;
    reverb.setSampleRate(44100.0);
    reverb.setParameterValue(4, 0.0f);
    // A second of silence lets the levels glide from all wet to all dry without feeding the reverb
    // anything.
    fxtest::settle(reverb, 44100);
    Stereo s = fxtest::noise(4096, 0.25f);
    const Stereo input = s;
    fxtest::run(reverb, s);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_NEAR(2.0f * input.left[i], s.left[i], 1e-5f) << i;
    Stereo tail(4096);
    fxtest::run(reverb, tail);
    // Exactly zero, although the noise has just gone through the reverb: the wet level must have
    // reached 0, not merely come near it.
    EXPECT_EQ(0.0f, fxtest::peak(tail.left));
}

TEST(Reverb, DefaultIsAllWetWithATail)
{
    ZorReverb reverb;
    reverb.setSampleRate(44100.0);
    fxtest::settle(reverb, 4096);
    Stereo s(44100);
    s.left[0] = s.right[0] = 1.0f;
    fxtest::run(reverb, s);
    EXPECT_EQ(0.0f, s.left[0]) << "no dry path at Wet/Dry 10";
    EXPECT_GT(fxtest::rms(s.left, 2000, 6000), 1e-3);
    // The last 4100 samples must be at least 20 dB below the early tail, so the reverb decays.
    EXPECT_LT(fxtest::rms(s.left, 40000, 44100), fxtest::rms(s.left, 2000, 6000) * 0.1);
}

TEST(Reverb, BypassCrossfadeAgainstTheRunningReverb)
{
    for (bool forced : { false, true })
    {
        SCOPED_TRACE(forced ? "forced" : "Bypass");
        ZorReverb on, off;
        // One block of 1024 keeps the probes counted from the sample where the bypass arrives. The
        // difference halves about every 19 samples (44100 / 2300): about 0.36 is left at 28 and
        // 0.027 at 100. Probe 300 lies in the second sub-block, so the fade must carry on across
        // the boundary.
        fxtest::expectBypassCrossfade(on, off, forced, fxtest::noise(1024, 0.5f, 7), 1024, { 0, 1, 10, 28, 100, 300 });

        // The framework reverb kept running underneath: releasing the bypass brings
        // back its tail.
        fxtest::setBypass(off, forced, false);
        Stereo silence(2048);
        fxtest::run(off, silence);
        // By sample 1024 the fade back is long over, and the input is silent, so what is measured
        // is the tail.
        EXPECT_GT(fxtest::rms(silence.left, 1024, 2048), 1e-3);
    }
}

TEST(Reverb, NewSampleRateClearsTheTailButKeepsTheSettings)
{
    ZorReverb reverb;
    reverb.setSampleRate(44100.0);
    reverb.setParameterValue(1, 8.0f);
    Stereo s = fxtest::noise(4096);
    fxtest::run(reverb, s);
    reverb.setSampleRate(48000.0);
    EXPECT_FLOAT_EQ(0.8f, reverb.getReverbParameters().roomSize);
    EXPECT_FLOAT_EQ(8.0f, reverb.getParameterValue(1));
    Stereo silence(4096);
    fxtest::run(reverb, silence);
    EXPECT_EQ(0.0f, fxtest::peak(silence.left));
    EXPECT_EQ(0.0f, fxtest::peak(silence.right));
}

TEST(Reverb, StampedChangesApplyAtTheirBoundaryAcrossSubBlocks)
{
    // Positions count from the start of the block, not of each 256-sample sub-block:
    // a Bypass stamped 300 takes hold at sample 256, like in every other effect.
    ZorReverb on, off;
    on.setSampleRate(44100.0);
    off.setSampleRate(44100.0);
    Stereo w1 = fxtest::noise(4096), w2 = w1;
    fxtest::run(on, w1);
    fxtest::run(off, w2);
    off.setParameterValue(0, 1.0f, 300);
    Stereo a = fxtest::noise(1000, 0.5f, 3), b = a;
    // A single call with all 1000 samples puts position 300 in the second sub-block; fxtest::run
    // with its default size would start a new block at 256.
    on.processInPlace(a.left.data(), a.right.data(), 1000);
    off.processInPlace(b.left.data(), b.right.data(), 1000);
    // The crossfade starts with the sample after the one where the target changed.
    for (size_t i = 0; i <= 256; ++i)
        ASSERT_EQ(a.left[i], b.left[i]) << i;
    EXPECT_NE(a.left[257], b.left[257]);
}
