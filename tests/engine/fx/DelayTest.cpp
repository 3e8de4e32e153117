#include "engine/fx/ZorDelay.h"

#include "FxTestSupport.h"

#include <gtest/gtest.h>

using fxtest::Stereo;

namespace
{
void prepare(ZorDelay& delay, double rate, float time, float feedbackDepth, float wetDry)
{
    delay.setSampleRate(rate);
    delay.setParameterValue(1, time);
    delay.setParameterValue(2, feedbackDepth);
    delay.setParameterValue(5, wetDry);
}
} // namespace

TEST(Delay, LineLengthFollowsTheRate)
{
    EXPECT_EQ(65536, ZorDelay::lineLengthFor(22050.0));
    EXPECT_EQ(131072, ZorDelay::lineLengthFor(44100.0));
    EXPECT_EQ(131072, ZorDelay::lineLengthFor(48000.0));
    EXPECT_EQ(262144, ZorDelay::lineLengthFor(96000.0));
}

TEST(Delay, FilterCoefficientsAt44100)
{
    const auto lp = ZorDelay::lowpassCoefficients(20000.0, 44100.0);
    EXPECT_NEAR(-0.74355f, lp.a1, 1e-5f);
    EXPECT_NEAR(0.87178f, lp.b0, 1e-5f);
    EXPECT_EQ(lp.b0, lp.b1);
    EXPECT_EQ(0.0f, lp.a2);
    EXPECT_EQ(0.0f, lp.b2);
    const auto hp = ZorDelay::highpassCoefficients(10.0, 44100.0);
    EXPECT_NEAR(0.99858f, hp.a1, 1e-5f);
    EXPECT_EQ(-hp.b0, hp.b1);
}

TEST(Delay, CutoffsStayBelowNyquistAtEveryRate)
{
    // The table allows 20 kHz; at 22.05 and 32 kHz that is at or above half the rate,
    // where the unlimited formula puts the pole outside the unit circle; at the lowest
    // rates the engine takes even the middle of the table is.
    for (double rate : { 1000.0, 8000.0, 9000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0 })
        for (double cutoff : { 10.0, 1000.0, 11025.0, 16000.0, 20000.0 })
        {
            const auto lp = ZorDelay::lowpassCoefficients(cutoff, rate);
            const auto hp = ZorDelay::highpassCoefficients(cutoff, rate);
            EXPECT_LT(std::fabs(lp.a1), 1.0f) << rate << " " << cutoff;
            EXPECT_LT(std::fabs(hp.a1), 1.0f) << rate << " " << cutoff;
            // Gains at DC (low-pass) and at Nyquist (high-pass) stay at one or below.
            EXPECT_LE((lp.b0 + lp.b1) / (1.0f - lp.a1), 1.0f + 1e-4f) << rate << " " << cutoff;
            EXPECT_LE(std::fabs(hp.b0 - hp.b1) / (1.0f + hp.a1), 1.0f + 1e-4f);
        }
}

struct ImpulseCase
{
    double rate;
    float time;
    int expectedDelay;
};

class DelayImpulse : public ::testing::TestWithParam<ImpulseCase>
{
};

