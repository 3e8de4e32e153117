/*
 * Each test sets parameters by index and then looks at two places, the value kept in
 * program.values and the field the audio code reads. The stored value and the atomic time
 * constants are checked straight after the call, while the voice, LFO, envelope and modulation
 * fields are reached only through rendering. A test therefore calls settle() between setting a
 * parameter and reading such a field. The tests also cover input that must change nothing:
 * non-finite values, placeholder indices and an index past the table.
 */
#include "CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using Writer = ZorCore::Writer;

namespace
{
// Long enough for every 0.05 s ramp to finish.
void settle(ZorCore& core) { renderSamples(core, 4096); }
} // namespace

TEST(Setters, CutoffCurve)
{
    // The points lie on a piecewise linear curve: 2.4 gives 2.4 x 20 - 12 = 36, the middle stretch
    // rises by 10 per knob unit (5.05 gives 36 + 2.65 x 10 = 62.5), and the last stretch by 40. A
    // knob value of 20 is past the end and must give the same 148 as 10.
    struct Case
    {
        float knob, semitones;
    };
    const Case cases[] = { { 10, 148 }, { 0, -12 }, { 1.7f, 22 }, { 9.5f, 128 }, { 2.4f, 36 }, { 8.4f, 96 },
                           { 9.0f, 108 }, { 5.05f, 62.5f }, { 20, 148 } };
    auto core = makeTestCore();
    for (const auto& c : cases)
    {
        EXPECT_NEAR(c.semitones, ZorCore::cutoffCurve(c.knob), 1e-4f) << c.knob;
        // The same point goes through the parameter path too, so the static curve and the value
        // that reaches filter 1 cannot drift apart.
        core->setParameterValue(37, c.knob);
        settle(*core);
        EXPECT_NEAR(c.semitones, core->voice.filters.baseCutoff[0], 1e-4f) << c.knob;
    }
}

TEST(Setters, ClampStoreAndConvert)
{
    auto core = makeTestCore();
    // stored is the clamped value in the parameter's own units, expected is what the audio code
    // reads after scaling. For index 72, 11 is clamped to 10 and then becomes 1.0. For index 10,
    // -7.9 is stored whole but becomes -7, so the conversion truncates toward zero instead of
    // rounding down. For index 26, 0.7 acts as a switch and becomes a full gain of 1.
    struct Case
    {
        unsigned index;
        float value;
        float stored;
        const float* internal;
        float expected;
    };
    auto& osc = core->voice.oscillators;
    auto& out = core->voice.output;
    const Case cases[] = {
        { 1, 40.0f, 36.0f, &osc.semitoneOffset[0], 36.0f },
        { 10, -7.9f, -7.9f, &osc.semitoneOffset[1], -7.0f },
        { 2, 25.0f, 25.0f, &osc.tune[0], 0.25f },
        { 21, 5.0f, 5.0f, &osc.sawLevel[2], 0.5f },
        { 32, 10.0f, 10.0f, &osc.noiseLevel[3], 1.0f },
        { 33, 4.0f, 4.0f, &osc.loFiAmount[3], 0.4f },
        { 24, 2.0f, 2.0f, &osc.pulseWidth[2], 0.2f },
        { 26, 0.7f, 0.7f, &osc.bus2Gain[2], 1.0f },
        { 40, -10.0f, -10.0f, &core->voice.filters.breathAmount[0], -150.0f },
        { 44, 5.0f, 5.0f, &core->voice.filters.keyTrack[1], 0.5f },
        { 50, -3.0f, -3.0f, &core->voice.filter3.feedback, -0.3f },
        { 55, 2.0f, 2.0f, &out.ampBreathAmount[1], 0.2f },
        { 58, 3.0f, 3.0f, &core->envelopes[0].sustain, 0.3f },
        { 72, 11.0f, 10.0f, &core->envelopes[3].decay, 1.0f },
        { 87, -20.0f, -10.0f, &core->modSlots[0].depth, -1.0f },
        { 117, 12.0f, 12.0f, &core->control.bendRange, 12.0f },
        { 116, -30.0f, -24.0f, &core->control.transpose, -24.0f },
        { 120, 10.0f, 10.0f, &core->control.glideSpeed, 1.0f },
        { 125, 50.0f, 50.0f, &out.enhancerDelayLeft, 0.05f },
        { 127, -10.0f, -10.0f, &out.enhancerMix, -1.0f },
        { 128, -50.0f, -50.0f, &core->control.masterTune, -0.5f },
        { 129, 5.0f, 5.0f, &out.masterLevel, 0.5f },
        { 151, 5.0f, 5.0f, &osc.analogAmount, 0.125f },
    };
    for (const auto& c : cases)
    {
        core->setParameterValue(c.index, c.value);
        // Compared exactly and before any rendering: clamping and storing happen inside the call
        // itself.
        EXPECT_EQ(c.stored, core->program.values[c.index]) << c.index;
    }
    // One settle serves the whole table, because each row writes a different field and the ramps
    // run side by side.
    settle(*core);
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, *c.internal, 1e-5f) << c.index;

    // These targets are integers, so they are compared exactly. 30 ends as 24 stages and 9 as
    // source 4, while 2, 0 and 3 arrive unchanged.
    core->setParameterValue(48, 30.0f);
    core->setParameterValue(46, 2.0f);
    core->setParameterValue(36, 0.0f);
    core->setParameterValue(147, 3.0f);
    core->setParameterValue(148, 9.0f);
    settle(*core);
    EXPECT_EQ(24, core->voice.filter3.stages);
    EXPECT_EQ(2, core->voice.filters.connection);
    EXPECT_EQ(0, core->voice.filters.type[0]);
    EXPECT_EQ(3, core->voice.filters.breathSource[1]);
    EXPECT_EQ(4, core->voice.output.ampBreathSource[0]);
}

