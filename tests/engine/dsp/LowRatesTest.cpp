// A held note through the engine and the effects chain at the low sample rates the engine
// takes: every filter has to stay below its Nyquist frequency there, or the note turns
// into a full-scale burst, non-finite samples or silence.

#include "DspTestSupport.h"

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zor::dsp;
using namespace zor::dsp::test;

namespace
{
constexpr int note = 57;
constexpr double noteSeconds = 1.0;
constexpr double windowSeconds = 0.05;
constexpr double attackSeconds = 0.1; // the default program's envelopes and breath smoothing have settled

struct HeldNote
{
    std::vector<float> left, right;
    std::vector<double> windowLevels; // RMS of both sides per window after the attack
};

// The default program and the default effects, one note held with steady breath.
HeldNote renderHeldNote(double rate)
{
    auto core = std::make_unique<ZorCore>();
    core->waitForWaveTables = false;
    core->setSampleRate(rate);
    bindTestTables(core->voice.oscillators, rate, { note });
    auto chain = zor::fx::createEffectChain();
    for (auto& fx : chain)
        fx->setSampleRate(rate);

    core->handleMidiMessage(0xB0, 2, 100, 0); // breath
    core->handleMidiMessage(0x90, note, 100, 0);

    const int total = static_cast<int>(noteSeconds * rate);
    HeldNote out { std::vector<float>(static_cast<size_t>(total)), std::vector<float>(static_cast<size_t>(total)), {} };
    for (int pos = 0; pos < total; pos += 64)
    {
        const int n = std::min(64, total - pos);
        float* l = out.left.data() + pos;
        float* r = out.right.data() + pos;
        core->renderBlock(nullptr, nullptr, l, r, n);
        for (auto& fx : chain)
            fx->processInPlace(l, r, static_cast<unsigned>(n));
    }

    const auto window = static_cast<size_t>(windowSeconds * rate);
    for (auto from = static_cast<size_t>(attackSeconds * rate); from + window <= out.left.size(); from += window)
    {
        double sum = 0.0;
        for (size_t i = from; i < from + window; ++i)
            sum += static_cast<double>(out.left[i]) * out.left[i] + static_cast<double>(out.right[i]) * out.right[i];
        out.windowLevels.push_back(std::sqrt(sum / static_cast<double>(2 * window)));
    }
    return out;
}

double meanLevel(const std::vector<double>& levels)
{
    double sum = 0.0;
    for (double v : levels)
        sum += v;
    return levels.empty() ? 0.0 : sum / static_cast<double>(levels.size());
}
} // namespace

TEST(LowRates, HeldNoteStaysFiniteBelowFullScaleAndKeepsSounding)
{
    // The same note at 44.1 kHz sets the scale. At the lowest rates the note has few
    // partials left and the effects' fixed-length delays and sweeps colour it, so its level
    // may lie well below the reference, but a note that dies away or is silenced falls
    // far below these bounds, and a runaway filter far above them.
    const double reference = meanLevel(renderHeldNote(44100.0).windowLevels);
    ASSERT_GT(reference, 0.01);

    for (double rate : { 1000.0, 8000.0, 9000.0, 11025.0, 16000.0, 22050.0 })
    {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        const HeldNote held = renderHeldNote(rate);
        float peak = 0.0f;
        for (size_t i = 0; i < held.left.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(held.left[i]) && std::isfinite(held.right[i])) << "sample " << i;
            peak = std::max(peak, std::max(std::fabs(held.left[i]), std::fabs(held.right[i])));
        }
        EXPECT_LT(peak, 0.9f);

        ASSERT_GE(held.windowLevels.size(), 17u);
        EXPECT_GT(meanLevel(held.windowLevels), reference / 10.0);
        for (size_t w = 0; w < held.windowLevels.size(); ++w)
        {
            EXPECT_GT(held.windowLevels[w], reference / 20.0) << "window " << w;
            EXPECT_LT(held.windowLevels[w], reference * 3.0) << "window " << w;
        }
    }
}
