#include "CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using Writer = ZorCore::Writer;

namespace
{
float secondsFor(int samples) { return (static_cast<float>(samples) + 0.5f) / 44100.0f; }
} // namespace

TEST(CommandRings, HoldAtMost8191EntriesAndRecoverAfterTaking)
{
    ZorCore core;
    core.processDataEntries(0xffffffffu); // drop what construction queued
    core.processEvents(0xffffffffu);
    float target = 0.0f;
    for (int i = 0; i < 8191; ++i)
        ASSERT_TRUE(core.queueValue(&target, static_cast<float>(i), Writer::messageThread)) << i;
    EXPECT_FALSE(core.queueValue(&target, -1.0f, Writer::messageThread));
    EXPECT_EQ(8191u, core.pendingDataEntries(Writer::messageThread));

    // The other writer's ring is independent.
    EXPECT_TRUE(core.queueValue(&target, 5.0f, Writer::audioThread));

    core.processDataEntries(0);
    EXPECT_EQ(0u, core.pendingDataEntries(Writer::messageThread));
    EXPECT_EQ(5.0f, target); // time order: both at 0, message ring first, then the audio ring
    EXPECT_TRUE(core.queueValue(&target, 1.0f, Writer::messageThread));

    for (int i = 0; i < 8191; ++i)
        ASSERT_TRUE(core.queueRamp(&target, 1.0f, 0.0f, Writer::audioThread));
    EXPECT_FALSE(core.queueRamp(&target, 1.0f, 0.0f, Writer::audioThread));
}

TEST(CommandRings, OnlyADroppedRewiringIsReported)
{
    ZorCore core;
    float target = 0.0f;
    while (core.queueValue(&target, 0.0f, Writer::messageThread)) {}

    testing::internal::CaptureStdout();
    core.setParameterValue(3, 5.0f); // a ramp and a value: silent drops
    core.setParameterValue(56, 5.0f);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    testing::internal::CaptureStdout();
    core.setParameterValue(84, 3.0f); // modulation source: a re-wiring
    EXPECT_EQ("Data queue full!!\n", testing::internal::GetCapturedStdout());

    testing::internal::CaptureStdout();
    core.setParameterValue(36, 2.0f); // filter type: routing
    EXPECT_EQ("Data queue full!!\n", testing::internal::GetCapturedStdout());

    // The stored value stays, so the next load re-sends it.
    EXPECT_EQ(2.0f, core.program.values[36]);

    // A drop on the audio thread prints nothing there; the message thread reports it.
    while (core.queueValue(&target, 0.0f, Writer::audioThread)) {}
    testing::internal::CaptureStdout();
    core.setParameterValue(88, 3.0f, Writer::audioThread);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    core.processDataEntries(0xffffffffu);
    testing::internal::CaptureStdout();
    core.setParameterValue(1, 0.0f);
    EXPECT_EQ("Data queue full!!\n", testing::internal::GetCapturedStdout());
}

TEST(CommandRings, LaterEntriesWaitBehindALaterOne)
{
    ZorCore core;
    core.processDataEntries(0xffffffffu);
    // Through the MIDI path: a bend at 200 then a bend at 10, both on the audio ring.
    core.handleMidiMessage(0xe0, 0, 0x60, 200);
    core.handleMidiMessage(0xe0, 0, 0x20, 10);
    core.processDataEntries(63);
    EXPECT_EQ(0.0f, core.control.rawPitchBend);
    core.processDataEntries(255);
    EXPECT_FLOAT_EQ(-0.5f, core.control.rawPitchBend);
}

TEST(Ramps, ZeroSecondsStoresAtOnce)
{
    ZorCore core;
    float x = 1.0f;
    core.startRamp(&x, 3.0f, 0.0f);
    EXPECT_EQ(3.0f, x);
    core.startRamp(&x, 5.0f, secondsFor(4));
    for (int i = 0; i < 2; ++i)
        core.advanceRamps();
    EXPECT_FLOAT_EQ(4.0f, x);
    core.startRamp(&x, 7.0f, 0.0f); // a running ramp of the same target ends at once
    EXPECT_EQ(7.0f, x);
    core.advanceRamps();
    core.releaseFinishedRamps();
    EXPECT_EQ(7.0f, x);
}

