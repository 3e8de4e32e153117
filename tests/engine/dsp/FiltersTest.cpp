/*
 * Drives the two-filter voice section and the all-pass stage behind it directly, without the
 * engine around them. Settings are written straight into public fields, then process() is called
 * and its outputs, coefficients or states are read back. A call to VoiceFilters::process() takes
 * four oversampled values per bus here and leaves one value per path, while Filter3::process()
 * works on single samples. setSampleRate() comes before the first VoiceFilters::process(). Where
 * sound is judged, it is by the power of known tones or against exact values.
 */
#include "DspTestSupport.h"

#include "engine/dsp/Filter3.h"
#include "engine/dsp/VoiceFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zor::dsp;
using namespace zor::dsp::test;

namespace
{
// One second of both path outputs at the base rate, one value per process() call.
struct RoutingResult
{
    std::vector<float> path1, path2;
};

// Both buses carry 200 Hz + 10 kHz; filter 1 is a low-pass near 1 kHz, filter 2 a
// high-pass near 3 kHz, both without resonance.
RoutingResult renderRouting(int connection)
{
    const double rate = 44100.0;
    VoiceFilters filters;
    filters.setSampleRate(rate, 4);
    filters.reset();
    filters.type[0] = VoiceFilters::lpf24;
    filters.type[1] = VoiceFilters::hpf12;
    filters.baseCutoff[0] = 83.0f - 0.598f;    // note 83 ≈ 988 Hz
    filters.baseCutoff[1] = 102.0f - 0.2f; // note 102 ≈ 2.96 kHz
    filters.connection = connection;
    ModAccumulators mod;
    VoiceControls controls;

    RoutingResult r;
    const double osRate = rate * 4;
    // Counts oversampled steps and is not reset per sample, so the tones run on without phase
    // jumps. Over 44100 samples they complete exactly 200 and 10000 cycles, which keeps one tone
    // from leaking into the other's measurement.
    long step = 0;
    for (int i = 0; i < 44100; ++i)
    {
        float bus[4];
        for (int s = 0; s < 4; ++s, ++step)
            bus[s] = static_cast<float>(0.2 * std::sin(2 * pi * 200.0 * step / osRate) + 0.2 * std::sin(2 * pi * 10000.0 * step / osRate));
        filters.process(mod.data(), bus, bus, controls);
        // Read after each call, because the next one overwrites both values.
        r.path1.push_back(filters.path1Value);
        r.path2.push_back(filters.path2Value);
    }
    return r;
}
} // namespace

TEST(VoiceFilters, RoutingSwitchesChangeTheSpectrum)
{
    const double rate = 44100.0;
    // A unit sine measures 0.25, so an amplitude of 0.2 gives 0.04 x 0.25 = 0.01. The limits below
    // then mean at least 30 dB down for a removed tone and at most 3 dB down for one that passes.
    const double in = 0.2 * 0.2 / 4.0; // Goertzel power of each input tone
    {
        SCOPED_TRACE("Serial: low-pass into high-pass leaves neither tone, path 2 silent");
        const auto r = renderRouting(VoiceFilters::serial);
        EXPECT_LT(tonePower(r.path1, 200.0, rate), in * 1e-3);
        EXPECT_LT(tonePower(r.path1, 10000.0, rate), in * 1e-3);
        // Exactly zero, not just quiet: in this routing nothing at all may reach path 2.
        EXPECT_EQ(rms(r.path2), 0.0);
    }
    {
        SCOPED_TRACE("Parallel 1: both filters on path 1");
        const auto r = renderRouting(VoiceFilters::parallel1);
        EXPECT_GT(tonePower(r.path1, 200.0, rate), in * 0.5);
        EXPECT_GT(tonePower(r.path1, 10000.0, rate), in * 0.5);
        EXPECT_EQ(rms(r.path2), 0.0);
    }
    {
        SCOPED_TRACE("Parallel 2: low-pass on path 1, high-pass on path 2");
        const auto r = renderRouting(VoiceFilters::parallel2);
        EXPECT_GT(tonePower(r.path1, 200.0, rate), in * 0.5);
        EXPECT_LT(tonePower(r.path1, 10000.0, rate), in * 1e-3);
        // Each path is checked for the tone it keeps and the tone it loses, so swapped paths would
        // fail too.
        EXPECT_GT(tonePower(r.path2, 10000.0, rate), in * 0.5);
        EXPECT_LT(tonePower(r.path2, 200.0, rate), in * 1e-3);
    }
}

TEST(VoiceFilters, FilterOneReachesPathOneASampleLate)
{
    VoiceFilters filters;
    filters.setSampleRate(44100.0, 4);
    filters.reset();
    filters.connection = VoiceFilters::parallel2;
    // The highest cutoff lets the impulse through almost at once, so a zero on the path comes from
    // the delay and not from slow filtering.
    filters.baseCutoff[0] = 148.0f;
    ModAccumulators mod;
    VoiceControls controls;
    const float impulse[4] = { 0.5f, 0.0f, 0.0f, 0.0f };
    const float silence[4] = {};
    filters.process(mod.data(), impulse, silence, controls);
    EXPECT_NE(filters.filter1Out[0], 0.0f);
    // Filter 1 has already answered in this first slot, but the path does not show it yet. The
    // second call feeds only silence, so what appears on the path then was held over from the
    // first.
    EXPECT_EQ(filters.path1[0], 0.0f);
    filters.process(mod.data(), silence, silence, controls);
    EXPECT_NE(filters.path1[0], 0.0f);
}