TEST_P(DelayImpulse, EchoLandsOnTheExactSample)
{
    const ImpulseCase c = GetParam();
    ZorDelay delay;
    prepare(delay, c.rate, c.time, 0.0f, 10.0f);
    fxtest::settle(delay, 4096);

    const size_t at = 10;
    Stereo s(static_cast<size_t>(c.expectedDelay) + 200);
    s.left[at] = 1.0f;
    s.right[at] = -0.5f;
    fxtest::run(delay, s, 512);

    const size_t echo = at + static_cast<size_t>(c.expectedDelay);
    for (size_t i = 0; i < echo; ++i)
        ASSERT_EQ(0.0f, s.left[i]) << "nothing before the echo, not even the dry click: " << i;
    const auto lp = ZorDelay::lowpassCoefficients(20000.0, c.rate);
    const auto hp = ZorDelay::highpassCoefficients(10.0, c.rate);
    EXPECT_NEAR(lp.b0 * hp.b0, s.left[echo], 1e-5f);
    EXPECT_NEAR(-0.5f * lp.b0 * hp.b0, s.right[echo], 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Times, DelayImpulse,
                         ::testing::Values(ImpulseCase { 44100.0, 0.25f, 11025 }, ImpulseCase { 48000.0, 0.001f, 48 },
                                           ImpulseCase { 48000.0, 2.0f, 96000 }, ImpulseCase { 22050.0, 0.1f, 2205 },
                                           ImpulseCase { 96000.0, 0.0125f, 1200 }));

TEST(Delay, EachRepeatIsScaledByTheFeedback)
{
    // A 1 kHz burst, where both filters pass nearly unchanged: each trip round the
    // loop scales it by Depth x 0.099.
    for (float depth : { 10.0f, 5.0f, 0.0f })
    {
        ZorDelay delay;
        prepare(delay, 44100.0, 0.01f, depth, 10.0f); // 441 samples
        fxtest::settle(delay, 4096);
        Stereo s(441 * 6);
        for (size_t i = 0; i < 200; ++i)
            s.left[i] = s.right[i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 44100.0f);
        fxtest::run(delay, s);
        const double first = fxtest::rms(s.left, 441, 882);
        const double second = fxtest::rms(s.left, 882, 1323);
        const double fifth = fxtest::rms(s.left, 2205, 2646);
        ASSERT_GT(first, 0.2);
        // Without feedback only the high-pass tail of the first echo remains.
        EXPECT_NEAR(depth * 0.099, second / first, depth > 0 ? 0.004 : 0.03) << depth;
        EXPECT_NEAR(std::pow(depth * 0.099, 4.0), fifth / first, 0.01) << depth;
    }
}

TEST(Delay, WetDryEnds)
{
    ZorDelay dry;
    prepare(dry, 44100.0, 0.25f, 5.0f, 0.0f);
    Stereo s = fxtest::noise(20000);
    const Stereo input = s;
    fxtest::run(dry, s);
    for (size_t i = 0; i < s.size(); ++i)
    {
        ASSERT_NEAR(input.left[i], s.left[i], 1e-6f) << i;
        ASSERT_NEAR(input.right[i], s.right[i], 1e-6f) << i;
    }

    // Wet/Dry 10: only the filtered echo, no dry signal.
    ZorDelay wet;
    prepare(wet, 44100.0, 0.25f, 5.0f, 10.0f);
    fxtest::settle(wet, 4096);
    Stereo t = fxtest::noise(11025);
    fxtest::run(wet, t);
    EXPECT_EQ(0.0f, fxtest::peak(t.left));
}

TEST(Delay, BypassCrossfadeAndEchoesKeepCirculating)
{
    const double k = std::pow(2.0, -2300.0 / 44100.0);
    for (bool forced : { false, true })
    {
        ZorDelay delay;
    prepare(delay, 44100.0, 0.01f, 8.0f, 10.0f);
        fxtest::settle(delay, 4096);

        // Echo-only output of a DC step: switching the bypass on crossfades to the
        // input with the smoothing law.
        fxtest::settle(delay, 8192, 0.5f);
        Stereo before(64, 0.5f);
        fxtest::run(delay, before);
        const float wetLevel = before.left[63];
        fxtest::setBypass(delay, forced, true);
        Stereo s(256, 0.5f);
        fxtest::run(delay, s);
        for (size_t i : { 0, 1, 28, 100 })
            EXPECT_NEAR(0.5f + (wetLevel - 0.5f) * std::pow(k, static_cast<double>(i)), s.left[i], 2e-4f) << i;

        // Bypassed, a click still goes round the loop and is heard on release.
        Stereo click(1000);
        click.left[0] = click.right[0] = 1.0f;
        fxtest::run(delay, click);
        fxtest::setBypass(delay, forced, false);
        Stereo after(4410);
        fxtest::run(delay, after);
        EXPECT_GT(fxtest::peak(after.left), 0.05f);
    }
}

TEST(Delay, TimeChangeGlidesWithinAFewDozenSamples)
{
    ZorDelay delay;
    prepare(delay, 44100.0, 0.25f, 0.0f, 10.0f);
    fxtest::settle(delay, 4096);
    delay.setParameterValue(1, 0.5f); // 11025 -> 22050 samples, applied at the next block start
    Stereo s(22050 + 200);
    s.left[100] = s.right[100] = 1.0f;
    fxtest::run(delay, s, static_cast<unsigned>(s.size()));
    EXPECT_EQ(0.0f, s.left[100 + 22049]);
    EXPECT_GT(s.left[100 + 22050], 0.8f) << "100 samples after the change the tap already sits on its new time";
    EXPECT_EQ(0.0f, s.left[100 + 11025]);
}
