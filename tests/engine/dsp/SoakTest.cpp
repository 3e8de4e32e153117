/*
 * Plays a complete voice through rapidly changing random settings at six sample rates and checks
 * that its output stays finite and bounded, yet audible. For each rate a new voice is given its
 * rate, reset and bound to its tables before the first sample. At each block start a seeded
 * generator overwrites the voice's settings, modulation and controls, and then the block is
 * rendered sample by sample. The voice is not reset between blocks, so its filters meet each new
 * program with the signal of the last one still in them.
 */
#include "DspTestSupport.h"

#include "engine/dsp/VoiceDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zor::dsp;
using namespace zor::dsp::test;

namespace
{
// Loudest output a valid program can reach: gains stacked at their range ends
// (compensated resonant filters summed in parallel, +18 dB shelves, exciter and enhancer
// at full mix). Far above anything musical, far below a runaway.
constexpr float statedPeak = 400.0f;

class Randomiser
{
public:
    explicit Randomiser(unsigned seed) : rng(seed) {}

    // A value in lo..hi; half of the draws sit exactly on a range end.
    float pick(float lo, float hi)
    {
        // Kinds 2 and 3 both fall through to the uniform draw, so each end gets a quarter of the
        // draws. lo must not exceed hi.
        const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
        if (kind == 0)
            return lo;
        if (kind == 1)
            return hi;
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    }
    // Both ends are included, so pickInt(0, 1) is a coin toss.
    int pickInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Writes the voice's fields directly, so each value must already be in the form the field
    // takes; nothing here clamps it afterwards.
    void program(VoiceDsp& v, double rate)
    {
        auto& o = v.oscillators;
        int32_t flags[4];
        for (int i = 0; i < 4; ++i)
        {
            o.semitoneOffset[i] = static_cast<float>(pickInt(-36, 36));
            o.tune[i] = pick(-0.5f, 0.5f);
            o.sawLevel[i] = pick(0, 1);
            o.waveLevel[i] = pick(0, 1);
            o.pulseLevel[i] = i < 3 ? pick(0, 1) : 0.0f;
            o.pulseWidth[i] = i < 3 ? pick(0, 1) : 0.0f;
            o.bus1Gain[i] = static_cast<float>(pickInt(0, 1));
            o.bus2Gain[i] = static_cast<float>(pickInt(0, 1));
            flags[i] = o.syncFlag[i] = pickInt(0, 1);
            // One selection supplies the index and all three gains, which keeps them matched to
            // each other.
            const auto sel = Oscillators::waveSelection(pickInt(0, 61));
            o.waveIndex[i] = sel.waveIndex;
            o.waveGain[i] = sel.waveGain;
            o.inputLeftGain[i] = sel.inputLeftGain;
            o.inputRightGain[i] = sel.inputRightGain;
        }
        // Has to follow the loop, because it takes the flags of all four oscillators at once.
        Oscillators::computeSyncMasters(flags, o.syncMaster);
        o.noiseLevel[3] = pick(0, 1);
        o.loFiAmount[3] = pick(0, 1);
        const float analog = pick(0, 1);
        // The cube leaves the ends 0 and 1 where they are and pulls the middle down: 0.5 becomes
        // 0.125.
        o.analogAmount = analog * analog * analog;

        auto& f = v.filters;
        for (int i = 0; i < 2; ++i)
        {
            f.baseCutoff[i] = VoiceFilters::cutoffCurve(pick(0, 10));
            f.resonance[i] = pick(0, 1);
            f.keyTrack[i] = pick(-1, 1);
            f.breathAmount[i] = pick(-150, 150);
            f.breathSource[i] = pickInt(0, 4);
            f.type[i] = pickInt(0, 3);
        }
        f.connection = pickInt(0, 2);

        auto& f3 = v.filter3;
        f3.enable = static_cast<float>(pickInt(0, 1));
        f3.stages = pickInt(2, 24);
        f3.frequency = pick(0, 1);
        f3.feedback = pick(-1, 1);
        f3.mix = pick(-1, 1);

        auto& out = v.output;
        for (int a = 0; a < 2; ++a)
        {
            out.ampLevel[a] = pick(0, 1);
            out.ampBreathAmount[a] = pick(0, 1);
            out.ampBreathSource[a] = pickInt(0, 4);
        }
        const double lowDb = pick(-18, 18);
        const double highDb = pick(-18, 18);
        out.setShelves(lowDb, highDb, rate);
        out.exciterFrequency = pick(0, 1);
        out.exciterMix = pick(-1, 1);
        out.enhancerDelayLeft = pick(0, 0.05f);
        out.enhancerDelayRight = pick(0, 0.05f);
        out.enhancerMix = pick(-1, 1);
        out.masterLevel = pick(0, 1);
    }

