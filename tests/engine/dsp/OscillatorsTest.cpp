/*
 * Drives the oscillator bank one base-rate sample at a time and checks its pitch, pulse shape,
 * hard sync, audio input, FM, noise and limits. The fixture prepares the bank in a fixed order,
 * and each test then sets the levels and modulation it needs. Results are read from bus 1 or
 * straight from state such as phase, note and increment. Each call yields several oversampled
 * values, so spectra and pitches are measured against the base rate times the oversampling factor.
 * State carries over between renders within a test unless it calls reset.
 */
#include "DspTestSupport.h"

#include "engine/dsp/Oscillators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace zor::dsp;
using namespace zor::dsp::test;

namespace
{
// The note list names the notes whose tables get bound. The tests of pitch limits and of noise
// pass an empty list.
struct OscillatorFixture
{
    Oscillators osc;
    ModAccumulators mod;
    double rate;

    explicit OscillatorFixture(double sampleRate, std::initializer_list<int> notes) : rate(sampleRate)
    {
        osc.setSampleRate(rate, oversamplingForRate(rate));
        osc.reset();
        bindTestTables(osc, rate, notes);
        // Comes last in the set-up, so the levels a test raises afterwards are the ones that
        // count.
        silenceAll(osc);
    }

    // Renders base-rate samples and collects bus 1 at the oversampled rate.
    std::vector<float> renderBus1(int samples, float masterPitch, float inL = 0.0f, float inR = 0.0f)
    {
        std::vector<float> out;
        out.reserve(static_cast<size_t>(samples * osc.oversampling));
        for (int i = 0; i < samples; ++i)
        {
            // Each call overwrites the bus, so its values are copied out before the next one.
            osc.process(mod.data(), masterPitch, inL, inR);
            for (int s = 0; s < osc.oversampling; ++s)
                out.push_back(osc.bus1[s]);
        }
        return out;
    }
    double oversampledRate() const { return rate * osc.oversampling; }
};
} // namespace

// The sounding pitch is the sum of master pitch, semitones and tune, and the table is that of the
// whole note at or below it: 81 - 0.5 = 80.5 reads note 80, and 40.25 reads note 40.
struct PitchCase
{
    double rate;
    float masterPitch;
    float semis;
    float tune;
    int expectedNote; // the table the oscillator must read
    double expectedHz;
};

TEST(Oscillators, SawSoundsAtItsPitchWithinOneCent)
{
    const PitchCase cases[] = {
        { 44100.0, 69.0f, 0.0f, 0.0f, 69, 440.0 },
        { 48000.0, 57.0f, 12.0f, 0.0f, 69, 440.0 },
        { 44100.0, 40.0f, 0.0f, 0.25f, 40, 440.0 * std::pow(2.0, (40.25 - 69.0) / 12.0) },
        { 96000.0, 93.0f, -2.0f, 0.0f, 91, 440.0 * std::pow(2.0, (91.0 - 69.0) / 12.0) },
        { 22050.0, 81.0f, 0.0f, -0.5f, 80, 440.0 * std::pow(2.0, (80.5 - 69.0) / 12.0) },
    };
    for (const auto& c : cases)
    {
        OscillatorFixture f(c.rate, { c.expectedNote });
        f.osc.sawLevel[0] = 1.0f;
        f.osc.bus1Gain[0] = 1.0f;
        f.osc.semitoneOffset[0] = c.semis;
        f.osc.tune[0] = c.tune;
        // One second of sound. Even the lowest case, about 83.6 Hz, then has over 80 cycles to
        // measure, which a limit of one cent needs.
        const auto out = f.renderBus1(static_cast<int>(c.rate), c.masterPitch);
        const double hz = zeroCrossingFrequency(out, f.oversampledRate());
        EXPECT_NEAR(centsBetween(hz, c.expectedHz), 0.0, 1.0) << "rate " << c.rate << " pitch " << c.masterPitch;
        // A quarter of the table's amplitude on the bus.
        const float peak = *std::max_element(out.begin(), out.end());
        EXPECT_NEAR(peak, 0.25f, 0.02f);
    }
}

