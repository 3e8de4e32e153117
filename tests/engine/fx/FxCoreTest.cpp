// The effect base: change ring, value access, value texts, preparation and forced bypass,
// driven through a minimal effect whose output shows the values the ring delivered.
#include "engine/fx/EffectChain.h"
#include "engine/fx/Q7fxCore.h"
#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"

#include "FxTestSupport.h"
#include "ProbeEffect.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using fxtest::Stereo;

namespace
{
// Setting the rate drains the defaults queued at construction, so tests that count entries start
// from an empty ring.
std::unique_ptr<ProbeEffect> preparedProbe()
{
    auto fx = std::make_unique<ProbeEffect>();
    fx->setSampleRate(44100.0);
    return fx;
}
} // namespace

// Separates the stored value, which moves at once, from the ring, which can refuse an entry when
// full.
TEST(FxRing, Holds1023ChangesAndDropsTheNextWhileTheStoredValueMoves)
{
    auto fx = preparedProbe();
    ASSERT_EQ(0u, fx->getNumPendingChanges());

    // These fill all but one slot, and their value differs from both later ones, so the output
    // shows which change won.
    for (int i = 0; i < 1022; ++i)
        fx->setParameterValue(1, 0.5f, 0);
    fx->setParameterValue(1, 7.0f, 0); // the 1,023rd: the last one that fits
    EXPECT_EQ(1023u, fx->getNumPendingChanges());

    fx->setParameterValue(1, -3.0f, 0); // dropped
    EXPECT_EQ(1023u, fx->getNumPendingChanges());
    EXPECT_FLOAT_EQ(-3.0f, fx->getParameterValue(1));
    EXPECT_EQ("-3.00", fx->getParameterValueString(1));

    // The dropped change is not lost: the stored value reaches the sound at the next
    // drain, after the older changes the ring held, so the block plays it throughout.
    Stereo s(64);
    fxtest::run(*fx, s);
    for (float level : s.left)
        ASSERT_FLOAT_EQ(-3.0f, level);
    EXPECT_EQ(0u, fx->getNumPendingChanges());

    // A second block with nothing queued shows that the value caught up on stays, and does not
    // fall back to the 7 that was last in the ring.
    fxtest::run(*fx, s);
    EXPECT_FLOAT_EQ(-3.0f, s.left[0]);
}

// One write to parameter 2 queues three entries. With 1021 of 1023 slots taken only two would fit,
// and queueing those two would leave the group half changed during the block.
TEST(FxRing, AGroupThatDoesNotFitIsDroppedWhole)
{
    auto fx = preparedProbe();
    for (int i = 0; i < 1021; ++i)
        fx->setParameterValue(1, 0.5f, 0);
    fx->setParameterValue(2, 5.0f, 0); // three entries, two free slots
    EXPECT_EQ(1021u, fx->getNumPendingChanges());
    Stereo s(64);
    fxtest::run(*fx, s);
    for (float coherent : s.right)
        ASSERT_EQ(1.0f, coherent);
    // Caught up whole at the end of the block.
    EXPECT_EQ(5.0f, fx->group[0]);
    EXPECT_EQ(5.0f, fx->group[2]);
}

// One queued change and the sample at which it should first be heard. The stamp counts samples
// from the start of the block.
struct DrainCase
{
    unsigned stamp;
    unsigned blockSize;
    int firstChangedSample; // -1: applied only after the block
};

class FxRingDrain : public ::testing::TestWithParam<DrainCase>
{
};

// Changes take effect on 64-sample boundaries: a stamp of 100 lies in the stretch 64 to 127, so it
// is heard from sample 64, slightly early and not late.
TEST_P(FxRingDrain, ChangeAppliesAtTheStartOfTheStretchThatHoldsItsStamp)
{
    const DrainCase c = GetParam();
    auto fx = preparedProbe();
    fx->setParameterValue(1, 4.0f, c.stamp);

    Stereo s(c.blockSize);
    // Called directly so that the whole block goes through in one call; splitting it would change
    // what the stamp is measured against.
    fx->processInPlace(s.left.data(), s.right.data(), c.blockSize);

    int first = -1;
    for (unsigned i = 0; i < c.blockSize; ++i)
        if (s.left[i] == 4.0f)
        {
            first = static_cast<int>(i);
            break;
        }
    // first stays -1 if no sample carried the new level, which is what the cases stamped at or
    // past the block end expect.
    EXPECT_EQ(c.firstChangedSample, first);
    if (first >= 0)
        for (unsigned i = static_cast<unsigned>(first); i < c.blockSize; ++i)
            ASSERT_EQ(4.0f, s.left[i]) << i;

    // Whatever its stamp, nothing outlives the block.
    EXPECT_EQ(0u, fx->getNumPendingChanges());
    // Holds for the -1 cases too: a change too late for the block is applied after its last
    // sample, and not carried into the next block.
    EXPECT_EQ(4.0f, fx->level);
}

