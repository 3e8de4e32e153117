// Changes from the message thread's and the audio thread's rings: the order in which a
// block takes them, and which value a parameter ends on when both writers change it.
#include "engine/fx/ZorPhaser.h"

#include "FxTestSupport.h"
#include "ProbeEffect.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

using fxtest::Stereo;
using Writer = Q7fxCore::Writer;

namespace
{
constexpr Writer M = Writer::messageThread;
constexpr Writer A = Writer::audioThread;

// Parameters 1 and 2 write one shared target, so that its value shows which entry was
// applied last (real effects never share a target between parameters). Parameter 3
// has a target of its own. Output left = the shared target, right = parameter 3's.
class OrderProbe : public Q7fxCore
{
public:
    static constexpr unsigned numParameters = 4;

    OrderProbe()
    {
        setName("Order probe");
        setSampleRate(44100.0);
    }

    unsigned getNumberOfParameters() const override { return numParameters; }
    const ParameterInfo* getParameterInfo(unsigned index) const override
    {
        static const ParameterInfo table[numParameters] = {
            { "Bypass", "Bypass", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f },
            { "First", "First", "", ParameterKind::Continuous, 0.0f, 100.0f, 0.0f, 1.0f },
            { "Second", "Second", "", ParameterKind::Continuous, 0.0f, 100.0f, 0.0f, 1.0f },
            { "Level", "Level", "", ParameterKind::Continuous, 0.0f, 100.0f, 0.0f, 1.0f },
        };
        return index < numParameters ? &table[index] : nullptr;
    }
    void reset() override
    {
        drainAllChanges();
        applyStoredValues();
    }

    float shared = 0.0f;
    float level = 0.0f;

protected:
    unsigned makeChanges(unsigned index, float value, ParameterChange* changes) override
    {
        if (index == 1 || index == 2)
        {
            changes[0] = { &shared, value, 0 };
            return 1;
        }
        if (index == 3)
        {
            changes[0] = { &level, value, 0 };
            return 1;
        }
        return 0;
    }
    void prepareForSampleRate() override {}
    void processBlock(const float* const*, float* const* out, unsigned n) override
    {
        for (unsigned i = 0; i < n; ++i)
        {
            if ((i & (drainInterval - 1)) == 0)
                drainChanges(i | (drainInterval - 1));
            out[0][i] = shared;
            out[1][i] = level;
        }
        finishBlock();
    }
};

struct Write
{
    Writer writer;
    unsigned parameter;
    float value;
    unsigned stamp;
};

struct OrderCase
{
    const char* what;
    std::vector<Write> writes;           // in call order
    std::array<float, 4> stretches;      // output at samples 0, 64, 128, 192
    float afterBlock;                    // the target once the block is done
};

// Runs one 256-sample block after the writes; returns the output of the chosen side
// at the start of every stretch.
std::array<float, 4> runBlock(OrderProbe& fx, const std::vector<Write>& writes, bool right)
{
    for (const Write& w : writes)
        fx.setParameterValue(w.parameter, w.value, w.stamp, w.writer);
    Stereo s(256);
    fx.processInPlace(s.left.data(), s.right.data(), 256);
    std::array<float, 4> starts {};
    for (size_t k = 0; k < 4; ++k)
    {
        const std::vector<float>& side = right ? s.right : s.left;
        starts[k] = side[64 * k];
        for (size_t i = 64 * k; i < 64 * (k + 1); ++i)
            EXPECT_EQ(starts[k], side[i]) << "a stretch holds one value, sample " << i;
    }
    return starts;
}
} // namespace

TEST(FxTwoWriters, BothRingsAreTakenInTimeOrderWithTheMessageThreadFirstOnEqualStamps)
{
    const OrderCase cases[] = {
        { "equal stamps", { { M, 1, 1, 0 }, { A, 2, 2, 0 } }, { 2, 2, 2, 2 }, 2 },
        { "equal stamps, audio thread called first", { { A, 2, 2, 0 }, { M, 1, 1, 0 } }, { 2, 2, 2, 2 }, 2 },
        { "equal stamps in a later stretch", { { A, 2, 2, 64 }, { M, 1, 1, 64 } }, { 0, 2, 2, 2 }, 2 },
        { "audio thread's earlier", { { M, 1, 1, 70 }, { A, 2, 2, 10 } }, { 2, 1, 1, 1 }, 1 },
        { "message thread's earlier", { { M, 1, 1, 10 }, { A, 2, 2, 70 } }, { 1, 2, 2, 2 }, 2 },
        { "one sample apart across a boundary", { { M, 1, 1, 64 }, { A, 2, 2, 63 } }, { 2, 1, 1, 1 }, 1 },
        { "a later entry holds back its own ring only",
          { { M, 1, 1, 130 }, { M, 1, 3, 0 }, { A, 2, 2, 64 } }, { 0, 2, 3, 3 }, 3 },
        { "message entry past the block", { { M, 1, 1, 300 }, { A, 2, 2, 0 } }, { 2, 2, 2, 2 }, 1 },
        { "audio entry past the block", { { A, 2, 2, 300 }, { M, 1, 1, 0 } }, { 1, 1, 1, 1 }, 2 },
        { "both past the block, taken by stamp", { { A, 2, 2, 400 }, { M, 1, 1, 300 } }, { 0, 0, 0, 0 }, 2 },
        { "both past the block, audio earlier", { { A, 2, 2, 300 }, { M, 1, 1, 400 } }, { 0, 0, 0, 0 }, 1 },
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrderProbe fx;
        EXPECT_EQ(c.stretches, runBlock(fx, c.writes, false));
        EXPECT_EQ(c.afterBlock, fx.shared);
        EXPECT_EQ(0u, fx.getNumPendingChanges());
    }
}