TEST(Ramps, SeventeenthRampStealsTheSlotNearestItsEnd)
{
    ZorCore core;
    float targets[16] {};
    for (int i = 0; i < 16; ++i)
    {
        int samples = 1000 + 10 * i;
        if (i == 5 || i == 9)
            samples = 500; // a tie: the later slot is taken
        core.startRamp(&targets[i], 100.0f + static_cast<float>(i), secondsFor(samples));
    }
    float extra = 0.0f;
    core.startRamp(&extra, 1.0f, secondsFor(100));
    EXPECT_EQ(109.0f, targets[9]) << "the stolen ramp is completed first";
    EXPECT_EQ(0.0f, targets[5]);
    EXPECT_EQ(&extra, core.getRampSlot(9).target);
    EXPECT_EQ(100, core.getRampSlot(9).remainingSamples);
    for (int i = 0; i < 100; ++i)
        core.advanceRamps();
    core.releaseFinishedRamps();
    EXPECT_EQ(1.0f, extra);
}

TEST(Controllers, FourteenBitBreathThroughTheFineController)
{
    auto core = makeTestCore();
    core->handleMidiMessage(0xb0, 34, 100, 0);
    core->handleMidiMessage(0xb0, 2, 64, 0);
    renderSamples(*core, 64);
    const float expected = (64.0f * 128.0f + 100.0f) / 16383.0f;
    EXPECT_FLOAT_EQ(expected, core->control.rawBreath);
    EXPECT_EQ(64, core->breathValueMsb.load());
    EXPECT_EQ(100, core->breathValueLsb.load());

    // The fine value stays in effect until the next fine message.
    core->handleMidiMessage(0xb0, 2, 0, 0);
    core->handleMidiMessage(0xb0, 2, 64, 0);
    renderSamples(*core, 64);
    EXPECT_FLOAT_EQ(expected, core->control.rawBreath);

    // Smoothed breath follows over the breath smoothing time (12 ms by default).
    renderSamples(*core, 2048);
    EXPECT_FLOAT_EQ(expected, core->control.breath);
}

TEST(Controllers, ChannelPressureIsController96)
{
    auto core = makeTestCore();
    core->breathCC = 96;
    core->handleMidiMessage(0xd3, 77, 0, 0);
    renderSamples(*core, 64);
    EXPECT_FLOAT_EQ(77.0f * 128.0f / 16383.0f, core->control.rawBreath);

    // Controllers 96 and above are not passed to the controller handler.
    core->handleMidiMessage(0xb0, 96, 10, 0);
    renderSamples(*core, 64);
    EXPECT_EQ(77, core->breathValueMsb.load());
}

TEST(Controllers, GlideSwitchOnController65)
{
    struct Case
    {
        int value;
        int32_t on;
    };
    auto core = makeTestCore();
    for (const Case c : { Case { 63, 0 }, Case { 64, 1 }, Case { 0, 0 }, Case { 127, 1 } })
    {
        core->handleMidiMessage(0xb0, 65, static_cast<uint8_t>(c.value), 0);
        renderSamples(*core, 64);
        EXPECT_EQ(c.on, core->control.glideSwitch) << c.value;
        EXPECT_EQ(c.value, core->glideSwitchValue.load());
    }
}

TEST(Controllers, OneNumberServesEveryRoleAssignedToIt)
{
    auto core = makeTestCore();
    core->breathCC = 7;
    core->vibratoCC = 7;
    core->glideCC = 7;
    core->handleMidiMessage(0xb0, 7, 127, 0);
    renderSamples(*core, 64);
    EXPECT_FLOAT_EQ(1.0f, core->control.rawVibrato);
    EXPECT_FLOAT_EQ(1.0f, core->control.rawGlide);
    EXPECT_FLOAT_EQ(127.0f * 128.0f / 16383.0f, core->control.rawBreath);
    EXPECT_EQ(127, core->vibratoValue.load());
    EXPECT_EQ(127, core->glideValue.load());
    EXPECT_EQ(127, core->breathValueMsb.load());
}

