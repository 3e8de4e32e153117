/*
 * Renders blocks through ZorCore and checks both the samples and the state behind them: silence
 * and tail, the timing of stamped notes, envelopes, glide, LFO, pitch and modulation. Most tests
 * set parameters, render 4096 samples so that queued changes and their ramps settle, then play
 * notes and render again before reading. Sound comes from an audio input routed into an
 * oscillator, which makes the tests independent of the wave tables. Durations are measured by
 * rendering small blocks until a condition on the engine state holds.
 */
#include "CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

// OSC 1 plays the left audio input as its second waveform, so the voice sounds without
// the wave tables; breath is fully open.
std::unique_ptr<ZorCore> makeSoundingCore()
{
    auto core = makeTestCore(rate);
    core->setParameterValue(130, 1.0f); // OSC 1 Waveform 2: Ext.In L
    core->setParameterValue(4, 10.0f);  // OSC 1 TRI Level
    core->handleMidiMessage(0xb0, 2, 127, 0);
    // Lets the queued settings and the breath smoothing finish before the caller plays a note:
    // 4096 samples are about 93 ms, against 12 ms of smoothing by default.
    renderSamples(*core, 4096);
    return core;
}

std::vector<float> sineInput(int samples, double hz = 220.0)
{
    std::vector<float> in(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        in[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / rate));
    return in;
}

// Covers the half-open range from..to, which must not be empty because the sum is divided by its
// length.
double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Renders single-sample blocks until `done` holds; returns the number of samples.
template <typename Done>
int samplesUntil(ZorCore& core, int limit, int block, Done&& done)
{
    int n = 0;
    // These buffers limit block to 64. The condition is checked only between blocks, so the result
    // is a multiple of block and can be up to block - 1 samples late; if the condition never
    // holds, the result is limit rounded up to a whole block.
    float l[64], r[64];
    while (!done() && n < limit)
    {
        core.renderBlock(nullptr, nullptr, l, r, block);
        n += block;
    }
    return n;
}
} // namespace

