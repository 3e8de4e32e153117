// The whole engine from timed MIDI to stereo output, with small stand-in wave tables.

#include "DspTestSupport.h"

#include "engine/ZorCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace zor::dsp;
using namespace zor::dsp::test;

namespace
{
// Owns a complete engine and keeps it running between calls, so notes, breath and filter states
// carry over from one render() to the next.
struct EngineFixture
{
    std::unique_ptr<ZorCore> core = std::make_unique<ZorCore>();
    double rate;

    explicit EngineFixture(double sampleRate, std::initializer_list<int> notes) : rate(sampleRate)
    {
        core->waitForWaveTables = false;
        core->setSampleRate(rate);
        bindTestTables(core->voice.oscillators, rate, notes);
    }

    void midi(uint8_t status, uint8_t d1, uint8_t d2) { core->handleMidiMessage(status, d1, d2, 0); }
    // Controller 2 on the first channel is the breath input that opens the sound in these tests.
    void breath(int value) { midi(0xB0, 2, static_cast<uint8_t>(value)); }

    struct Stereo
    {
        std::vector<float> left, right;
    };
    // Null inputs mean that no external audio is fed in. The length is cut to whole samples and
    // the last block may be short: 0.5 s at 44.1 kHz is 22050 samples, or 344 blocks of 64 and one
    // of 34.
    Stereo render(double seconds)
    {
        const int total = static_cast<int>(seconds * rate);
        Stereo out { std::vector<float>(static_cast<size_t>(total)), std::vector<float>(static_cast<size_t>(total)) };
        for (int pos = 0; pos < total; pos += 64)
        {
            const int n = std::min(64, total - pos);
            core->renderBlock(nullptr, nullptr, out.left.data() + pos, out.right.data() + pos, n);
        }
        return out;
    }
};

// Frequency of the strongest partial between lo and hi Hz (0.25 Hz resolution).
double spectralPeak(const std::vector<float>& x, double rate, double lo, double hi)
{
    // Starting from zero with a strict comparison means a silent input returns 0 Hz, and equal
    // powers keep the lower frequency.
    double best = 0.0, bestHz = 0.0;
    for (double hz = lo; hz <= hi; hz += 0.25)
    {
        const double p = tonePower(x, hz, rate);
        if (p > best)
        {
            best = p;
            bestHz = hz;
        }
    }
    return bestHz;
}

// Copies from the given index to the end, so from must not be larger than the vector.
std::vector<float> tail(const std::vector<float>& x, size_t from) { return std::vector<float>(x.begin() + static_cast<long>(from), x.end()); }
} // namespace

TEST(EngineSound, BreathNoteSoundsAtItsPitchAndStopsToExactZeros)
{
    struct Case
    {
        double rate;
        int note;
    };
    for (const Case c : { Case { 44100.0, 57 }, Case { 48000.0, 64 }, Case { 96000.0, 52 } })
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " note " << c.note);
        EngineFixture f(c.rate, { c.note });
        // One oscillator: the default's second, detuned saw beats against the first.
        f.core->setParameterValue(16, 0.0f); // "OSC 2 Output 1"
        f.breath(100);
        f.midi(0x90, static_cast<uint8_t>(c.note), 100);
        const auto sound = f.render(1.0);
        // The first 0.6 s are dropped to leave the attack out of the measurement; the remaining
        // 0.4 s still hold many periods of the lowest note.
        const auto steady = tail(sound.left, static_cast<size_t>(0.6 * c.rate));
        // Without this check a silent engine would fail later with a misleading pitch error.
        ASSERT_GT(rms(steady), 0.01);
        for (float v : sound.left)
            ASSERT_TRUE(std::isfinite(v));

        const double expected = 440.0 * std::pow(2.0, (c.note - 69) / 12.0);
        // The window reaches about half an octave to each side, so neither the octave below nor
        // the one above can be taken for the note. The 0.25 Hz grid is about 2.6 cents at note 52,
        // well inside the 10 cent tolerance.
        const double peak = spectralPeak(steady, c.rate, expected * 0.7, expected * 1.4);
        EXPECT_NEAR(centsBetween(peak, expected), 0.0, 10.0);
        // The fundamental is the strongest partial of the default program.
        const double fundamental = tonePower(steady, peak, c.rate);
        for (double k : { 0.5, 2.0, 3.0, 4.0, 5.0 })
            EXPECT_GT(fundamental, tonePower(steady, k * peak, c.rate)) << "partial " << k;

        // Both the note and the breath end here, and the next render starts at that moment, so the
        // half second skipped below is the time allowed for the sound to die away.
        f.midi(0x80, static_cast<uint8_t>(c.note), 0);
        f.breath(0);
        const auto after = f.render(1.0);
        // Release, tail and one block, then idle blocks write exact zeros.
        const auto silent = tail(after.left, static_cast<size_t>(0.5 * c.rate));
        const auto silentRight = tail(after.right, static_cast<size_t>(0.5 * c.rate));
        for (size_t i = 0; i < silent.size(); ++i)
        {
            ASSERT_EQ(silent[i], 0.0f) << "sample " << i;
            ASSERT_EQ(silentRight[i], 0.0f) << "sample " << i;
        }
    }
}

