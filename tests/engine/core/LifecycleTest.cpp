/*
 * Checks what ZorCore keeps between blocks: the state of a fresh engine, what a change of sample
 * rate, program, text or tuning stores, and what a reset clears. Program values and texts can be
 * read straight after a setter, but the render state follows through rings that each writer fills
 * and rendering drains, so tests render before they read voice or control fields. The last test
 * runs a prepare on a second thread beside edits and compares the ring counts with counts taken
 * one operation at a time.
 */
#include "CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

using Writer = ZorCore::Writer;

TEST(Lifecycle, FreshEngineHoldsTheDefaults)
{
    ZorCore core;
    EXPECT_EQ(44100.0, core.sampleRate);
    EXPECT_EQ(4, core.oversampling);
    EXPECT_EQ(120.0, core.tempo);
    EXPECT_EQ(440.0f, core.a4Frequency.load());
    EXPECT_EQ(0.0f, core.tuningOffset.load());
    EXPECT_EQ(2, core.breathCC.load());
    EXPECT_EQ(1, core.vibratoCC.load());
    EXPECT_EQ(5, core.glideCC.load());
    EXPECT_EQ(127, core.glideSwitchValue.load());
    for (int i = 0; i < ZorCore::numParameters; ++i)
        EXPECT_EQ(ZorCore::parameterInfo[i].defaultValue, core.program.values[i]) << i;
    EXPECT_TRUE(core.program.name.empty());
    EXPECT_TRUE(core.program.author.empty());
}

TEST(Lifecycle, OversamplingAndTailPerSampleRate)
{
    struct Case
    {
        double rate;
        int32_t oversampling, tail;
    };
    // Oversampling is 4 below 50000, 2 below 100000 and 1 from there on. The tail is a fifth of a
    // second, rounded down, plus one sample: 49999 * 0.2 = 9999.8 gives 9999 + 1 = 10000.
    const Case cases[] = { { 44100, 4, 8821 },  { 48000, 4, 9601 },   { 49999, 4, 10000 }, { 50000, 2, 10001 },
                           { 88200, 2, 17641 }, { 96000, 2, 19201 },  { 100000, 1, 20001 }, { 192000, 1, 38401 } };
    ZorCore core;
    for (const auto& c : cases)
    {
        core.setSampleRate(c.rate);
        EXPECT_EQ(c.rate, core.sampleRate);
        EXPECT_EQ(c.oversampling, core.oversampling) << c.rate;
        EXPECT_EQ(c.oversampling, core.voice.oversampling) << c.rate;
        EXPECT_EQ(c.tail, core.tailLength) << c.rate;
    }
    // Nonsense rates are refused.
    for (double bad : { 0.0, -44100.0, double(NAN), double(INFINITY) })
    {
        // A refused rate leaves the last good one in place, here the 192000 of the final table
        // row.
        core.setSampleRate(bad);
        EXPECT_EQ(192000.0, core.sampleRate);
    }
}

TEST(Lifecycle, RateTablesFollowTheSampleRate)
{
    ZorCore core;
    core.setSampleRate(48000.0);
    const auto& t = core.getRateTables();
    // Entries are steps per sample, so 1 / (step * rate) is the length of the stage in seconds:
    // 2.81 ms at 48000 is a step of about 1 / 135.
    EXPECT_NEAR(2.81e-3, 1.0 / (t.attackTime[0] * 48000.0), 0.01e-3);
    EXPECT_NEAR(9.40, 1.0 / (t.attackTime[100] * 48000.0), 0.01);
    EXPECT_NEAR(8.80e-3, 1.0 / (t.decayTime[0] * 48000.0), 0.01e-3);
    EXPECT_NEAR(7.19, 1.0 / (t.decayTime[100] * 48000.0), 0.01);
    // Guard entries repeat the last point.
    EXPECT_EQ(t.attackTime[100], t.attackTime[101]);
    EXPECT_EQ(t.decayTime[100], t.decayTime[101]);
    EXPECT_EQ(t.lfoSpeed[99], t.lfoSpeed[100]);
    EXPECT_EQ(t.lfoSpeed[100], t.lfoSpeed[101]);
    // Index 0 covers the whole distance in one sample; index 100 takes 1.5 s, which is 72000
    // samples at this rate.
    EXPECT_EQ(1.0f, t.glideRate[0]);
    EXPECT_FLOAT_EQ(static_cast<float>((2.0 / 3.0) / (48000.0)), t.glideRate[100]);

    // LFO increments are recomputed for the new rate.
    renderSamples(core, 512);
    EXPECT_NEAR(4.0f, core.lfos[0].increment * 48000.0f, 1e-3f);
}

