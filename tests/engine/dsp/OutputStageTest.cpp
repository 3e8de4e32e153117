/*
 * Sends test signals through the output stage and checks its amplifiers, exciter, enhancer,
 * shelves and master level. The fixture opens both amplifiers by modulation, so a signal passes
 * without breath unless a test takes that modulation away. Sound enters through path 1 and is
 * judged by the two outputs or by the stage's intermediate values. The delays and filters keep
 * their state between calls, so comparisons use a fresh fixture or two fixtures fed alike.
 */
#include "DspTestSupport.h"

#include "engine/dsp/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zor::dsp;
using namespace zor::dsp::test;

namespace
{
struct StageFixture
{
    OutputStage stage;
    ModAccumulators mod;
    VoiceControls controls;

    explicit StageFixture(double rate = 44100.0)
    {
        stage.setSampleRate(rate);
        stage.reset();
        stage.ampLevel[0] = stage.ampLevel[1] = 1.0f;
        mod[dest::ampMasterLevel] = 1.0f; // both amplifiers fully open without breath
        stage.masterLevel = 1.0f;
    }
    // Path 2 is fed silence, so what comes out has passed the first amplifier.
    void run(float path1, float& l, float& r) { stage.process(mod.data(), path1, 0.0f, controls, l, r); }
};
} // namespace

TEST(OutputStage, EnhancerAtMixZeroIsMono)
{
    StageFixture f;
    f.stage.enhancerDelayLeft = 0.01f;
    f.stage.enhancerDelayRight = 0.02f;
    f.stage.enhancerMix = 0.0f;
    f.stage.exciterMix = 0.3f;
    float l, r;
    double energy = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        f.run(0.5f * static_cast<float>(std::sin(i * 0.01) * std::sin(i * 0.37)), l, r);
        // The sides must be the same number, not merely close.
        ASSERT_EQ(l, r);
        energy += l * l;
    }
    // Equal sides would also come from silence, so the signal has to be audible.
    EXPECT_GT(energy, 10.0);

    // With a mix, the two delays make the sides differ.
    f.stage.enhancerMix = 0.7f;
    double diff = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        f.run(0.5f * static_cast<float>(std::sin(i * 0.01) * std::sin(i * 0.37)), l, r);
        diff += std::fabs(l - r);
    }
    EXPECT_GT(diff, 10.0);
}

TEST(OutputStage, EnhancerWithoutDelayGivesTheUndelayedSignal)
{
    StageFixture f;
    f.stage.enhancerMix = 1.0f;
    float l, r;
    for (int i = 0; i < 200; ++i)
    {
        // A single impulse at sample 50, which comes out at 50 + 21 = 71. After that only the
        // equality of the sides is checked, because the DC blocker leaves a tail.
        f.run(i == 50 ? 1.0f : 0.0f, l, r);
        ASSERT_EQ(l, r);
        // The exciter at frequency 0 delays by 21 samples; the enhancer adds nothing.
        if (i < 71)
        {
            ASSERT_EQ(l, 0.0f);
        }
        else if (i == 71)
        {
            ASSERT_NEAR(l, 1.0f, 1e-6f);
        }
    }
}

TEST(OutputStage, ExciterDelayFollowsItsFrequency)
{
    struct Case
    {
        float frequency;
        int delay;
    };
    // The delay falls in a straight line with the frequency, 21 - 20 * f samples: 0.5 gives 11.
    for (const Case c : { Case { 1.0f, 1 }, Case { 0.0f, 21 }, Case { 0.5f, 11 } })
    {
        StageFixture f;
        f.stage.exciterFrequency = c.frequency;
        float l, r;
        int first = -1;
        for (int i = 0; i < 64 && first < 0; ++i)
        {
            f.run(i == 0 ? 1.0f : 0.0f, l, r);
            if (f.stage.exciterOutput != 0.0f)
                first = i;
        }
        // Stays -1 if nothing came out within 64 samples, which fails here too.
        EXPECT_EQ(first, c.delay) << "frequency " << c.frequency;
    }
}

TEST(OutputStage, ShelvesAreStableWithTheirGainAtTheBandEnds)
{
    for (double rate : ratesAcrossTheRange())
        for (double db : { -18.0, -6.0, 0.0, 6.0, 18.0 })
        {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " gain " << db);
            const double g = std::pow(10.0, db / 20.0);
            const auto low = OutputStage::lowShelf(db, rate);
            // With y = b0 * x + b1 * x1 + a * y1, the gain is (b0 + b1) / (1 - a) at DC and (b0 -
            // b1) / (1 + a) at Nyquist, where the input changes sign each sample. The low shelf
            // must reach g, about 2 for 6 dB, at DC and 1 at Nyquist; the high shelf the reverse.
            EXPECT_NEAR((low.b0 + low.b1) / (1.0 - low.a), g, g * 1e-4);
            EXPECT_NEAR((low.b0 - low.b1) / (1.0 + low.a), 1.0, 1e-4);
            EXPECT_LT(std::fabs(low.a), 1.0f);
            const auto high = OutputStage::highShelf(db, rate);
            EXPECT_NEAR((high.b0 + high.b1) / (1.0 - high.a), 1.0, 1e-4);
            EXPECT_NEAR((high.b0 - high.b1) / (1.0 + high.a), g, g * 1e-4);
            // A pole on or outside the unit circle turns rounding noise into a runaway,
            // even at 0 dB where the pole and zero cancel on paper.
            EXPECT_LT(std::fabs(high.a), 1.0f);
        }
}

TEST(OutputStage, AmplifiersFollowBreathTimesGateAndMasterLevelIsSquared)
{
    StageFixture f;
    // Takes away the fixture's modulation, so only breath opens the amplifiers.
    f.mod[dest::ampMasterLevel] = 0.0f;
    f.stage.ampBreathAmount[0] = f.stage.ampBreathAmount[1] = 1.0f;
    f.controls.smoothedBreath = 0.5f;
    f.controls.breathSource[0] = 0.8f; // smoothed gate
    f.stage.masterLevel = 0.5f;
    float l, r;
    f.run(0.5f, l, r);
    EXPECT_FLOAT_EQ(f.stage.amp[0], 0.4f);
    // 0.5 in times the amplifier's 0.4 (breath 0.5 times gate 0.8). The master level of 0.5 does
    // not show in this value.
    EXPECT_FLOAT_EQ(f.stage.mono, 0.2f);

    // Breath 0 is silence.
    StageFixture silent;
    silent.mod[dest::ampMasterLevel] = 0.0f;
    silent.stage.ampBreathAmount[0] = 1.0f;
    silent.controls.breathSource[0] = 1.0f;
    for (int i = 0; i < 100; ++i)
    {
        silent.run(0.7f, l, r);
        ASSERT_EQ(l, 0.0f);
        ASSERT_EQ(r, 0.0f);
    }

    // The master level's square scales the DC-blocked output.
    StageFixture a, b;
    a.stage.masterLevel = 1.0f;
    b.stage.masterLevel = 0.5f;
    float la, lb;
    for (int i = 0; i < 100; ++i)
    {
        const float x = static_cast<float>(std::sin(i * 0.3));
        a.run(x, la, r);
        b.run(x, lb, r);
        ASSERT_NEAR(lb, 0.25f * la, 1e-6f);
    }
}