TEST(Render, IdleBlocksAreExactZerosWhileLfosMove)
{
    auto core = makeTestCore(rate);
    // Filled with ones, so the zeros checked below must have been written by renderBlock.
    std::vector<float> l(512, 1.0f), r(512, 1.0f);
    core->lfoActivityCount[0] = 0;
    core->lfoActivitySum[0] = 0.0f;
    core->renderBlock(nullptr, nullptr, l.data(), r.data(), 512);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ(0.0f, l[static_cast<size_t>(i)]);
        ASSERT_EQ(0.0f, r[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(0, core->getTailCountdown());
    EXPECT_EQ(512, core->lfoActivityCount[0].load());
    EXPECT_GT(core->lfoActivitySum[0].load(), 0.0f);
}

TEST(Render, SilentUntilTheWaveTablesAreReady)
{
    ZorCore core; // waits for the shared tables, which no loading thread builds here
    // The bank is shared by the whole process, so once it is loaded the waiting state cannot be
    // observed and the test is skipped.
    if (WaveTableBank::getInstance().isReady())
        GTEST_SKIP() << "tables already loaded in this process";
    std::vector<float> in = sineInput(2048);
    core.setParameterValue(130, 1.0f);
    core.setParameterValue(4, 10.0f);
    core.handleMidiMessage(0xb0, 2, 127, 0);
    noteOn(core, 60);
    std::vector<float> out = renderSamples(core, 2048, 512, in.data());
    for (float v : out)
        ASSERT_EQ(0.0f, v);
    EXPECT_EQ(0, core.control.heldCount) << "the rings wait for the tables";
}

TEST(Render, SoundsThenEndsInExactZerosAfterTheTail)
{
    auto core = makeSoundingCore();
    const int total = 44100;
    std::vector<float> in = sineInput(total);
    noteOn(*core, 60);
    std::vector<float> held = renderSamples(*core, 8192, 512, in.data());
    EXPECT_GT(rms(held, 4096, 8192), 0.01);

    noteOff(*core, 60);
    std::vector<float> l(512), r(512);
    int firstIdle = -1;
    for (int pos = 0; pos + 512 <= total; pos += 512)
    {
        core->renderBlock(in.data() + pos, in.data() + pos, l.data(), r.data(), 512);
        bool zero = true;
        for (int i = 0; i < 512; ++i)
            zero = zero && l[static_cast<size_t>(i)] == 0.0f && r[static_cast<size_t>(i)] == 0.0f;
        // Records the end of the first block that leaves the countdown at 0. That block may still
        // carry the last of the tail, so exact zeros are required only from the next one on.
        if (core->getTailCountdown() == 0 && firstIdle < 0)
            firstIdle = pos + 512;
        if (firstIdle >= 0 && pos >= firstIdle)
            ASSERT_TRUE(zero) << "block at " << pos;
    }
    // Envelopes idle after at most ~15 ms (release 0), then 0.2 s of tail.
    ASSERT_GT(firstIdle, 0);
    // With a tail of 8821 samples and blocks of 512, the earliest possible value is 9216. The
    // upper bound adds 1024 samples for the envelopes to finish and 1024 for block rounding.
    EXPECT_GE(firstIdle, core->tailLength);
    EXPECT_LE(firstIdle, core->tailLength + 1024 + 1024);
}

TEST(Render, NoteStampedMidBlockActsAtItsTick)
{
    struct Case
    {
        uint32_t stamp;
        int tickStart;
    };
    // Notes take effect on a grid of 64 samples, with the stamp rounded down: 100 acts at 64 and
    // 511 at 448.
    const Case cases[] = { { 0, 0 }, { 63, 0 }, { 64, 64 }, { 100, 64 }, { 128, 128 }, { 511, 448 } };
    for (const auto& c : cases)
    {
        auto core = makeTestCore(rate);
        core->setParameterValue(56, 5.0f); // EG 1 Attack: a slow linear rise
        renderSamples(*core, 4096);
        noteOn(*core, 60, 100, c.stamp);
        renderSamples(*core, 512);
        // Setting 5.0 reads table index 50. For stamp 100 the envelope has risen for 512 - 64 =
        // 448 steps, and the tolerance of half a step makes an error of a single sample fail.
        const float step = core->getRateTables().attackTime[50];
        EXPECT_NEAR(step * static_cast<float>(512 - c.tickStart), core->envelopes[0].output, step * 0.5f) << c.stamp;
    }

    // And the sound: nothing before the tick, something after it.
    auto core = makeSoundingCore();
    // The input is non-zero from the first sample, so the 64 leading zeros show that the voice is
    // still silent, not the input.
    std::vector<float> in(512, 0.5f);
    noteOn(*core, 60, 100, 100);
    std::vector<float> out = renderSamples(*core, 512, 512, in.data());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0.0f, out[static_cast<size_t>(i)]) << i;
    EXPECT_GT(rms(out, 64, 512), 1e-4);
}

TEST(Render, AnEntryStampedPastTheBlockDoesNotHoldBackLaterOnes)
{
    auto core = makeTestCore(rate);
    renderSamples(*core, 4096);
    // Entries of one ring are taken in order. If this one stayed queued until its stamp came up,
    // the note at 0 pushed after it would have to wait as well.
    noteOn(*core, 62, 100, 5000); // past the end of a 512-sample block
    renderSamples(*core, 512);
    EXPECT_EQ(62, core->control.currentNote);
    EXPECT_EQ(1, core->control.heldCount);
    noteOn(*core, 67, 100, 0);
    renderSamples(*core, 64);
    EXPECT_EQ(67, core->control.currentNote);

    // Controller values past the 0..127 range are held to it.
    core->handleController(2, 1000, 0);
    renderSamples(*core, 64);
    EXPECT_FLOAT_EQ(127.0f * 128.0f / 16383.0f, core->control.rawBreath);
}

TEST(Render, EnvelopeAttackAndReleaseTimes)
{
    auto core = makeTestCore(rate);
    core->setParameterValue(56, 0.0f);  // attack 0
    core->setParameterValue(57, 0.0f);  // decay 0
    core->setParameterValue(58, 10.0f); // sustain 10
    core->setParameterValue(59, 10.0f); // release 10
    renderSamples(*core, 4096);

    noteOn(*core, 60);
    // One sample is rendered first so that the note is taken and the attack begins. Before that
    // the stage is not 0, and the wait below would end at once; the 1 + counts this sample.
    renderSamples(*core, 1, 1);
    ASSERT_EQ(0, core->envelopes[0].stage);
    const int attack = 1 + samplesUntil(*core, 10000, 1, [&] { return core->envelopes[0].stage != 0; });
    // 2.81 ms; the stage ends in the sample whose countdown reaches 0.
    EXPECT_NEAR(2.81e-3 * rate, attack, 2.0);
    EXPECT_FLOAT_EQ(1.0f, core->envelopes[0].output);

    // Gives the short decay time to reach the sustain level, so that the release starts from a
    // settled envelope.
    renderSamples(*core, 4096);
    noteOff(*core, 60);
    const int release = samplesUntil(*core, 400000, 64, [&] { return core->envelopes[0].stage == 4; });
    EXPECT_NEAR(7.19 * rate, release, 0.003 * 7.19 * rate); // 0.3 %, about 21 ms
    EXPECT_EQ(0.0f, core->envelopes[0].output);
}

TEST(Render, GlideTimeAndRate)
{
    struct Case
    {
        float mode; // 0 Time, 1 Rate
        int to;
        double seconds;
    };
    // In Time mode any interval takes the same 1.5 s, whether one semitone or twelve. In Rate mode
    // the time grows with the interval: 1.5 s for 12 semitones and 3 s for 24.
    const Case cases[] = { { 0, 72, 1.5 }, { 0, 61, 1.5 }, { 1, 72, 1.5 }, { 1, 84, 3.0 } };
    for (const auto& c : cases)
    {
        auto core = makeTestCore(rate);
        core->setParameterValue(120, 10.0f); // glide speed 10
        core->setParameterValue(118, 0.0f);  // not scaled by the glide controller
        core->setParameterValue(119, c.mode);
        renderSamples(*core, 4096);
        noteOn(*core, 60);
        renderSamples(*core, 64);
        EXPECT_EQ(60.0f, core->control.glidePitch) << "no glide from silence";
        noteOn(*core, c.to);
        // The exact comparison works because the glide finishes on the target itself. For 1.5 s
        // the tolerance is 0.012 * 66150, about 794 samples.
        const int n = samplesUntil(*core, 300000, 64, [&] { return core->control.glidePitch == static_cast<float>(c.to); });
        // The per-sample step lands on whole float steps of the pitch, which makes a glide
        // up to about 1 % short; the tolerance allows for that and one block.
        EXPECT_NEAR(c.seconds * rate, n, 0.012 * c.seconds * rate) << c.mode << " to " << c.to;
    }
}

TEST(Render, NoGlideWithoutSpeedControllerOrSwitch)
{
    struct Case
    {
        float speed;
        float midiEnabled;
        int cc65;
    };
    // Each row removes one condition for a glide: the speed is 0, the speed is scaled by a glide
    // controller that has not been moved, or controller 65 is at 63, just below its on threshold
    // of 64.
    const Case cases[] = { { 0, 0, 127 }, { 10, 1, 127 }, { 10, 0, 63 } };
    for (const auto& c : cases)
    {
        auto core = makeTestCore(rate);
        core->setParameterValue(120, c.speed);
        core->setParameterValue(118, c.midiEnabled);
        core->handleMidiMessage(0xb0, 65, static_cast<uint8_t>(c.cc65), 0);
        renderSamples(*core, 4096);
        noteOn(*core, 60);
        renderSamples(*core, 64);
        noteOn(*core, 72);
        renderSamples(*core, 64);
        EXPECT_EQ(72.0f, core->control.glidePitch) << c.speed << " " << c.midiEnabled << " " << c.cc65;
    }
}

TEST(Render, LfoSpeedTwoRunsAtFourHertz)
{
    auto core = makeTestCore(rate);
    renderSamples(*core, 4096);
    int wraps = 0;
    float previous = core->lfos[0].phase;
    const float start = previous;
    // The condition always returns false, so this runs for the full five seconds and serves only
    // to watch the phase. A wrap shows as a drop in phase; at 4 Hz the phase moves about 0.006
    // cycles per 64 samples, so none is missed.
    const int rendered = samplesUntil(*core, static_cast<int>(rate) * 5, 64, [&] {
        if (core->lfos[0].phase < previous)
            ++wraps;
        previous = core->lfos[0].phase;
        return false;
    });
    const double cycles = wraps + (core->lfos[0].phase - start);
    // 4 Hz, within 0.1 % (float phase accumulation).
    EXPECT_NEAR(4.0, cycles * rate / rendered, 0.004);
}

TEST(Render, MasterPitchSumsBendGlideTuningTransposeAndMasterTune)
{
    auto core = makeTestCore(rate);
    core->setA4Frequency(445.0);
    core->setParameterValue(116, 12.0f);  // transpose
    core->setParameterValue(128, 50.0f);  // master tune
    core->setParameterValue(117, 2.0f);   // bend range
    renderSamples(*core, 4096);
    noteOn(*core, 69);
    core->handleMidiMessage(0xe0, 0, 0x60, 0); // bend +0.5
    renderSamples(*core, 4096);
    // Terms in order: the key, transpose, 50 cents of master tune, range 2 times bend 0.5, and the
    // tuning offset. They add up to about 82.696 semitones.
    const double expected = 69.0 + 12.0 + 0.5 + 2.0 * 0.5 + 12.0 * std::log2(445.0 / 440.0);
    EXPECT_NEAR(expected, core->control.masterPitch, 1e-4);
}

TEST(Render, ModulationSlotProducts)
{
    auto core = makeTestCore(rate);
    core->setParameterValue(88, 9.0f);  // MOD 2 Source 1: Velocity (+)
    core->setParameterValue(89, 0.0f);  // Source 2: None (1)
    core->setParameterValue(90, 33.0f); // Filter 3 Mix
    core->setParameterValue(91, 5.0f);  // depth 0.5
    core->setParameterValue(92, 0.0f);  // MOD 3 Source 1: None (0) contributes nothing
    core->setParameterValue(94, 42.0f); // Exciter Mix
    core->setParameterValue(95, 10.0f);
    renderSamples(*core, 4096);
    noteOn(*core, 60, 127);
    renderSamples(*core, 4096);
    // A slot adds source 1 * source 2 * depth to the accumulator of its destination number. Full
    // velocity gives 1 * 1 * 0.5 = 0.5; None counts as 1 for source 2 but as 0 for source 1, which
    // silences MOD 3.
    EXPECT_NEAR(0.5f, core->modAccumulator[33], 1e-6f);
    EXPECT_EQ(0.0f, core->modAccumulator[42]);

    core->setParameterValue(89, 1.0f); // Source 2: Breath (+), closed -> product 0
    renderSamples(*core, 4096);
    EXPECT_EQ(0.0f, core->modAccumulator[33]);

    // The default slot: EG 1 (+) -> OSC 1 Pitch, depth 0.1, 24 semitones.
    EXPECT_NEAR(core->envelopes[0].output * 24.0f * 0.1f, core->modAccumulator[3], 1e-5f);
}

TEST(Render, VibratoIsHighPassedAndSmoothed)
{
    auto core = makeTestCore(rate);
    noteOn(*core, 60);
    renderSamples(*core, 512);
    core->handleMidiMessage(0xb0, 1, 127, 0);
    renderSamples(*core, 2205); // 50 ms
    // The jump of the controller has to get through within 50 ms, although a position that is then
    // held decays to nearly nothing over the next two seconds.
    EXPECT_GT(core->filteredVibrato.load(), 0.3f);
    renderSamples(*core, 44100 * 2);
    EXPECT_LT(std::fabs(core->filteredVibrato.load()), 0.01f) << "a held position fades out";
}

TEST(Render, EnvelopeRateDestinationShortensTheStage)
{
    auto timeAttack = [](bool modulated) {
        auto core = makeTestCore(rate);
        core->setParameterValue(56, 5.0f); // EG 1 Attack: about 0.16 s
        if (modulated)
        {
            core->setParameterValue(88, 9.0f);   // Velocity (+)
            core->setParameterValue(90, 37.0f);  // EG 1 Rate
            core->setParameterValue(91, 10.0f);  // depth 1: the setting drops to 0
        }
        renderSamples(*core, 4096);
        noteOn(*core, 60, 127);
        // Starts the attack before the wait, which would otherwise see a stage other than 0 and
        // stop immediately.
        renderSamples(*core, 1, 1);
        return 1 + samplesUntil(*core, 20000, 1, [&] { return core->envelopes[0].stage != 0; });
    };
    const int plain = timeAttack(false);
    const int fast = timeAttack(true);
    EXPECT_NEAR(0.1626 * rate, plain, 0.01 * 0.1626 * rate);
    // The velocity ramp takes about 220 samples and the shortest attack about 124, together 344,
    // which leaves a small margin below 400.
    EXPECT_LT(fast, 400) << "velocity ramps in over 5 ms, then the attack runs at its shortest";
}

TEST(Render, InputsMayBeTheOutputBuffers)
{
    auto a = makeSoundingCore();
    auto b = makeSoundingCore();
    noteOn(*a, 60);
    noteOn(*b, 60);
    const std::vector<float> in = sineInput(4096);
    std::vector<float> outL(4096), outR(4096);
    std::vector<float> inPlaceL = in, inPlaceR = in;
    for (int pos = 0; pos < 4096; pos += 256)
    {
        // Both engines get the same settings, notes, input and block size; only the second reads
        // and writes the same memory. Any output written before the input it overwrites was read
        // would make the two differ.
        a->renderBlock(in.data() + pos, in.data() + pos, outL.data() + pos, outR.data() + pos, 256);
        b->renderBlock(inPlaceL.data() + pos, inPlaceR.data() + pos, inPlaceL.data() + pos, inPlaceR.data() + pos, 256);
    }
    // Two silent engines would also match, so the comparison counts only if there is sound.
    EXPECT_GT(rms(outL, 2048, 4096), 0.01);
    for (size_t i = 0; i < outL.size(); ++i)
    {
        ASSERT_EQ(outL[i], inPlaceL[i]) << i;
        ASSERT_EQ(outR[i], inPlaceR[i]) << i;
    }
}