    // Accumulators as eight slots at full depth can drive them.
    void modulation(float* mod)
    {
        for (int d = 0; d < numModDestinations; ++d)
        {
            float scale = 1.0f;
            if (d == dest::oscMasterPitch || d == dest::oscPitch(0) || d == dest::oscPitch(1) || d == dest::oscPitch(2)
                || d == dest::oscPitch(3))
                scale = 24.0f;
            else if (d == dest::filter1Frequency || d == dest::filter2Frequency)
                scale = 150.0f;
            else if (d == dest::enhancerDelay)
                scale = 0.05f;
            // A third of the destinations stay at zero. The others reach eight times their scale:
            // 192 for pitch, 1200 for filter frequency, 0.4 for the enhancer delay and 8
            // elsewhere.
            mod[d] = pickInt(0, 2) == 0 ? 0.0f : pick(-8.0f, 8.0f) * scale;
        }
    }

    std::mt19937 rng;
};
} // namespace

TEST(VoiceSoak, RandomProgramsAtRangeEndsStayFiniteAndBounded)
{
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        auto voice = std::make_unique<VoiceDsp>();
        voice->setSampleRate(rate);
        voice->reset();
        bindTestTables(voice->oscillators, rate, { 40, 60, 80 });
        for (int n = 0; n < Oscillators::numNotes; ++n)
            if (n != 40 && n != 60 && n != 80)
                voice->oscillators.setTable(0, n, sineTable());

        // The seed is the rate itself, so a failing rate replays the same draws. Every draw
        // advances one generator, so adding or moving one changes all that follow.
        Randomiser random(static_cast<unsigned>(rate));
        float mod[numModDestinations] = {};
        VoiceControls controls;
        float peak = 0.0f;
        const int blocks = 60;
        // A fortieth of a second, rounded down: 1102 samples at 44.1 kHz. Sixty blocks give about
        // 1.5 seconds per rate.
        const int blockLength = static_cast<int>(rate / 40.0);
        for (int b = 0; b < blocks; ++b)
        {
            random.program(*voice, rate);
            random.modulation(mod);
            controls.masterPitch = random.pick(-40.0f, 200.0f);
            controls.smoothedBreath = random.pick(0, 1);
            for (float& s : controls.breathSource)
                s = random.pick(0, 1);
            for (int i = 0; i < blockLength; ++i)
            {
                const float inL = static_cast<float>(std::sin(i * 0.05));
                const float inR = random.pick(-1, 1);
                float l, r;
                voice->renderSample(mod, controls, inL, inR, l, r);
                // Must come before the peak update: std::max keeps its first argument when
                // compared with a NaN, so a NaN would vanish from peak unnoticed.
                ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << "rate " << rate << " block " << b;
                peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
            }
            // Internal state is sampled once per block, to catch a filter running away even where
            // the output level hides it.
            for (int f = 0; f < 2; ++f)
                for (int k = 0; k < 4; ++k)
                    ASSERT_LE(std::fabs(voice->filters.stageOutput(f, k)), 4.0f);
            for (float t : voice->filter3.t)
                ASSERT_LE(std::fabs(t), 1e4f);
        }
        EXPECT_LT(peak, statedPeak) << "rate " << rate;
        EXPECT_GT(peak, 0.01f) << "rate " << rate; // the soak did make sound
        std::printf("rate %.0f: peak %.3f\n", rate, peak);
    }
}