TEST(Setters, NonFiniteValuesChangeNothing)
{
    auto core = makeTestCore();
    settle(*core);
    // Infinity must be refused like NaN, not clamped to the end of the range, so the stored value
    // has to stay as it was.
    for (float bad : { NAN, INFINITY, -INFINITY })
    {
        for (unsigned index : { 1u, 37u, 84u, 130u, 144u, 160u })
        {
            const float before = core->program.values[index];
            core->setParameterValue(index, bad);
            EXPECT_EQ(before, core->program.values[index]) << index;
        }
    }
    // A refused value must not leave work for the audio side either, and the smoothing time that
    // index 144 controls keeps its earlier value.
    EXPECT_EQ(0u, core->pendingDataEntries(Writer::messageThread));
    EXPECT_EQ(0u, core->pendingEvents(Writer::messageThread));
    EXPECT_FLOAT_EQ(0.012f, core->breathSeconds.load());
}

TEST(Setters, PlaceholdersAreStoredOnly)
{
    auto core = makeTestCore();
    settle(*core);
    for (unsigned index : { 134u, 140u, 152u, 199u })
    {
        core->setParameterValue(index, 7.0f);
        // Index 134 is cut from 7 to 1, so clamping applies even to a parameter that drives
        // nothing.
        EXPECT_EQ(index == 134u ? 1.0f : 7.0f, core->program.values[index]);
    }
    core->setParameterValue(250, 1.0f); // past the table: nothing
    EXPECT_EQ(0u, core->pendingDataEntries(Writer::messageThread));
    EXPECT_EQ(0u, core->pendingEvents(Writer::messageThread));
}

TEST(Setters, SyncMastersFollowTheNearestFreeLowerOscillator)
{
    auto core = makeTestCore();
    const int32_t virtualMaster = zor::dsp::Oscillators::virtualMaster;
    // An oscillator's master is the nearest lower one whose own sync is off. With only index 1
    // synced, index 2 skips it and follows 0, and index 0 has nothing below it, so it gets the
    // virtual master.
    core->setParameterValue(9, 1.0f); // OSC 2 Sync on
    settle(*core);
    EXPECT_EQ(1, core->voice.oscillators.syncFlag[1]);
    EXPECT_EQ(virtualMaster, core->voice.oscillators.syncMaster[0]);
    EXPECT_EQ(0, core->voice.oscillators.syncMaster[1]);
    EXPECT_EQ(0, core->voice.oscillators.syncMaster[2]);

    core->setParameterValue(0, 1.0f); // OSC 1 Sync on as well: both follow the virtual master
    settle(*core);
    EXPECT_EQ(virtualMaster, core->voice.oscillators.syncMaster[1]);
    EXPECT_EQ(virtualMaster, core->voice.oscillators.syncMaster[2]);
    // Index 2 is not synced itself, so it can serve as master for index 3 although both
    // oscillators below it are synced.
    EXPECT_EQ(2, core->voice.oscillators.syncMaster[3]);
}