TEST(EngineSound, NoBreathIsSilent)
{
    EngineFixture f(44100.0, { 60 });
    // Full velocity shows that velocity alone does not open the sound. The note stays held, so the
    // breath sent later needs no new note-on.
    f.midi(0x90, 60, 127);
    const auto out = f.render(0.5);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_EQ(out.left[i], 0.0f);
        ASSERT_EQ(out.right[i], 0.0f);
    }
    // Breath brings it in.
    f.breath(90);
    EXPECT_GT(rms(f.render(0.5).left), 0.01);
}

TEST(EngineSound, EnhancerMixMakesStereoAndZeroMixIsMono)
{
    EngineFixture f(44100.0, { 60 });
    f.breath(100);
    f.midi(0x90, 60, 100);
    const auto mono = f.render(0.5);
    // Compares sample by sample with no tolerance, so any difference between the sides at the
    // default mix fails.
    EXPECT_EQ(mono.left, mono.right);
    f.core->setParameterValue(127, 8.0f); // "Enhancer Mix"
    const auto wide = f.render(0.5);
    double diff = 0.0;
    for (size_t i = 0; i < wide.left.size(); ++i)
        diff += std::fabs(wide.left[i] - wide.right[i]);
    EXPECT_GT(diff / static_cast<double>(wide.left.size()), 1e-3);
}

TEST(EngineSound, RandomProgramsAtRangeEndsStayFiniteAndBounded)
{
    // Far above anything musical (gains stacked at their range ends), far below a runaway.
    constexpr float statedPeak = 400.0f;
    for (double rate : { 1000.0, 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        EngineFixture f(rate, { 36, 48, 60, 72, 84 });
        // The seed comes from the rate (44100 gives 44111), so each rate gets its own sequence and
        // a failure can be repeated.
        std::mt19937 rng(static_cast<unsigned>(rate) + 11);
        float peak = 0.0f;
        for (int program = 0; program < 12; ++program)
        {
            for (unsigned i = 0; i < ZorCore::numParameters; ++i)
            {
                const auto& info = ZorCore::parameterInfo[i];
                // Two of the four outcomes pick a range end, so about half of the values are at
                // min or max, where gains stack up.
                const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
                const float v = kind == 0 ? info.min
                                : kind == 1 ? info.max
                                            : std::uniform_real_distribution<float>(info.min, info.max)(rng);
                f.core->setParameterValue(i, v);
            }
            const int note = std::uniform_int_distribution<int>(0, 127)(rng);
            f.breath(std::uniform_int_distribution<int>(0, 127)(rng));
            f.midi(0xB0, 1, static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 127)(rng)));
            // The second data byte is the coarse part of the bend, so 0 is fully down, 64 is the
            // centre and 127 is close to fully up.
            f.midi(0xE0, 0, static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 127)(rng)));
            f.midi(0x90, static_cast<uint8_t>(note), 127);
            const auto out = f.render(0.15);
            for (size_t i = 0; i < out.left.size(); ++i)
            {
                // Must come before the peak update: std::max(peak, NaN) keeps peak, so a NaN would
                // slip past the limit below.
                ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "program " << program;
                peak = std::max(peak, std::max(std::fabs(out.left[i]), std::fabs(out.right[i])));
            }
            // Sent after rendering, so the release runs under the next program's settings. The
            // engine is not reset between programs, and jumps from one to the next are covered as
            // well.
            f.midi(0x80, static_cast<uint8_t>(note), 0);
        }
        EXPECT_LT(peak, statedPeak);
    }
}