TEST(VoiceFilters, CutoffCurvePoints)
{
    EXPECT_FLOAT_EQ(VoiceFilters::cutoffCurve(10.0f), 148.0f);
    EXPECT_FLOAT_EQ(VoiceFilters::cutoffCurve(0.0f), -12.0f);
    // The curve is not one straight line: the first 1.7 units add 34 semitones, while the next 3.3
    // add only 40.
    EXPECT_NEAR(VoiceFilters::cutoffCurve(1.7f), 22.0f, 1e-4f);
    EXPECT_NEAR(VoiceFilters::cutoffCurve(9.5f), 128.0f, 1e-4f);
    EXPECT_NEAR(VoiceFilters::cutoffCurve(5.0f), 62.0f, 1e-4f);
}

TEST(VoiceFilters, HighPassIgnoresDriveAndCompensationButKeepsFeedback)
{
    VoiceFilters filters;
    filters.setSampleRate(44100.0, 4);
    filters.reset();
    ModAccumulators mod;
    VoiceControls controls;
    const float bus[4] = {};
    // Both filters get full resonance, so the differences checked below come from the filter type
    // alone.
    filters.resonance[0] = filters.resonance[1] = 1.0f;
    filters.type[0] = VoiceFilters::hpf12;
    filters.type[1] = VoiceFilters::lpf24;
    // The drive, compensation and feedback values are worked out inside process(), so one call is
    // needed before reading them, even with silent input.
    filters.process(mod.data(), bus, bus, controls);
    // A factor of 1 leaves the level alone. The low-pass at the same resonance doubles its drive,
    // and the high-pass still has to build up feedback.
    EXPECT_EQ(filters.drive[0], 1.0f);
    EXPECT_EQ(filters.compensation[0], 1.0f);
    EXPECT_GT(filters.feedbackGain[0], 1.0f);
    EXPECT_EQ(filters.drive[1], 2.0f);
    EXPECT_GT(filters.compensation[1], 2.0f);
}

TEST(VoiceFilters, CutoffKnobTopIsHeldAtTheTableEnd)
{
    VoiceFilters filters;
    filters.setSampleRate(44100.0, 4);
    ModAccumulators mod;
    VoiceControls controls;
    const float bus[4] = {};
    filters.baseCutoff[0] = VoiceFilters::cutoffCurve(10.0f);
    filters.process(mod.data(), bus, bus, controls);
    // The top of the knob asks for 148 semitones; the coefficient must be the table entry itself
    // and not a value read or extrapolated beyond it.
    EXPECT_FLOAT_EQ(filters.gain[0], filters.cutoffCoefficient[172]);
}

TEST(VoiceFilters, DecimatorIsStableWithUnityGainAtDc)
{
    for (double rate : ratesAcrossTheRange())
    {
        VoiceFilters filters;
        filters.setSampleRate(rate, oversamplingForRate(rate));
        // The biquad's response at z = 1. The feedback coefficients are added in the denominator
        // here, so poles p and q give a1 = -(p + q) and a2 = p x q.
        const double dc = (filters.b0 + filters.b1 + filters.b2) / (1.0 + filters.a1 + filters.a2);
        EXPECT_NEAR(dc, 1.0, 1e-4) << rate;
        // Both poles inside the unit circle (the stability triangle of a biquad).
        EXPECT_LT(std::fabs(filters.a2), 1.0f) << rate;
        // The check on a2 alone is not enough: poles at 1.1 and 0.5 give a2 = 0.55, which passes,
        // but a1 = -1.6 is larger in size than 1.55 and fails here.
        EXPECT_LT(std::fabs(filters.a1), 1.0f + filters.a2) << rate;
    }
}

TEST(VoiceFilters, FixedCornersAreHeldOnlyBelowFortyFourPointOneKilohertz)
{
    // The sound at 44.1 kHz and above depends on these corners to the last bit; below, a
    // held corner stays under Nyquist with room to spare.
    for (double rate : ratesAcrossTheRange())
        for (double hz : { 250.0, 5000.0, 20000.0 })
        {
            // The bound 0.4536 x rate is about 20004 Hz at 44.1 kHz, just above the highest
            // corner, so nothing needs holding from there up. At 40 kHz it is 18144 Hz, so the 20
            // kHz corner must come down, while 250 Hz fits even at 1 kHz.
            const double corner = limitedCorner(hz, rate);
            if (rate >= 44100.0)
                EXPECT_EQ(corner, hz) << rate;
            else
                EXPECT_LE(corner, 0.4536 * rate) << rate;
            // Limiting may only lower a corner, never raise it.
            EXPECT_LE(corner, hz) << rate;
        }
}