TEST(Lifecycle, ProgramNameAndAuthorLineFeeds)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* author;
    };
    // The name drops every line feed and joins what remains, while the author ends at the first
    // one, so a leading line feed leaves it empty. Carriage returns stay in both.
    const Case cases[] = {
        { "Warm Lead", "Warm Lead", "Warm Lead" },
        { "first\nsecond\n", "firstsecond", "first" },
        { "\nlater", "later", "" },
        { "", "", "" },
        { "a\r\nb", "a\rb", "a\r" },
    };
    ZorCore core;
    for (const auto& c : cases)
    {
        core.setProgramName(c.text);
        core.setProgramAuthor(c.text);
        EXPECT_EQ(c.name, core.program.name) << c.text;
        EXPECT_EQ(c.author, core.program.author) << c.text;
    }
}

TEST(Lifecycle, SetProgramClampsAndCopiesTexts)
{
    auto core = makeTestCore();
    ZorCore::Program p;
    for (int i = 0; i < ZorCore::numParameters; ++i)
        p.values[i] = ZorCore::parameterInfo[i].defaultValue;
    p.values[1] = 40.0f;
    p.values[37] = 10.0f;
    p.values[160] = 4.0f;
    p.name = "Brass";
    p.author = "A";
    p.comment = "C";
    p.patchMD5 = "0123";
    core->setProgram(p);
    EXPECT_EQ(36.0f, core->program.values[1]);
    EXPECT_EQ(4.0f, core->program.values[160]);
    EXPECT_EQ("Brass", core->program.name);
    EXPECT_EQ("A", core->program.author);
    EXPECT_EQ("C", core->program.comment);
    EXPECT_EQ("0123", core->program.patchMD5);
    // The cutoff is render state and changes only once blocks have taken the queued entries; the
    // setting of 10 at index 37 then reads 148.
    renderSamples(*core, 4096);
    EXPECT_FLOAT_EQ(148.0f, core->voice.filters.baseCutoff[0]);
}

TEST(Lifecycle, AudioThreadProgramApplyUsesItsOwnRingsAndLeavesTexts)
{
    auto core = makeTestCore();
    // Drains earlier entries, so that the counts below come from applyProgramValues alone.
    renderSamples(*core, 512);
    core->setProgramName("Kept");
    float values[ZorCore::numParameters];
    for (int i = 0; i < ZorCore::numParameters; ++i)
        values[i] = ZorCore::parameterInfo[i].defaultValue;
    values[42] = 0.0f;
    values[116] = 99.0f;

    core->applyProgramValues(values);
    EXPECT_EQ(0u, core->pendingDataEntries(Writer::messageThread));
    EXPECT_EQ(0u, core->pendingEvents(Writer::messageThread));
    EXPECT_GT(core->pendingDataEntries(Writer::audioThread), 100u);
    EXPECT_GT(core->pendingEvents(Writer::audioThread), 50u);
    EXPECT_EQ("Kept", core->program.name);
    EXPECT_EQ(24.0f, core->program.values[116]);

    renderSamples(*core, 4096);
    EXPECT_FLOAT_EQ(-12.0f, core->voice.filters.baseCutoff[1]);
    EXPECT_EQ(24.0f, core->control.transpose);
}

TEST(Lifecycle, ReferencePitchSetsTheTuningOffsetWithIt)
{
    struct Case
    {
        double hz;
        float a4;
    };
    // Requests are held to 435..445 Hz and the offset follows the limited value: 500 becomes 445,
    // and 12 * log2(445 / 440) is about 0.196 semitones.
    const Case cases[] = { { 440, 440 }, { 445, 445 }, { 435, 435 }, { 500, 445 }, { 100, 435 }, { 442.5, 442.5f } };
    ZorCore core;
    for (const auto& c : cases)
    {
        core.setA4Frequency(c.hz);
        EXPECT_FLOAT_EQ(c.a4, core.a4Frequency.load());
        EXPECT_NEAR(12.0 * std::log2(c.a4 / 440.0), core.tuningOffset.load(), 1e-5);
    }
    core.setA4Frequency(NAN);
    EXPECT_FLOAT_EQ(442.5f, core.a4Frequency.load());
}