TEST(Setters, SecondWaveformSelection)
{
    struct Case
    {
        float item;
        int32_t index;
        float waveGain, left, right;
    };
    // Items 0 to 2 mute the wave and choose the input: both sides at gain 1, or one side at 2, so
    // the gains add up to 2 in each case. From item 3 on the table index is item - 2, so 61 gives
    // 59, and 70 is held there.
    const Case cases[] = { { 0, 1, 0, 1, 1 }, { 1, 1, 0, 2, 0 }, { 2, 1, 0, 0, 2 }, { 3, 1, 1, 0, 0 },
                           { 4, 2, 1, 0, 0 }, { 61, 59, 1, 0, 0 }, { 70, 59, 1, 0, 0 } };
    auto core = makeTestCore();
    auto& osc = core->voice.oscillators;
    for (const auto& c : cases)
    {
        core->setParameterValue(131, c.item);
        settle(*core);
        EXPECT_EQ(c.index, osc.waveIndex[1]) << c.item;
        EXPECT_EQ(c.waveGain, osc.waveGain[1]) << c.item;
        EXPECT_EQ(c.left, osc.inputLeftGain[1]) << c.item;
        EXPECT_EQ(c.right, osc.inputRightGain[1]) << c.item;
    }
}

TEST(Setters, LfoSpeedAndBeatIncrements)
{
    auto core = makeTestCore();
    struct Case
    {
        float speed, hertz;
    };
    // The rate is the square of the speed, so 2.55 gives 6.5025 Hz. The top is held at 9.9, which
    // is why 10 gives 98.01 Hz and not 100.
    for (const Case c : { Case { 2, 4 }, Case { 0, 0 }, Case { 5, 25 }, Case { 2.55f, 6.5025f }, Case { 10, 98.01f } })
    {
        core->setParameterValue(79, c.speed);
        settle(*core);
        // The increment is in cycles per sample. The tolerance is relative above 1 Hz and absolute
        // below it, so the 0 Hz case still has a usable margin.
        EXPECT_NEAR(c.hertz, core->lfos[0].increment * 44100.0f, 1e-3f * std::max(1.0f, c.hertz)) << c.speed;
    }

    // Beat sync: "1/4" is one cycle per quarter note at 120 BPM.
    core->setParameterValue(82, 1.0f);
    core->setParameterValue(139, 8.0f);
    settle(*core);
    // The expression equals 2 Hz divided by the sample rate: 120 x 0.8 / 48 = 2, the number of
    // quarter notes per second at 120 BPM.
    EXPECT_FLOAT_EQ(static_cast<float>(120.0 * 0.8 / (44100.0 * 48.0)), core->lfos[1].increment);
    core->setParameterValue(83, 9.0f); // speed ignored while synced
    settle(*core);
    EXPECT_FLOAT_EQ(static_cast<float>(120.0 * 0.8 / (44100.0 * 48.0)), core->lfos[1].increment);
    // The speed of 9 sent during sync was remembered, so leaving sync gives 9 x 9 = 81 Hz without
    // sending it again.
    core->setParameterValue(82, 0.0f); // back to the speed
    settle(*core);
    EXPECT_NEAR(81.0f, core->lfos[1].increment * 44100.0f, 1e-2f);

    core->setParameterValue(76, 2.0f);
    settle(*core);
    EXPECT_EQ(0.0f, core->lfos[0].sawWeight);
    EXPECT_EQ(0.0f, core->lfos[0].triangleWeight);
    EXPECT_EQ(1.0f, core->lfos[0].squareWeight);
}