TEST(FxTwoWriters, AParameterChangedByBothWritersEndsOnTheValueStoredLast)
{
    // The stamps decide when entries are taken; an entry older than the change already
    // applied to its parameter is skipped, so the sound never falls back behind the
    // stored value. Within one writer every change still plays at its stamp.
    const OrderCase cases[] = {
        { "equal stamps, audio thread last", { { M, 3, 2, 0 }, { A, 3, 3, 0 } }, { 3, 3, 3, 3 }, 3 },
        { "equal stamps, message thread last", { { A, 3, 3, 0 }, { M, 3, 2, 0 } }, { 2, 2, 2, 2 }, 2 },
        { "older change stamped later", { { M, 3, 2, 100 }, { A, 3, 3, 0 } }, { 3, 3, 3, 3 }, 3 },
        { "older audio change stamped later", { { A, 3, 3, 100 }, { M, 3, 2, 0 } }, { 2, 2, 2, 2 }, 2 },
        { "newer change stamped later", { { M, 3, 2, 0 }, { A, 3, 3, 100 } }, { 2, 3, 3, 3 }, 3 },
        { "one writer's steps", { { M, 3, 2, 0 }, { M, 3, 4, 100 } }, { 2, 4, 4, 4 }, 4 },
        { "interleaved", { { M, 3, 2, 0 }, { M, 3, 4, 100 }, { A, 3, 3, 50 } }, { 3, 3, 3, 3 }, 3 },
        { "interleaved, message last", { { A, 3, 3, 0 }, { A, 3, 5, 130 }, { M, 3, 2, 64 } }, { 3, 2, 2, 2 }, 2 },
        { "past the block", { { M, 3, 2, 0 }, { A, 3, 3, 500 }, { M, 3, 6, 300 } }, { 2, 2, 2, 2 }, 6 },
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrderProbe fx;
        EXPECT_EQ(c.stretches, runBlock(fx, c.writes, true));
        EXPECT_EQ(c.afterBlock, fx.level);
        EXPECT_EQ(c.afterBlock, fx.getParameterValue(3));
    }
}

TEST(FxTwoWriters, EachWriterHasItsOwnRingAndAFullOneIsMadeUpForAtTheNextDrain)
{
    ProbeEffect fx;
    fx.setSampleRate(44100.0);
    for (int i = 0; i < 1023; ++i)
        fx.setParameterValue(1, 0.5f, 0, A);
    EXPECT_EQ(1023u, fx.getNumPendingChanges(A));
    EXPECT_EQ(0u, fx.getNumPendingChanges(M));

    fx.setParameterValue(1, -4.0f, 0, A);  // dropped: the audio thread's ring is full
    fx.setParameterValue(2, 9.0f, 70, M);  // the message thread's ring still takes it
    EXPECT_EQ(1023u, fx.getNumPendingChanges(A));
    EXPECT_EQ(3u, fx.getNumPendingChanges(M));
    EXPECT_EQ(1026u, fx.getNumPendingChanges());

    // The entries the full ring held are older than the dropped change: the block is
    // processed with the stored value from its first sample.
    Stereo s(128);
    fx.processInPlace(s.left.data(), s.right.data(), 128);
    for (float level : s.left)
        ASSERT_EQ(-4.0f, level) << "the dropped change is made up for from the stored value";
    EXPECT_EQ(9.0f, fx.group[0]);
    for (float coherent : s.right)
        ASSERT_EQ(1.0f, coherent);
    EXPECT_EQ(0u, fx.getNumPendingChanges());
    EXPECT_EQ(-4.0f, fx.level);

    // The audio thread's ring works again at once.
    fx.setParameterValue(1, 6.0f, 64, A);
    fx.processInPlace(s.left.data(), s.right.data(), 128);
    EXPECT_EQ(-4.0f, s.left[63]);
    EXPECT_EQ(6.0f, s.left[64]);
}

TEST(FxTwoWriters, PhaserGainsFollowBypassAndWetDryFromEitherWriter)
{
    // One phaser takes Bypass and Wet/Dry from different writers, the other from one;
    // the sound must be the same sample for sample.
    ZorPhaser split, single;
    split.setSampleRate(48000.0);
    single.setSampleRate(48000.0);
    const Stereo input = fxtest::noise(4096);

    struct Step
    {
        float bypass, wetDry;
    };
    for (const Step step : { Step { 0.0f, -10.0f }, Step { 1.0f, 7.0f }, Step { 0.0f, 3.0f }, Step { 1.0f, -2.0f } })
    {
        split.setParameterValue(0, step.bypass, 0, M);
        split.setParameterValue(5, step.wetDry, 0, A);
        single.setParameterValue(0, step.bypass, 0, M);
        single.setParameterValue(5, step.wetDry, 0, M);
        Stereo a = input, b = input;
        fxtest::run(split, a);
        fxtest::run(single, b);
        EXPECT_EQ(a.left, b.left) << step.bypass << " " << step.wetDry;
        EXPECT_EQ(a.right, b.right);
        if (step.bypass >= 0.5f)
            EXPECT_EQ(input.left.back(), a.left.back()) << "bypassed: the input passes once the fade is done";
        else
            EXPECT_GT(fxtest::rms(a.left, 2048), 0.0) << "processing";
    }
}