TEST(Controllers, PitchBendRawAndIndicator)
{
    struct Case
    {
        uint8_t lsb, msb;
        int value;
    };
    auto core = makeTestCore();
    for (const Case c : { Case { 0, 0x40, 0 }, Case { 0x7f, 0x7f, 8191 }, Case { 0, 0, -8192 } })
    {
        core->handleMidiMessage(0xe0, c.lsb, c.msb, 0);
        renderSamples(*core, 64);
        EXPECT_EQ(c.value, core->pitchBendValue.load());
        EXPECT_FLOAT_EQ(static_cast<float>(c.value) / 8192.0f, core->control.rawPitchBend);
    }
}

TEST(Notes, LegatoFallsBackAndVelocityZeroIsNoteOff)
{
    auto core = makeTestCore();
    core->setParameterValue(65, 1.0f); // EG 2 retrigger on
    core->setParameterValue(62, 0.0f); // EG 2 decay 8.8 ms
    renderSamples(*core, 4096);
    noteOn(*core, 60);
    renderSamples(*core, 4096);
    EXPECT_EQ(60, core->control.currentNote);
    EXPECT_EQ(2, core->envelopes[1].stage); // sustaining

    noteOn(*core, 64);
    renderSamples(*core, 64);
    EXPECT_EQ(64, core->control.currentNote);
    EXPECT_EQ(1, core->control.heldCount);
    EXPECT_EQ(0, core->envelopes[1].stage) << "retrigger restarts the attack";
    EXPECT_NE(0, core->envelopes[0].stage) << "without retrigger the envelope goes on";

    renderSamples(*core, 4096);
    noteOff(*core, 60); // not the sounding key
    renderSamples(*core, 64);
    EXPECT_EQ(1.0f, core->control.rawGate);
    EXPECT_EQ(64, core->control.currentNote);
    EXPECT_NE(3, core->envelopes[1].stage);

    core->handleMidiMessage(0x90, 64, 0, 0); // velocity 0
    renderSamples(*core, 64);
    EXPECT_EQ(0.0f, core->control.rawGate);
    EXPECT_EQ(0, core->control.heldCount);
    for (const auto& env : core->envelopes)
        EXPECT_GE(env.stage, 3);
}

TEST(Notes, ActivityIsSetEvenWhenTheEventRingIsFull)
{
    ZorCore core;
    while (core.queueRamp(&core.control.gate, 0.0f, 0.0f, Writer::audioThread)) {}
    noteOn(core, 60);
    EXPECT_TRUE(core.isActivityPending());
}

namespace
{
// The render state a program's values are converted into (the LFOs' running phases left
// out: they move while the engine idles).
std::vector<unsigned char> convertedState(const ZorCore& core)
{
    std::vector<unsigned char> bytes;
    auto add = [&bytes](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    add(&core.voice, sizeof(core.voice));
    add(&core.control, sizeof(core.control));
    add(core.envelopes, sizeof(core.envelopes));
    add(core.modSlots, sizeof(core.modSlots));
    for (const auto& lfo : core.lfos)
    {
        add(&lfo.increment, sizeof(float));
        add(&lfo.sawWeight, sizeof(float) * 3);
        add(&lfo.keySync, sizeof(int32_t));
    }
    return bytes;
}
} // namespace

TEST(CommandRings, ChangesAFullRingDroppedAreMadeUpFromTheStoredValues)
{
    auto core = makeTestCore();
    renderSamples(*core, 512);

    ZorCore::Program low, high;
    for (int i = 0; i < ZorCore::numParameters; ++i)
    {
        low.values[i] = ZorCore::parameterInfo[i].min;
        high.values[i] = ZorCore::parameterInfo[i].max;
    }

    // A hundred program loads while no block runs: the message thread's rings fill up
    // long before the last one.
    for (int i = 0; i < 100; ++i)
        core->setProgram(i % 2 == 0 ? high : low);
    ASSERT_EQ(8191u, core->pendingDataEntries(Writer::messageThread));

    renderSamples(*core, 22050); // the ramps of the made-up values run out
    const auto afterFlood = convertedState(*core);

    // Loading the last program once more, with room in the rings, changes nothing.
    core->setProgram(low);
    renderSamples(*core, 22050);
    EXPECT_TRUE(convertedState(*core) == afterFlood);
    for (int i = 0; i < ZorCore::numParameters; ++i)
        ASSERT_EQ(low.values[i], core->program.values[i]) << i;
}