TEST(Oscillators, PulseWidthHalfIsSquareAndEndsAreSilent)
{
    OscillatorFixture f(44100.0, { 69 });
    f.osc.pulseLevel[0] = 1.0f;
    f.osc.bus1Gain[0] = 1.0f;

    f.osc.pulseWidth[0] = 0.5f;
    const auto square = f.renderBus1(44100, 69.0f);
    const double fundamental = tonePower(square, 440.0, f.oversampledRate());
    EXPECT_GT(fundamental, 1e-3);
    // A square has no even harmonics.
    EXPECT_LT(tonePower(square, 880.0, f.oversampledRate()), fundamental * 1e-4);
    EXPECT_LT(tonePower(square, 1760.0, f.oversampledRate()), fundamental * 1e-4);
    // The third harmonic of an ideal square has a third of the fundamental's amplitude and so a
    // ninth of its power, about 0.11; the bound sits at roughly half of that.
    EXPECT_GT(tonePower(square, 1320.0, f.oversampledRate()), fundamental * 0.05);

    // 1.4 lies past the end of the range and must act like 1. The silence has to be exact, with no
    // rounding residue.
    for (float width : { 0.0f, 1.0f, 1.4f })
    {
        f.osc.pulseWidth[0] = width;
        const auto out = f.renderBus1(4410, 69.0f);
        EXPECT_EQ(rms(out), 0.0) << "width " << width;
    }
    // The master width destination moves it too.
    f.osc.pulseWidth[0] = 0.0f;
    f.mod[dest::oscMasterPwmWidth] = 0.5f;
    EXPECT_GT(rms(f.renderBus1(4410, 69.0f)), 0.05);
}

TEST(Oscillators, HardSyncRestartsAtTheMasterPeriod)
{
    OscillatorFixture f(44100.0, { 48, 55 });
    int32_t flags[4] = { 0, 1, 0, 0 };
    f.osc.syncFlag[1] = 1;
    // Writes the masters into the bank. With only oscillator 1 flagged, its nearest unsynced
    // neighbour below is oscillator 0.
    Oscillators::computeSyncMasters(flags, f.osc.syncMaster);
    ASSERT_EQ(f.osc.syncMaster[1], 0);
    f.osc.semitoneOffset[1] = 7.0f;
    f.osc.sawLevel[1] = 1.0f;
    f.osc.bus1Gain[1] = 1.0f;

    // One step per call (the flags describe the last step): the 4-times rate at os = 1.
    f.osc.setSampleRate(4 * 44100.0, 1);
    int masterWraps = 0;
    for (int i = 0; i < 4 * 44100; ++i)
    {
        f.osc.process(f.mod.data(), 48.0f, 0.0f, 0.0f);
        if (f.osc.wrapFlag[0] != 0)
        {
            ++masterWraps;
            ASSERT_NE(f.osc.wrapFlag[1], 0);
            // At a sync the phase restarts from 0 at the master's wrap, which falls between two
            // steps, and then runs for the rest of the step. Note 55 (196 Hz) at 176400 steps per
            // second has an increment of about 0.00111, so a wrap half a step ago leaves a phase
            // of about 0.00056.
            EXPECT_NEAR(f.osc.phase[1], f.osc.timeSinceWrap[0] * f.osc.increment[1], 1e-6f);
            EXPECT_FLOAT_EQ(f.osc.timeSinceWrap[1], f.osc.timeSinceWrap[0]);
        }
    }
    // Note 48 is about 130.8 Hz, so one second has about 131 wraps. This makes sure the checks
    // inside the condition really ran.
    EXPECT_GT(masterWraps, 100);
    // Back to four steps per sample, which oversampledRate() relies on below.
    f.osc.setSampleRate(44100.0, 4);

    // The synced oscillator's sound repeats at the master's period: its fundamental is
    // the master's pitch (note 48), not its own (note 55).
    const auto out = f.renderBus1(44100, 48.0f);
    const double rateOs = f.oversampledRate();
    const double master = 440.0 * std::pow(2.0, (48 - 69) / 12.0);
    const double own = 440.0 * std::pow(2.0, (55 - 69) / 12.0);
    EXPECT_GT(tonePower(out, master, rateOs), 1e-4);
    // A sound that repeats at 130.8 Hz has partials only at multiples of it (130.8, 261.6 and so
    // on), and 196 Hz lies between two of them.
    EXPECT_LT(tonePower(out, own, rateOs), tonePower(out, master, rateOs) * 0.1);
}