// The cases sit on the edges: 63 and 64 fall on either side of a boundary, 255 gives 192, and 256
// is already past the end. In the 70-sample block the second stretch is only six samples long. The
// largest stamp would be -16 as a signed number and would wrongly apply at sample 0.
INSTANTIATE_TEST_SUITE_P(Stamps, FxRingDrain,
                         ::testing::Values(DrainCase { 0, 256, 0 }, DrainCase { 63, 256, 0 },
                                           DrainCase { 64, 256, 64 }, DrainCase { 100, 256, 64 },
                                           DrainCase { 255, 256, 192 }, DrainCase { 256, 256, -1 },
                                           DrainCase { 300, 256, -1 }, DrainCase { 100, 70, 64 },
                                           DrainCase { 0xFFFFFFF0u, 256, -1 }));

// Entries leave in queue order, so a first entry that was never due would block the ones behind
// it. Both must be gone after one block.
TEST(FxRing, AnEntryStampedFarBeyondTheBlockDoesNotHoldBackLaterOnes)
{
    auto fx = preparedProbe();
    fx->setParameterValue(1, 2.0f, 0x80000000u); // negative when read as signed
    fx->setParameterValue(1, 3.0f, 0);
    Stereo s(128);
    fxtest::run(*fx, s);
    EXPECT_EQ(0u, fx->getNumPendingChanges());

    // Shows the ring still works afterwards: a new change is heard from the first sample of the
    // next block.
    fx->setParameterValue(1, 6.0f, 0);
    Stereo t(64);
    fxtest::run(*fx, t);
    EXPECT_EQ(6.0f, t.left[0]);
}

// Preparation has to consume the queued defaults, so that the first block starts from them with an
// empty ring.
TEST(FxRing, EveryEffectDrainsItsDefaultsOnPreparation)
{
    for (auto& fx : zor::fx::createEffectChain())
    {
        EXPECT_GT(fx->getNumPendingChanges(), 0u) << fx->getName() << ": defaults are queued at construction";
        fx->setSampleRate(44100.0);
        EXPECT_EQ(0u, fx->getNumPendingChanges()) << fx->getName();
    }
}

TEST(FxValues, ByIdentifierReadAndWriteTheMatchingParameter)
{
    ZorChorus chorus;
    ZorPhaser phaser;
    chorus.setParameterValue("Mix", 4.0f);
    EXPECT_FLOAT_EQ(4.0f, chorus.getParameterValue("Mix"));
    EXPECT_FLOAT_EQ(4.0f, chorus.getParameterValue(3));
    // The phaser has no such identifier, and an unmatched or null one reads as 0 instead of
    // failing.
    EXPECT_EQ(0.0f, phaser.getParameterValue("Mix"));
    EXPECT_EQ(0.0f, phaser.getParameterValue(static_cast<const char*>(nullptr)));
    EXPECT_EQ(-1, phaser.findParameterIndex("mix"));
    EXPECT_EQ(5, phaser.findParameterIndex("WetDry"));

    phaser.setParameterValue("Nothing", 3.0f); // no match: nothing changes
    phaser.setParameterValue("WetDry", -2.0f);
    EXPECT_FLOAT_EQ(-2.0f, phaser.getParameterValue(5));
}

// The reverb has five parameters, so 5 is the first index past the end. Reads give neutral
// results, and writes must not queue anything.
TEST(FxValues, UnknownIndicesAreIgnored)
{
    ZorReverb reverb;
    EXPECT_EQ(nullptr, reverb.getParameterInfo(5));
    EXPECT_EQ(0.0f, reverb.getParameterValue(5));
    EXPECT_EQ(0.0f, reverb.getParameterValue(-1));
    EXPECT_EQ("", reverb.getParameterValueString(5));
    EXPECT_FALSE(reverb.setParameterValueString(7, "1"));
    // Not zero, since the defaults are still waiting in a reverb that was never prepared; the test
    // therefore compares with this count.
    const unsigned pending = reverb.getNumPendingChanges();
    reverb.setParameterValue(5, 1.0f);
    reverb.setParameterValue(-1, 1.0f);
    reverb.setParameterValue(size_t { 99 }, 1.0f);
    EXPECT_EQ(pending, reverb.getNumPendingChanges());
}

