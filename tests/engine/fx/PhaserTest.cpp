#include "engine/fx/ZorPhaser.h"

#include "FxTestSupport.h"

#include <gtest/gtest.h>

using fxtest::Stereo;

namespace
{
// A prepared phaser with the given Bypass, Feedback, Lowpass and Wet/Dry, settled on
// a constant input so that its output can be read as a gain.
float settledDcOutput(float bypass, float feedback, float lowpass, float wetDry, float input, double rate = 44100.0)
{
    ZorPhaser phaser;
    phaser.setSampleRate(rate);
    phaser.setParameterValue(0, bypass);
    phaser.setParameterValue(3, feedback);
    phaser.setParameterValue(4, lowpass);
    phaser.setParameterValue(5, wetDry);
    Stereo s(44100, input);
    fxtest::run(phaser, s);
    EXPECT_NEAR(s.left.back(), s.right.back(), 1e-5f);
    return s.left.back();
}
} // namespace

TEST(Phaser, GainLawCorners)
{
    struct Case
    {
        float bypass, w, dry, wet;
    };
    const Case cases[] = {
        { 0, -10, 0.0f, -1.0f }, { 0, -7.5f, 0.375f, -0.875f }, { 0, -5, 0.75f, -0.75f }, { 0, -2.5f, 0.875f, -0.375f },
        { 0, 0, 1.0f, 0.0f },    { 0, 2.5f, 0.875f, 0.375f },   { 0, 5, 0.75f, 0.75f },   { 0, 10, 0.0f, 1.0f },
        { 1, 10, 1.0f, 0.0f },   { 0.5f, -10, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        float dry = -99, wet = -99;
        ZorPhaser::gainsFor(c.bypass, c.w, dry, wet);
        EXPECT_NEAR(c.dry, dry, 1e-6f) << c.w;
        EXPECT_NEAR(c.wet, wet, 1e-6f) << c.w;
    }
}

TEST(Phaser, SettledOutputFollowsTheGainLaw)
{
    // All-pass stages pass a constant unchanged, so without feedback the settled
    // output is (dry + wet) x input.
    struct Case
    {
        float bypass, wetDry, expectedGain;
    };
    const Case cases[] = {
        { 0, 10, 1.0f }, { 0, -10, -1.0f }, { 0, 5, 1.5f }, { 0, -5, 0.0f }, { 0, 0, 1.0f }, { 0, 2.5f, 1.25f }, { 1, -10, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(0.4f * c.expectedGain, settledDcOutput(c.bypass, 0, 2, c.wetDry, 0.4f), 1e-4f) << c.wetDry;
}

TEST(Phaser, FeedbackRaisesOrLowersTheConstantGain)
{
    // With the feedback state following the fourth stage, a constant gets 1 / (1 - f).
    EXPECT_NEAR(0.4f, settledDcOutput(0, 5, 2, 10, 0.2f), 1e-4f);   // f = 0.5
    EXPECT_NEAR(0.4f / 1.99f, settledDcOutput(0, -10, 0, 10, 0.4f), 1e-4f); // f = -0.99, inverted
    EXPECT_NEAR(0.2f, settledDcOutput(0, 5, 2, 10, 0.2f, 22050.0) / 2.0f, 1e-4f);
}

TEST(Phaser, OutputIsLimitedEvenWhenBypassed)
{
    EXPECT_FLOAT_EQ(1.0f, settledDcOutput(1, 5, 2, 5, 1.5f));
    EXPECT_FLOAT_EQ(-1.0f, settledDcOutput(1, 5, 2, 5, -1.5f));
}

TEST(Phaser, FadesInFromSilenceAfterReset)
{
    ZorPhaser phaser;
    phaser.setSampleRate(44100.0);
    phaser.setParameterValue(5, 0.0f); // dry only, gain 1
    phaser.reset();
    Stereo s(200, 0.5f);
    fxtest::run(phaser, s);
    const float k = std::pow(2.0f, -2300.0f / 44100.0f);
    EXPECT_NEAR(0.5f * (1.0f - k), s.left[0], 1e-6f);
    EXPECT_NEAR(0.5f * (1.0f - std::pow(k, 100.0f)), s.left[99], 1e-5f);
}

TEST(Phaser, StereoOffsetsTheRightSweep)
{
    for (float stereo : { 0.0f, 10.0f })
    {
        ZorPhaser phaser;
        phaser.setSampleRate(44100.0);
        phaser.setParameterValue(1, stereo);
        phaser.setParameterValue(5, 10.0f);
        Stereo s(44100);
        for (size_t i = 0; i < s.size(); ++i)
            s.left[i] = s.right[i] = 0.3f * std::sin(0.2f * static_cast<float>(i));
        fxtest::run(phaser, s);
        double difference = 0;
        for (size_t i = 22050; i < s.size(); ++i)
            difference += std::fabs(s.left[i] - s.right[i]);
        if (stereo == 0.0f)
            EXPECT_EQ(0.0, difference);
        else
            EXPECT_GT(difference / 22050.0, 0.01);
    }
}

TEST(Phaser, SweepRepeatsOncePerSpeedPeriod)
{
    // Speed 10 Hz: the notch pattern repeats every 4410 samples, and is elsewhere
    // half a cycle later.
    ZorPhaser phaser;
    phaser.setSampleRate(44100.0);
    phaser.setParameterValue(2, 10.0f);
    phaser.setParameterValue(3, 0.0f);
    phaser.setParameterValue(5, 5.0f);
    Stereo s(44100);
    for (size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = 0.3f * std::sin(0.3f * static_cast<float>(i));
    Stereo x = s;
    fxtest::run(phaser, s);

    auto envelope = [&](size_t start) {
        std::vector<float> out(s.left.begin() + start, s.left.begin() + start + 400);
        return fxtest::rms(out);
    };
    // Compare short-time levels a full period apart and half a period apart.
    double samePhase = 0, halfPhase = 0;
    for (size_t t = 8820; t < 8820 + 4410; t += 441)
    {
        samePhase += std::fabs(envelope(t) - envelope(t + 4410));
        halfPhase += std::fabs(envelope(t) - envelope(t + 2205));
    }
    EXPECT_LT(samePhase, 0.2 * halfPhase);
}

TEST(Phaser, ForcedBypassCrossfadesToTheInput)
{
    ZorPhaser phaser;
    phaser.setSampleRate(44100.0);
    phaser.setParameterValue(5, 10.0f); // wet only
    Stereo warm(4096, 0.25f);
    fxtest::run(phaser, warm);

    phaser.setForcedBypass(true);
    Stereo s(4096, 0.25f);
    for (size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    Stereo input = s;
    fxtest::run(phaser, s);
    for (size_t i = 2048; i < s.size(); ++i)
        ASSERT_NEAR(input.left[i], s.left[i], 1e-5f) << i;

    phaser.setForcedBypass(false);
    Stereo t = input;
    fxtest::run(phaser, t);
    double deviation = 0;
    for (size_t i = 2048; i < t.size(); ++i)
        deviation += std::fabs(t.left[i] - input.left[i]);
    EXPECT_GT(deviation / 2048.0, 0.01) << "the stored Bypass (off) rules again";
}

TEST(Phaser, FeedbackLoopStaysDampedAtTheRangeEnds)
{
    // Feedback 10 is limited to a loop gain of 0.99: a constant input settles at 100x
    // instead of growing for ever, and silence afterwards decays.
    EXPECT_NEAR(100.0f * 0.004f, settledDcOutput(0, 10, 2, 10, 0.004f), 1e-3f);

    ZorPhaser phaser;
    phaser.setSampleRate(44100.0);
    phaser.setParameterValue(3, 10.0f);
    phaser.setParameterValue(4, 0.0f);
    phaser.setParameterValue(5, 10.0f);
    Stereo s = fxtest::noise(44100, 0.002f);
    fxtest::run(phaser, s);
    Stereo tail(44100);
    fxtest::run(phaser, tail);
    EXPECT_LT(fxtest::peak(std::vector<float>(tail.left.end() - 1000, tail.left.end())), 1e-6f);
}

TEST(Phaser, FallingLowpassDoesNotAmplifyTheLoop)
{
    // Lowpass jumping from 10 (frozen feedback state) to 0 with strong feedback must
    // not push the loop's gain above one while the low-pass glides.
    ZorPhaser phaser;
    phaser.setSampleRate(44100.0);
    phaser.setParameterValue(3, 9.9f);
    phaser.setParameterValue(5, 10.0f);
    float worst = 0.0f;
    for (int round = 0; round < 20; ++round)
    {
        phaser.setParameterValue(4, round % 2 == 0 ? 10.0f : 0.0f);
        Stereo s = fxtest::noise(6400, 0.005f, static_cast<uint32_t>(round + 1));
        fxtest::run(phaser, s, 64);
        worst = std::max(worst, fxtest::peak(s.left));
    }
    EXPECT_LT(worst, 0.5f);
}