// The search goes down from the oscillator below and ignores the oscillator's own flag. With flags
// 1, 1, 0, 1, oscillator 2 passes over 1 and 0, both synced, and ends at the virtual master, while
// oscillator 3 takes oscillator 2.
TEST(Oscillators, SyncMastersFollowTheNearestUnsyncedOscillator)
{
    struct Case
    {
        int32_t flags[4];
        int32_t masters[4];
    };
    const int vm = Oscillators::virtualMaster;
    const Case cases[] = {
        { { 0, 0, 0, 0 }, { vm, 0, 1, 2 } },
        { { 0, 1, 0, 0 }, { vm, 0, 0, 2 } },
        { { 1, 1, 0, 1 }, { vm, vm, vm, 2 } },
        { { 1, 1, 1, 1 }, { vm, vm, vm, vm } },
    };
    for (const auto& c : cases)
    {
        int32_t masters[4];
        Oscillators::computeSyncMasters(c.flags, masters);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(masters[i], c.masters[i]);
    }
}

TEST(Oscillators, AudioInputAsSecondWaveform)
{
    struct Case
    {
        int item;
        float expected; // bus 1 for left 0.3, right -0.2
    };
    // Item 0 adds both sides, items 1 and 2 take one side at double gain. With the bus factor of a
    // quarter the results are 0.025, 0.15 and -0.1.
    const Case cases[] = {
        { 0, 0.25f * (0.3f - 0.2f) },
        { 1, 0.25f * 2.0f * 0.3f },
        { 2, 0.25f * 2.0f * -0.2f },
    };
    for (const auto& c : cases)
    {
        OscillatorFixture f(44100.0, { 60 });
        const auto sel = Oscillators::waveSelection(c.item);
        f.osc.waveIndex[0] = sel.waveIndex;
        f.osc.waveGain[0] = sel.waveGain;
        f.osc.inputLeftGain[0] = sel.inputLeftGain;
        f.osc.inputRightGain[0] = sel.inputRightGain;
        f.osc.waveLevel[0] = 1.0f;
        f.osc.bus1Gain[0] = 1.0f;
        const auto out = f.renderBus1(64, 60.0f, 0.3f, -0.2f);
        for (float v : out)
            ASSERT_NEAR(v, c.expected, 1e-6f) << "item " << c.item;
    }
    // From item 3 on the items are tables, with an index two below the item: 3 gives 1 and 61
    // gives 59.
    const auto tri = Oscillators::waveSelection(3);
    EXPECT_EQ(tri.waveIndex, 1);
    EXPECT_EQ(tri.waveGain, 1.0f);
    EXPECT_EQ(Oscillators::waveSelection(61).waveIndex, 59);
}