TEST(Setters, ModulationSlotWiring)
{
    auto core = makeTestCore();
    core->setParameterValue(88, 2.0f);  // MOD 2 Source 1: Breath (+-)
    core->setParameterValue(89, 0.0f);  // MOD 2 Source 2: None -> constant 1
    core->setParameterValue(90, 27.0f); // MOD 2 Destination: Filter 1 Frequency
    settle(*core);
    const auto& slot = core->modSlots[1];
    // Sources are wired as pointers to live values. Scale 2 and offset -1 turn a breath of 0 to 1
    // into -1 to 1, so half breath gives 0.
    EXPECT_EQ(&core->control.breath, slot.source1);
    EXPECT_EQ(2.0f, slot.scale1);
    EXPECT_EQ(-1.0f, slot.offset1);
    // Stops the test here if the pointer is null, since the next check reads through it.
    ASSERT_NE(nullptr, slot.source2);
    EXPECT_EQ(1.0f, *slot.source2);
    EXPECT_EQ(&core->modAccumulator[27], slot.destination);
    EXPECT_EQ(150.0f, slot.destinationScale);

    core->setParameterValue(88, 0.0f); // Source 1 None -> constant 0: contributes nothing
    core->setParameterValue(90, 0.0f);
    settle(*core);
    EXPECT_EQ(0.0f, *slot.source1);
    EXPECT_EQ(&core->modAccumulator[0], slot.destination);
    EXPECT_EQ(0.0f, slot.destinationScale);

    core->setParameterValue(92, 30.0f); // oscillator sources read the oscillator values
    core->setParameterValue(93, 54.0f);
    settle(*core);
    EXPECT_EQ(&core->voice.oscillators.pulse[0], core->modSlots[2].source1);
    EXPECT_EQ(&core->voice.oscillators.heldNoise[3], core->modSlots[2].source2);
}

TEST(Setters, ShelvesAndSmoothingTimes)
{
    auto core = makeTestCore();
    for (float db : { 6.0f, -12.0f, 18.0f })
    {
        core->setParameterValue(121, db);
        core->setParameterValue(122, db);
        settle(*core);
        const auto& out = core->voice.output;
        const double g = std::pow(10.0, db / 20.0);
        // Low shelf: gain g at 0 Hz; high shelf: gain g at Nyquist (z = -1).
        EXPECT_NEAR(g, (out.lowB0 + out.lowB1) / (1.0 - out.lowA), 1e-3 * g) << db;
        EXPECT_NEAR(g, (out.highB0 - out.highB1) / (1.0 + out.highA), 1e-3 * g) << db;
        EXPECT_NEAR(1.0, (out.lowB0 - out.lowB1) / (1.0 + out.lowA), 1e-3) << db;
        EXPECT_NEAR(1.0, (out.highB0 + out.highB1) / (1.0 - out.highA), 1e-3) << db;
    }

    core->setParameterValue(144, 0.0f);
    // Read without rendering, as the times are atomics written by the call. A setting of 0 becomes
    // a small positive time, and 1000 ms becomes 1 s.
    EXPECT_FLOAT_EQ(0.00005f, core->breathSeconds.load());
    core->setParameterValue(141, 0.0f);
    EXPECT_FLOAT_EQ(0.0001f, core->gateOpenSeconds.load());
    core->setParameterValue(145, 1000.0f);
    EXPECT_FLOAT_EQ(1.0f, core->glideSeconds.load());

    // Breath smoothing 0 ramps over truncate(0.00005 x 44100) = 2 samples.
    settle(*core);
    core->handleMidiMessage(0xb0, 2, 127, 0);
    renderSamples(*core, 1, 1);
    // Controller value 127 becomes 127 x 128 / 16383, about 0.992. After the first of two ramp
    // samples the breath is half of that, about 0.496, and the second lands on the target.
    EXPECT_NEAR(127.0f * 128.0f / 16383.0f / 2.0f, core->control.breath, 1e-6f);
    renderSamples(*core, 1, 1);
    EXPECT_FLOAT_EQ(127.0f * 128.0f / 16383.0f, core->control.breath);
}