TEST(Filter3, OffPassesPathOneAndMixZeroClips)
{
    Filter3 f3;
    ModAccumulators mod;
    // Stages, frequency and mix are set to audible values on purpose, so any part of the effect
    // leaking through while it is off would show.
    f3.stages = 22;
    f3.frequency = 0.7f;
    f3.mix = 0.5f;
    f3.enable = 0.0f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float x = dist(rng);
        // Inputs go up to 2 in size and must come back unchanged, so the clipper has to be
        // bypassed as well.
        ASSERT_EQ(f3.process(mod.data(), x), x);
    }
    f3.enable = 1.0f;
    f3.mix = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        const float x = dist(rng);
        // With the effect on but no wet signal, only the clipper is left: 1.7 becomes 1 and 0.3
        // stays 0.3.
        ASSERT_EQ(f3.process(mod.data(), x), std::min(std::max(x, -1.0f), 1.0f));
    }
}

TEST(Filter3, NegativeMixCancelsAtLowFrequencies)
{
    // An all-pass chain is in phase at DC, so mix -0.5 subtracts half of a slow signal.
    Filter3 f3;
    ModAccumulators mod;
    f3.enable = 1.0f;
    f3.stages = 4;
    f3.frequency = 0.9f;
    f3.mix = -0.5f;
    float out = 0.0f;
    // Only the last output counts; the long run lets the chain settle on the constant input. With
    // mix -0.5 the dry and wet halves cancel, 0.2 - 0.2 = 0, and with +0.5 they add up to 0.4.
    for (int i = 0; i < 20000; ++i)
        out = f3.process(mod.data(), 0.4f);
    EXPECT_NEAR(out, 0.0f, 1e-3f);
    f3.mix = 0.5f;
    for (int i = 0; i < 20000; ++i)
        out = f3.process(mod.data(), 0.4f);
    EXPECT_NEAR(out, 0.4f, 1e-3f);
}

TEST(Filter3, FullFeedbackKeepsSoundingWithBoundedStates)
{
    for (float feedback : { 1.0f, -1.0f })
        for (float frequency : { 0.0f, 0.3f, 1.0f })
        {
            Filter3 f3;
            ModAccumulators mod;
            f3.enable = 1.0f;
            f3.stages = 24;
            f3.frequency = frequency;
            f3.feedback = feedback;
            f3.mix = 1.0f;
            double energy = 0.0;
            for (int i = 0; i < 200000; ++i)
            {
                // A sine keeps the loop busy and a click every 97 samples excites all frequencies.
                // Together they peak at 0.5 x 2 = 1.
                const float x = 0.5f * static_cast<float>(std::sin(i * 0.05) + (i % 97 == 0 ? 1.0 : 0.0));
                const float y = f3.process(mod.data(), x);
                ASSERT_TRUE(std::isfinite(y));
                ASSERT_LE(std::fabs(y), 1.0f);
                energy += static_cast<double>(y) * y;
            }
            // The clipped output could hide states that grow without end, so they are checked
            // directly after the long run.
            for (float s : f3.t)
                ASSERT_LE(std::fabs(s), 1e4f) << "feedback " << feedback << " frequency " << frequency;
            // The bounds above would also hold for a filter that has gone silent, so some output
            // energy is required.
            EXPECT_GT(energy, 1.0) << "feedback " << feedback << " frequency " << frequency;
        }
}

TEST(VoiceFilters, FusedAndPortableLaddersAgree)
{
    for (int type = 0; type < 4; ++type)
    {
        VoiceFilters portable, fused;
        for (VoiceFilters* f : { &portable, &fused })
        {
            f->setSampleRate(44100.0, 4);
            f->reset();
            f->type[0] = type;
            // Pairs type 0 with 3 and 1 with 2, so over the loop both filter positions run all
            // four types.
            f->type[1] = 3 - type;
            f->resonance[0] = 0.9f;
            f->resonance[1] = 0.5f;
            f->baseCutoff[0] = 70.0f;
            f->baseCutoff[1] = 90.0f;
            f->connection = VoiceFilters::parallel2;
        }
        // The only setting in which the two objects differ. They receive the same input and keep
        // their own states for the whole run.
        portable.useFusedKernels = false;
        ModAccumulators mod;
        VoiceControls controls;
        std::mt19937 rng(static_cast<unsigned>(type));
        std::uniform_real_distribution<float> dist(-0.8f, 0.8f);
        for (int i = 0; i < 4000; ++i)
        {
            float bus1[4], bus2[4];
            for (int s = 0; s < 4; ++s)
            {
                bus1[s] = dist(rng);
                bus2[s] = dist(rng);
            }
            portable.process(mod.data(), bus1, bus2, controls);
            fused.process(mod.data(), bus1, bus2, controls);
            // Near, not equal: a fused multiply-add rounds once where separate steps round twice,
            // and resonance feeds the small differences back. With parallel 2 each filter has its
            // own path, so the failing line tells which ladder disagrees.
            ASSERT_NEAR(portable.path1Value, fused.path1Value, 1e-3f) << "type " << type << " sample " << i;
            ASSERT_NEAR(portable.path2Value, fused.path2Value, 1e-3f) << "type " << type << " sample " << i;
        }
    }
}