// Limits apply when a value is stored, before any sample rate is set. Finite values outside the
// range move to the nearest end: 50 becomes 10, and a delay time of -1 becomes 0.001, not 0.
TEST(FxValues, ValuesStayWithinTheTableRangeAndNonFiniteOnesAreIgnored)
{
    ZorDelay delay;
    delay.setParameterValue(2, 50.0f); // feedback "Depth"
    EXPECT_FLOAT_EQ(10.0f, delay.getParameterValue(2));
    delay.setParameterValue(1, -1.0f);
    EXPECT_FLOAT_EQ(0.001f, delay.getParameterValue(1));
    // The 10 stored above must survive, as a NaN has no nearest end to move to.
    delay.setParameterValue(2, std::numeric_limits<float>::quiet_NaN());
    delay.setParameterValue(2, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(10.0f, delay.getParameterValue(2));

    ZorPhaser phaser;
    phaser.setParameterValue(2, 1.0e9f); // Speed
    EXPECT_FLOAT_EQ(10.0f, phaser.getParameterValue(2));
}

// The step is 1 whatever the range, even for the delay time, whose default is only 0.25.
TEST(FxValues, StepIsOneForEveryParameter)
{
    for (auto& fx : zor::fx::createEffectChain())
        for (unsigned i = 0; i < fx->getNumberOfParameters(); ++i)
            EXPECT_EQ(1.0f, fx->getParameterValueStep(i)) << fx->getName() << " " << i;
}

// Pins the order of effects and parameters as well as their texts, because other code addresses
// parameters by plain index. Identifiers and default texts are joined with spaces, so one string
// comparison covers a whole effect.
TEST(FxTables, CountsNamesIdentifiersAndDefaults)
{
    struct Expected
    {
        const char* name;
        const char* ids;
        const char* defaults;
    };
    const Expected expected[] = {
        { "ZOR Phaser", "Bypass Stereo Speed Feedback Lowpass WetDry", "Off 2.50 1.00 5.00 2.00 5.00" },
        { "ZOR Chorus", "Bypass Rate Depth Mix", "Off 1.00 7.00 10.00" },
        { "ZOR Delay1", "Bypass Time Depth Lowpass Highpass WetDry", "Off 0.25 2.50 20000.00 10.00 3.00" },
        { "ZOR Delay2", "Bypass Time Depth Lowpass Highpass WetDry", "Off 0.25 2.50 20000.00 10.00 3.00" },
        { "ZOR Reverb", "Bypass Size Width HighDamp WetDry", "Off 3.00 5.00 10.00 10.00" },
    };
    auto chain = zor::fx::createEffectChain();
    unsigned total = 0;
    for (size_t e = 0; e < chain.size(); ++e)
    {
        Q7fxCore& fx = *chain[e];
        EXPECT_EQ(expected[e].name, fx.getName());
        std::string ids, defaults;
        for (unsigned i = 0; i < fx.getNumberOfParameters(); ++i)
        {
            const ParameterInfo* info = fx.getParameterInfo(i);
            // An assert, since the pointer is dereferenced on the next line.
            ASSERT_NE(nullptr, info);
            ids += (i ? " " : "") + std::string(info->id);
            defaults += (i ? " " : "") + fx.getParameterValueString(i);
            EXPECT_FLOAT_EQ(info->defaultValue, fx.getParameterValue(i));
        }
        EXPECT_EQ(expected[e].ids, ids);
        EXPECT_EQ(expected[e].defaults, defaults);
        EXPECT_STREQ("Bypass", fx.getParameterInfo(0)->name);
        // Index 0 is the bypass switch in each effect of the chain; the forced bypass test below
        // reads it by that index.
        EXPECT_EQ(ParameterKind::Switch, fx.getParameterInfo(0)->kind);
        total += fx.getNumberOfParameters();
    }
    // 6 + 4 + 6 + 6 + 5. The loop runs over the chain's own size, so this total is what catches a
    // missing effect.
    EXPECT_EQ(27u, total);
    // Display names may contain characters that the identifiers leave out: this one is looked up
    // as WetDry.
    EXPECT_STREQ("Wet/Dry", ZorPhaser::parameterInfo[5].name);
    EXPECT_STREQ("High Damp", ZorReverb::parameterInfo[3].name);
    EXPECT_STREQ("sec", ZorDelay::parameterInfo[1].unit);
    EXPECT_FLOAT_EQ(0.02f, ZorPhaser::parameterInfo[2].min);
}

struct TextOutCase
{
    int effect; // 0 probe, 1 delay, 2 phaser
    unsigned index;
    float value;
    const char* text;
};

// The text depends on the parameter's kind. A switch turns on at 0.5, continuous values get two
// decimals (0.001 reads 0.00), whole numbers are rounded (2.6 reads 3), and a list shows its
// entry's name, or the number if it has no names.
TEST(FxText, ValueTexts)
{
    const TextOutCase cases[] = {
        { 0, 0, 0.5f, "On" },      { 0, 0, 0.49f, "Off" },   { 0, 0, 1.0f, "On" },
        { 1, 1, 0.25f, "0.25" },   { 1, 3, 20000.0f, "20000.00" }, { 1, 1, 0.001f, "0.00" },
        { 2, 3, -10.0f, "-10.00" }, { 2, 2, 0.02f, "0.02" },  { 0, 2, 42.0f, "42" },
        { 0, 4, -7.0f, "-7" },     { 0, 4, 2.6f, "3" },      { 0, 5, 1.0f, "Square" },
        { 0, 5, 0.0f, "Sine" },    { 0, 3, 2.0f, "2" }, // a list without a name table
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<Q7fxCore> fx;
        if (c.effect == 0)
            fx = std::make_unique<ProbeEffect>();
        else if (c.effect == 1)
            fx = std::make_unique<ZorDelay>();
        else
            fx = std::make_unique<ZorPhaser>();
        fx->setParameterValue(c.index, c.value);
        EXPECT_EQ(c.text, fx->getParameterValueString(c.index)) << fx->getName() << " " << c.index << " " << c.value;
    }
}

// accepted is the call's return value. It does not mean the text made sense: "abc" is accepted and
// read as 0.
struct TextInCase
{
    unsigned index;
    const char* text;
    bool accepted;
    float value; // the value afterwards
};

// Numbers are read as far as they parse, so "1,5" gives 1 and "3.5kHz" gives 3.5, and then limited
// to the range. Only non-finite results are refused. Names must match exactly: "square" falls to
// entry 0, while a list without names keeps its value.
TEST(FxText, ReadingTexts)
{
    // Probe: Bypass (Switch, default 0), Level (-10..10, default 1), Mode (List
    // without names, default 1), Wave (List Sine/Square, default 0).
    const TextInCase cases[] = {
        { 0, "ON", true, 1.0f },       { 0, "on", true, 1.0f },      { 0, "Off", true, 0.0f },
        { 0, "yes", true, 0.0f },      { 0, " on", true, 0.0f },     { 1, "abc", true, 0.0f },
        { 1, "  3.5kHz", true, 3.5f }, { 1, "99", true, 10.0f },    { 1, "-99", true, -10.0f },
        { 1, "-2.25", true, -2.25f },  { 1, "2.5e-1", true, 0.25f }, { 1, "1e", true, 1.0f },
        { 1, ".5", true, 0.5f },       { 1, "+4", true, 4.0f },      { 1, "1,5", true, 1.0f },
        { 1, "nan", false, 1.0f },     { 1, "-inf", false, 1.0f },   { 1, "INFINITY", false, 1.0f },
        { 1, "1e999", false, 1.0f },   { 1, "", true, 0.0f },        { 5, "Square", true, 1.0f },
        { 5, "square", true, 0.0f },   { 3, "Anything", true, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A new effect for each case, so a refused text leaves the default of 1 to be seen, not
        // the previous case's value.
        ProbeEffect fx;
        EXPECT_EQ(c.accepted, fx.setParameterValueString(c.index, c.text)) << c.text;
        EXPECT_FLOAT_EQ(c.value, fx.getParameterValue(c.index)) << c.index << " '" << c.text << "'";
    }

    ZorDelay delay;
    delay.setParameterValueString(2, "1000"); // a program cannot push feedback past 0.99
    EXPECT_FLOAT_EQ(10.0f, delay.getParameterValue(2));
    // Text without a number reads as 0, which is then raised to the lowest delay time.
    delay.setParameterValueString(1, "abc");
    EXPECT_FLOAT_EQ(0.001f, delay.getParameterValue(1));
}

// Stores each value as text in one chain and reads it into another, the way a saved program would
// travel.
TEST(FxText, EveryParameterSurvivesTheStoredText)
{
    auto source = zor::fx::createEffectChain();
    auto target = zor::fx::createEffectChain();
    for (size_t e = 0; e < source.size(); ++e)
        for (unsigned i = 0; i < source[e]->getNumberOfParameters(); ++i)
        {
            const ParameterInfo* info = source[e]->getParameterInfo(i);
            // A point off both ends and usually off the defaults, so a parameter that was never
            // transferred tends to show.
            const float value = info->min + 0.37f * (info->max - info->min);
            source[e]->setParameterValue(i, value);
            const std::string text = source[e]->getParameterValueString(i);
            ASSERT_TRUE(target[e]->setParameterValueString(i, text));
            // A switch keeps only its side of 0.5, so 0.37 comes back as 0. For the rest, two
            // decimals lose at most 0.005, which is the tolerance below.
            const float expected = info->kind == ParameterKind::Switch ? (value >= 0.5f ? 1.0f : 0.0f) : value;
            EXPECT_NEAR(expected, target[e]->getParameterValue(i), 0.005f) << source[e]->getName() << " " << info->id;
        }
}

// An unprepared effect gives silence, not the dry input, and does not drain its ring, so the
// defaults are still there when a valid rate arrives.
TEST(FxPreparation, EveryEffectOutputsZerosBeforeTheSampleRateIsSet)
{
    for (auto& fx : zor::fx::createEffectChain())
    {
        const unsigned pending = fx->getNumPendingChanges();
        Stereo s = fxtest::noise(700);
        fxtest::run(*fx, s, 350);
        EXPECT_EQ(0.0f, fxtest::peak(s.left)) << fx->getName();
        EXPECT_EQ(0.0f, fxtest::peak(s.right)) << fx->getName();
        EXPECT_EQ(pending, fx->getNumPendingChanges()) << fx->getName() << ": the ring is left alone";

        // Rates nobody can run at are refused and leave the effect unprepared.
        for (double bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1.0e9 })
            fx->setSampleRate(bad);
        EXPECT_FALSE(fx->isPrepared());
        // The getter reports 44100 even though no rate was accepted, so only isPrepared tells
        // whether the effect can run.
        EXPECT_EQ(44100.0, fx->getSampleRate());
    }
}

// Forcing is a state of its own beside parameter 0. It must not show in the stored value or its
// text, and must not queue a change, so releasing it leaves the user's own setting intact.
TEST(FxForcedBypass, ForcingLeavesTheStoredBypassAndTheRingAlone)
{
    for (auto& fx : zor::fx::createEffectChain())
    {
        fx->setSampleRate(44100.0);
        fx->setForcedBypass(true);
        Stereo s = fxtest::noise(1024);
        fxtest::run(*fx, s);
        EXPECT_TRUE(fx->isBypassForced());
        EXPECT_EQ(0.0f, fx->getParameterValue(0)) << fx->getName();
        EXPECT_EQ("Off", fx->getParameterValueString(0));
        EXPECT_EQ(0u, fx->getNumPendingChanges());
    }
}

// Two chains are needed because effects carry state from block to block; running one chain twice
// would compare different histories.
TEST(FxProcess, SeparateAndSharedBuffersGiveTheSameOutput)
{
    auto shared = zor::fx::createEffectChain();
    auto separate = zor::fx::createEffectChain();
    for (size_t e = 0; e < shared.size(); ++e)
    {
        shared[e]->setSampleRate(44100.0);
        separate[e]->setSampleRate(44100.0);
        Stereo a = fxtest::noise(3000);
        const Stereo input = a;
        // Filled with a level the effects should not produce, so an output sample that process
        // fails to write stands out.
        Stereo b(3000, 99.0f);
        fxtest::run(*shared[e], a, 300);
        // Uses the same 300-sample blocks as the shared run, because changes and smoothing follow
        // block starts and the comparison is exact.
        for (size_t start = 0; start < input.size(); start += 300)
        {
            const float* in[2] = { input.left.data() + start, input.right.data() + start };
            float* out[2] = { b.left.data() + start, b.right.data() + start };
            separate[e]->process(in, out, 300);
        }
        EXPECT_EQ(a.left, b.left) << shared[e]->getName();
        EXPECT_EQ(a.right, b.right) << shared[e]->getName();
    }
}