TEST(Oscillators, PitchIsHeldBetweenZeroAndTheTop)
{
    OscillatorFixture f(44100.0, {});
    f.osc.semitoneOffset[0] = 36.0f;
    f.mod[dest::oscPitch(0)] = 24.0f;
    f.osc.semitoneOffset[1] = -36.0f;
    f.mod[dest::oscMasterPitch] = -24.0f;
    f.osc.process(f.mod.data(), 150.0f, 0.0f, 0.0f);
    // 150 + 36 + 24 - 24 is 186, which is held at 172. In the next call oscillator 1 gets 10 - 36
    // - 24 = -50 and is held at 0.
    EXPECT_EQ(f.osc.pitch[0], 172.0f);
    EXPECT_EQ(f.osc.note[0], 172);
    // noteIncrement counts cycles per base-rate sample, and the bank takes four steps per sample
    // here.
    EXPECT_FLOAT_EQ(f.osc.increment[0], f.osc.noteIncrement[172] / 4.0f);
    f.osc.process(f.mod.data(), 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(f.osc.pitch[1], 0.0f);
    EXPECT_EQ(f.osc.note[1], 0);
    EXPECT_FLOAT_EQ(f.osc.increment[1], f.osc.noteIncrement[0] / 4.0f);
    // A pitch that is not a number plays the lowest note in every lane and in the master.
    f.mod[dest::oscPitch(0)] = 0.0f;
    f.mod[dest::oscMasterPitch] = 0.0f;
    f.osc.semitoneOffset[0] = f.osc.semitoneOffset[1] = 0.0f;
    // Clamping alone may let NaN through, and converting NaN to an integer note is undefined, so
    // it must be replaced before the note serves as an index.
    f.osc.process(f.mod.data(), std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    EXPECT_EQ(f.osc.masterOscNote, 0);
    EXPECT_EQ(f.osc.masterOscIncrement, f.osc.noteIncrement[0] / 4.0f);
    EXPECT_EQ(f.osc.note[0], 0);
    EXPECT_EQ(f.osc.increment[0], f.osc.noteIncrement[0] / 4.0f);
}

TEST(Oscillators, StrongFmReadsTheWrappedPositionAndStaysInRange)
{
    for (float fm : { -9.7f, -23.3f, 0.31f, 9.99f, 40.5f })
    {
        OscillatorFixture f(44100.0, { 69 });
        f.osc.sawLevel[0] = 1.0f;
        f.osc.bus1Gain[0] = 1.0f;
        f.mod[dest::oscFm(0)] = fm;
        const float* table = sawTable(69, 44100.0);
        for (int i = 0; i < 500; ++i)
        {
            // process() advances the phase, so the starting value has to be saved first.
            const float phaseBefore = f.osc.phase[0];
            f.osc.process(f.mod.data(), 69.0f, 0.0f, 0.0f);
            // The first step reads at the phase the sample started with.
            const double x = static_cast<double>(phaseBefore) + 10.0 + fm;
            // floor, unlike truncation, also wraps negative positions upwards: phase 0.25 with FM
            // -23.3 gives -13.05, and -13.05 + 14 = 0.95. The added 10 is a whole number of cycles
            // and does not change the result.
            const double r = x - std::floor(x);
            const double pos = r * Oscillators::tableSize;
            const int j = static_cast<int>(pos) & (Oscillators::tableSize - 1);
            const double t = pos - std::floor(pos);
            // The table is one cycle, so the neighbour of its last entry is entry 0.
            const double expected = table[j] + (table[(j + 1) & (Oscillators::tableSize - 1)] - table[j]) * t;
            ASSERT_NEAR(f.osc.bus1[0], 0.25 * expected, 2e-3) << "fm " << fm;
            ASSERT_LE(std::fabs(f.osc.bus1[0]), 0.26f);
        }
    }
}

TEST(Oscillators, PhaseStaysBelowOneAtTheTopPitchOnLowRates)
{
    // At 22.05 kHz the top pitch moves more than a cycle per oversampled step.
    OscillatorFixture f(22050.0, { 172 });
    f.osc.sawLevel[0] = 1.0f;
    f.osc.bus1Gain[0] = 1.0f;
    f.osc.semitoneOffset[0] = 36.0f;
    for (int i = 0; i < 1000; ++i)
    {
        // 160 + 36 is held at 172, about 168.8 kHz. With four steps per sample that is an
        // increment of about 1.91, so a phase of 0.95 becomes 2.86 and must lose two whole cycles,
        // not one.
        f.osc.process(f.mod.data(), 160.0f, 0.0f, 0.0f);
        ASSERT_GE(f.osc.phase[0], 0.0f);
        ASSERT_LT(f.osc.phase[0], 1.0f);
        ASSERT_TRUE(std::isfinite(f.osc.bus1[3]));
    }
    // Confirms that the loop really ran with more than a cycle per step.
    ASSERT_GT(f.osc.increment[0], 1.0f);
}

TEST(Oscillators, NoiseIsTheSameInEveryLaneAndLoFiHoldsIt)
{
    OscillatorFixture f(44100.0, {});
    // Lo-fi 0 takes a new value every step, identical in all lanes.
    for (int i = 0; i < 50; ++i)
    {
        f.osc.process(f.mod.data(), 60.0f, 0.0f, 0.0f);
        for (int l = 1; l < 4; ++l)
            ASSERT_EQ(f.osc.heldNoise[l], f.osc.heldNoise[0]);
        ASSERT_LE(std::fabs(f.osc.heldNoise[3]), 0.951f);
    }

    // Amount 1 holds each value for 40 steps.
    f.osc.reset();
    f.osc.loFiAmount[3] = 1.0f;
    f.osc.noiseLevel[3] = 1.0f;
    f.osc.bus1Gain[3] = 1.0f;
    const auto out = f.renderBus1(200, 60.0f);
    int changes = 0;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] != out[i - 1])
            ++changes;
    // 200 samples give 800 values, or 20 holds of 40 with 19 changes between them. The reset above
    // makes the first hold start at the first value; a partial last hold would add one more
    // change.
    EXPECT_EQ(changes, static_cast<int>(out.size()) / 40 - 1 + (out.size() % 40 != 0 ? 1 : 0));
    EXPECT_GT(rms(out), 0.05);

    // The "OSC 4 PWM Phase" destination moves the lo-fi amount.
    f.osc.reset();
    f.osc.loFiAmount[3] = 0.0f;
    f.mod[dest::osc4PwmPhase] = 1.0f;
    // Ten samples at four steps each are 40 values, exactly one hold.
    const auto held = f.renderBus1(10, 60.0f);
    for (size_t i = 1; i < held.size(); ++i)
    {
        if (i % 40 != 0)
            ASSERT_EQ(held[i], held[i - 1]);
    }
}
