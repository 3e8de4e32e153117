#include "engine/fx/ZorChorus.h"

#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using fxtest::Stereo;

namespace
{
Stereo impulseAt(size_t n, size_t at, float height = 1.0f)
{
    Stereo s(n);
    s.left[at] = height;
    s.right[at] = height;
    return s;
}
} // namespace

TEST(Chorus, LineLengthFollowsTheRate)
{
    EXPECT_EQ(256, ZorChorus::lineLengthFor(22050.0));
    EXPECT_EQ(65536, ZorChorus::lineLengthFor(25400.0));
    EXPECT_EQ(256, ZorChorus::lineLengthFor(25300.0));
    EXPECT_EQ(65536, ZorChorus::lineLengthFor(44100.0));
    EXPECT_EQ(65536, ZorChorus::lineLengthFor(96000.0));
    EXPECT_EQ(256, ZorChorus::lineLengthFor(1400.0));

    ZorChorus chorus;
    EXPECT_EQ(0, chorus.getLineLength());
    chorus.setSampleRate(22050.0);
    EXPECT_EQ(256, chorus.getLineLength());
}

TEST(Chorus, MixZeroIsTransparent)
{
    ZorChorus chorus;
    chorus.setSampleRate(44100.0);
    chorus.setParameterValue(3, 0.0f);
    Stereo s = fxtest::noise(5000);
    const Stereo input = s;
    fxtest::run(chorus, s);
    EXPECT_EQ(input.left, s.left);
    EXPECT_EQ(input.right, s.right);
}

TEST(Chorus, FullMixIsHalfDryHalfDelayedAtTheMinimumDelay)
{
    // Depth 0: both taps sit at 1.6 ms = 70.56 samples at 44.1 kHz, read between
    // samples 70 and 71 back.
    ZorChorus chorus;
    chorus.setSampleRate(44100.0);
    chorus.setParameterValue(2, 0.0f);
    chorus.setParameterValue(3, 10.0f);
    fxtest::settle(chorus, 4096);

    Stereo s = impulseAt(512, 100);
    fxtest::run(chorus, s);
    const float fraction = 0.0016f * 44100.0f - 70.0f;
    for (const auto* channel : { &s.left, &s.right })
    {
        const auto& c = *channel;
        EXPECT_NEAR(0.5f, c[100], 1e-5f);
        EXPECT_NEAR(0.5f * (1.0f - fraction), c[170], 1e-3f);
        EXPECT_NEAR(0.5f * fraction, c[171], 1e-3f);
        double rest = 0;
        for (size_t i = 0; i < c.size(); ++i)
            if (i != 100 && i != 170 && i != 171)
                rest += std::fabs(c[i]);
        EXPECT_LT(rest, 1e-4);
    }
}

TEST(Chorus, TapsSweepInOppositeDirections)
{
    // Default Depth 7 sweeps 1.6 .. 7.48 ms; with a click train the left echo moves
    // out while the right one moves in.
    ZorChorus chorus;
    chorus.setSampleRate(44100.0);
    auto echoPosition = [](const std::vector<float>& c, size_t click) {
        size_t best = 0;
        float bestValue = 0;
        for (size_t i = click + 20; i < click + 600; ++i)
            if (std::fabs(c[i]) > bestValue)
            {
                bestValue = std::fabs(c[i]);
                best = i - click;
            }
        return best;
    };
    Stereo s(44100);
    for (size_t t = 0; t < s.size(); t += 1000)
        s.left[t] = s.right[t] = 1.0f;
    fxtest::run(chorus, s);
    // The LFO's |p| starts at 0 and rises to 1 after half a second.
    const size_t early = 2000, late = 21000;
    EXPECT_LT(echoPosition(s.left, early), echoPosition(s.left, late));
    EXPECT_GT(echoPosition(s.right, early), echoPosition(s.right, late));
    EXPECT_NEAR(71.0, static_cast<double>(echoPosition(s.left, 0)), 2.0);
    EXPECT_NEAR(0.0016 * 44100 + 0.7 * 0.0084 * 44100, static_cast<double>(echoPosition(s.left, 22000)), 4.0);
}

TEST(Chorus, BypassCrossfadeFollowsTheSmoothingLaw)
{
    // Against an identical chorus that stays on, the bypassed one's difference from
    // the input shrinks by 2^(-2300 / rate) per sample, from the first sample of the
    // block in which Bypass arrives.
    for (bool forced : { false, true })
    {
        SCOPED_TRACE(forced ? "forced" : "Bypass");
        ZorChorus on, off;
        fxtest::expectBypassCrossfade(on, off, forced, fxtest::noise(512, 0.5f, 99), 256, { 0, 1, 10, 28, 100 });
    }
}

TEST(Chorus, BypassedLineKeepsRunning)
{
    // While bypassed the line is still written, so leaving the bypass brings back the
    // delayed signal at once.
    ZorChorus chorus;
    chorus.setSampleRate(44100.0);
    chorus.setParameterValue(0, 1.0f);
    Stereo s = impulseAt(1024, 900);
    fxtest::run(chorus, s);
    chorus.setParameterValue(0, 0.0f);
    Stereo t(1024);
    fxtest::run(chorus, t);
    EXPECT_GT(fxtest::peak(t.right), 0.2f) << "the right tap (about 330 samples) reaches into the next block";
}

TEST(Chorus, ChannelsStartingAtAnyFloatGiveTheSameSound)
{
    // A host's channel may begin at any float, not only at an even one: the paired
    // loads and stores must neither care (the sanitizer pass checks) nor change a bit.
    ZorChorus aligned, shifted;
    for (auto* fx : { &aligned, &shifted })
        fx->setSampleRate(44100.0);
    Stereo expected = fxtest::noise(4096, 0.5f, 7);
    Stereo padded(expected.size() + 1);
    std::copy(expected.left.begin(), expected.left.end(), padded.left.begin() + 1);
    std::copy(expected.right.begin(), expected.right.end(), padded.right.begin() + 1);

    for (size_t start = 0; start < expected.size(); start += 256)
    {
        aligned.processInPlace(expected.left.data() + start, expected.right.data() + start, 256);
        shifted.processInPlace(padded.left.data() + 1 + start, padded.right.data() + 1 + start, 256);
    }
    EXPECT_TRUE(std::equal(expected.left.begin(), expected.left.end(), padded.left.begin() + 1));
    EXPECT_TRUE(std::equal(expected.right.begin(), expected.right.end(), padded.right.begin() + 1));
    EXPECT_GT(fxtest::peak(padded.left), 0.1f);
}