TEST(Lifecycle, ResetSilencesTheVoiceAndKeepsTheProgram)
{
    auto core = makeTestCore();
    core->setParameterValue(37, 6.0f);
    noteOn(*core, 72);
    renderSamples(*core, 2048);
    EXPECT_EQ(72, core->control.currentNote);

    // The key is still down here, so reset itself has to drop the note, go back to 60 and put the
    // envelopes in their idle stage 4.
    core->reset();
    EXPECT_EQ(60, core->control.currentNote);
    EXPECT_EQ(0, core->control.heldCount);
    for (const auto& env : core->envelopes)
    {
        EXPECT_EQ(4, env.stage);
        EXPECT_EQ(0.0f, env.output);
    }
    EXPECT_EQ(6.0f, core->program.values[37]);
    std::vector<float> out = renderSamples(*core, 2048);
    for (float v : out)
        ASSERT_EQ(0.0f, v);
}

// A host may prepare on a thread of its own while the message thread edits and plays the
// on-screen keyboard. Both write the message thread's rings: they take turns, so every entry
// of both arrives. Each round is counted against what a prepare and each edit push alone.
TEST(Lifecycle, APrepareOnAnotherThreadLosesNoEntryOfTheMessageThreads)
{
    auto core = makeTestCore();
    using Count = std::pair<uint32_t, uint32_t>; // value entries, events
    auto takeAll = [&] {
        // The limit is the highest stamp there is, so no entry stays behind for being stamped too
        // late.
        core->processDataEntries(UINT32_MAX);
        core->processEvents(UINT32_MAX);
    };
    auto pending = [&] {
        return Count(core->pendingDataEntries(Writer::messageThread), core->pendingEvents(Writer::messageThread));
    };
    // What the processor's prepare does to the engine.
    auto prepare = [&](double rate) {
        core->setSampleRate(rate);
        core->reset();
    };
    // The edits take turns: a wave choice (four values), a level (a ramp), breath from the
    // keyboard (a value and a ramp).
    auto edit = [&](uint32_t k) {
        if (k % 3 == 0)
            core->setParameterValue(130, static_cast<float>(k % 62));
        else if (k % 3 == 1)
            core->setParameterValue(3, static_cast<float>(k % 10));
        else
            core->handleMidiMessage(0xb0, 2, static_cast<uint8_t>(k % 128), 0, Writer::messageThread);
    };

    // The baseline is taken on one thread, with the rings emptied before each measurement. The
    // sums further down hold only if an operation pushes the same number of entries whatever its
    // value or rate.
    takeAll();
    prepare(96000.0);
    const Count perPrepare = pending();
    takeAll();
    Count perEdit[3];
    for (uint32_t k = 0; k < 3; ++k)
    {
        edit(k);
        perEdit[k] = pending();
        takeAll();
    }
    ASSERT_GT(perPrepare.first, 0u);
    ASSERT_GT(perPrepare.second, 0u);

    // The edits start with the prepare and stop with it, or before they could fill a ring
    // (a full ring drops entries by design).
    const uint32_t room = ZorCore::queueSize - 1;
    for (int round = 0; round < 40; ++round)
    {
        const double rate = round % 2 == 0 ? 48000.0 : 96000.0;
        std::atomic<bool> started { false }, prepared { false };
        std::thread host([&] {
            started.store(true);
            prepare(rate);
            prepared.store(true);
        });
        while (!started.load())
            std::this_thread::yield();
        // The prepare's entries are counted from the start, whether or not they have been pushed
        // yet, so the loop condition errs on the early side. Its + 4 keeps space for one more
        // edit, as the largest kind pushes four values.
        Count expected = perPrepare;
        for (uint32_t k = 0; !prepared.load() && std::max(expected.first, expected.second) + 4 < room; ++k)
        {
            edit(k);
            expected.first += perEdit[k % 3].first;
            expected.second += perEdit[k % 3].second;
        }
        // Counting has to wait for the join: until then the prepare may still be pushing, and the
        // thread uses this round's locals by reference.
        host.join();

        EXPECT_EQ(pending(), expected) << "round " << round;
        EXPECT_EQ(rate, core->sampleRate);
        EXPECT_EQ(rate, core->publishedSampleRate.load());
        takeAll();
    }
}
