#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "SharedBank.h"
#include "engine/wavetable/HarmonicData.h"
#include "engine/wavetable/WaveTableGenerator.h"

namespace
{
    constexpr int N = WaveTableBank::tableSize;

    // Magnitude of harmonic k of a table (plain DFT; only a few bins are asked for).
    double harmonicMagnitude (const float* table, int k)
    {
        std::complex<double> sum;
        for (int p = 0; p < N; ++p)
        {
            const double angle = -2.0 * M_PI * (double) ((long long) p * k % N) / N;
            sum += (double) table[p] * std::complex<double> (std::cos (angle), std::sin (angle));
        }
        return std::abs (sum) * 2.0 / N;
    }
}

TEST (HarmonicCounts, At44100)
{
    int counts[WaveTableBank::numNotes];
    const int distinct = WaveTableBank::computeHarmonicCounts (44100.0, counts);
    EXPECT_EQ (counts[0], 2696);
    EXPECT_EQ (counts[60], 84);
    EXPECT_EQ (counts[69], 50);
    EXPECT_EQ (counts[124], 2);
    for (int n = 125; n < WaveTableBank::numNotes; ++n)
        EXPECT_EQ (counts[n], 1) << n;
    EXPECT_EQ (distinct, 104);
    EXPECT_EQ (59 * distinct + 1, 6137);
    for (int n = 1; n < WaveTableBank::numNotes; ++n)
        EXPECT_LE (counts[n], counts[n - 1]);
}

TEST (HarmonicCounts, At48000)
{
    int counts[WaveTableBank::numNotes];
    const int distinct = WaveTableBank::computeHarmonicCounts (48000.0, counts);
    // truncate(24000 / f(n)), f(n) = 440 * 2^((n - 69) / 12)
    EXPECT_EQ (counts[0], 2935);
    EXPECT_EQ (counts[60], 91);
    EXPECT_EQ (counts[69], 54);
    EXPECT_EQ (counts[191], 1);
    int expectedDistinct = 1;
    for (int n = 1; n < WaveTableBank::numNotes; ++n)
    {
        const int c = std::max (1, (int) (24000.0 / (440.0 * std::pow (2.0, (n - 69) / 12.0))));
        EXPECT_EQ (counts[n], c) << n;
        expectedDistinct += counts[n] != counts[n - 1];
    }
    EXPECT_EQ (distinct, expectedDistinct);
    EXPECT_GT (distinct, 104);
    EXPECT_EQ ((int) WaveTableGenerator::makeLayout (counts).distinct.size(), distinct);
}

TEST (WaveTableGenerator, LayoutSharesTablesBetweenNotesOfEqualCount)
{
    const auto& bank = sharedBank();
    const int D = bank.distinctCount;
    const float* base = bank.buffer.data();
    auto indexOf = [&] (const float* t) { return (long) (t - base) / N; };

    // Notes 125.. all have one harmonic: same saw table, the first one.
    EXPECT_EQ (indexOf (bank.table (0, 191)), 0);
    EXPECT_EQ (bank.table (0, 125), bank.table (0, 191));
    EXPECT_EQ (indexOf (bank.table (0, 0)), D - 1);
    EXPECT_EQ (indexOf (bank.table (1, 191)), D);
    EXPECT_EQ (indexOf (bank.table (1, 0)), 2 * D - 1);
    for (int n = 0; n < WaveTableBank::numNotes; ++n)
        EXPECT_EQ (indexOf (bank.table (2, n)), 2 * D);
    EXPECT_EQ (indexOf (bank.table (3, 191)), 2 * D + 1);
    EXPECT_EQ (indexOf (bank.table (59, 0)), 59 * D);
    EXPECT_EQ (bank.tableCount, 59 * D + 1);
}

// The fast summation must give the same tables as the harmonic-by-harmonic walk
// (including the single-precision index products of the lowest notes).
class GeneratorMatchesWalk : public ::testing::TestWithParam<int> {};

TEST_P (GeneratorMatchesWalk, AllTablesOfWave)
{
    const int wave = GetParam();
    const auto& bank = sharedBank();
    const std::vector<float> reference = referenceTables (wave, bank.counts);
    ASSERT_EQ ((int) reference.size(), bank.distinctCount * N);

    const float* first = bank.table (wave, WaveTableBank::numNotes - 1);
    double worst = 0.0, peak = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        worst = std::max (worst, (double) std::abs (first[i] - reference[i]));
        peak = std::max (peak, (double) std::abs (reference[i]));
    }
    EXPECT_GT (peak, 0.1);
    EXPECT_LT (worst, 2e-5 * peak) << "wave " << wave;
}

INSTANTIATE_TEST_SUITE_P (Waves, GeneratorMatchesWalk, ::testing::Values (0, 1, 3, 4, 5, 8, 59));

// Below note 5 the saw has more than 2048 harmonics, and p * k passes 2^24 for the
// last positions: the sine is then read at the product as rounded to single precision.
// A double-precision walk with that rule is the yardstick (the float walk above is too
// noisy to see the difference).
TEST (WaveTableGenerator, LowestSawReadsSinglePrecisionProducts)
{
    const auto& bank = sharedBank();
    const int count = bank.counts[0];
    ASSERT_GT (count, 2048);

    std::vector<double> s (N);
    for (int k = 0; k < N; ++k)
        s[(size_t) k] = std::sin (2.0 * M_PI * k / N);
    std::vector<double> withRule (N, 0.0), exact (N, 0.0);
    for (int k = 1; k <= count; ++k)
    {
        const double a = ((k & 1) ? 1.0 : -1.0) / k;
        for (int p = 0; p < N; ++p)
        {
            withRule[(size_t) p] += a * s[(size_t) (WaveTableGenerator::singlePrecisionProduct (p, k) & (N - 1))];
            exact[(size_t) p] += a * s[(size_t) (((long long) p * k) & (N - 1))];
        }
    }
    // The saw tables share one scale (their largest value over all tables): fit it.
    const float* table = bank.table (0, 0);
    double cross = 0.0, squares = 0.0;
    for (int p = 0; p < N; ++p)
    {
        cross += withRule[(size_t) p] * table[p];
        squares += (double) table[p] * table[p];
    }
    const double scale = cross / squares;
    EXPECT_NEAR (scale, 1.85, 0.01);

    double worstWithRule = 0.0, worstExact = 0.0;
    for (int p = 0; p < N; ++p)
    {
        worstWithRule = std::max (worstWithRule, std::abs (table[p] - withRule[(size_t) p] / scale));
        worstExact = std::max (worstExact, std::abs (table[p] - exact[(size_t) p] / scale));
    }
    EXPECT_LT (worstWithRule, 5e-7);
    EXPECT_GT (worstExact, 1e-6); // the rule makes a visible difference
}

TEST (WaveTableGenerator, SineTableIsTheExactSine)
{
    const float* sine = sharedBank().table (WaveTableBank::sineWave, 60);
    for (int p = 0; p < N; p += 97)
        EXPECT_EQ (sine[p], (float) std::sin (2.0 * M_PI * p / N)) << p;
    EXPECT_EQ (sine[2048], 1.0f);
}

TEST (WaveTableGenerator, SawAndTriangleAreNormalisedToTheirLargestValue)
{
    const auto& bank = sharedBank();
    for (int wave : { 0, 1 })
    {
        float peak = 0.0f;
        for (int n = 0; n < WaveTableBank::numNotes; ++n)
            for (int p = 0; p < N; ++p)
                peak = std::max (peak, std::abs (bank.table (wave, n)[p]));
        EXPECT_EQ (peak, 1.0f) << wave;
    }
    // The one-harmonic saw is the sine scaled by 1 / (largest saw value), which the
    // many-harmonic saw's overshoot puts near 1 / 1.85.
    const float* saw = bank.table (0, 191);
    EXPECT_NEAR (saw[2048], 1.0 / 1.85, 0.01);
}

TEST (WaveTableGenerator, HighNoteHasNoEnergyAboveNyquist)
{
    const auto& bank = sharedBank();
    // Note 100 (2637 Hz) at 44.1 kHz: 8 harmonics fit below 22050 Hz.
    const int note = 100;
    ASSERT_EQ (bank.counts[note], 8);
    for (int wave : { 0, 1, 3, 4, 9, 40 })
    {
        const float* table = bank.table (wave, note);
        double inBand = 0.0;
        for (int k = 1; k <= 8; ++k)
            inBand = std::max (inBand, harmonicMagnitude (table, k));
        ASSERT_GT (inBand, 1e-3) << wave;
        for (int k = 9; k <= 64; ++k)
            EXPECT_LT (harmonicMagnitude (table, k), 1e-6 * inBand) << "wave " << wave << " harmonic " << k;
    }
    // The saw of note 100 keeps its 8 harmonics at 1/k.
    const float* saw = bank.table (0, note);
    EXPECT_NEAR (harmonicMagnitude (saw, 2) / harmonicMagnitude (saw, 1), 0.5, 1e-4);
    EXPECT_NEAR (harmonicMagnitude (saw, 8) / harmonicMagnitude (saw, 1), 0.125, 1e-4);
    // The triangle has odd harmonics only.
    const float* triangle = bank.table (1, note);
    EXPECT_LT (harmonicMagnitude (triangle, 2), 1e-6);
    EXPECT_NEAR (harmonicMagnitude (triangle, 3) / harmonicMagnitude (triangle, 1), 1.0 / 9.0, 1e-4);
}

TEST (WaveTableGenerator, StopsWhenAskedToExit)
{
    int counts[WaveTableBank::numNotes];
    const int distinct = WaveTableBank::computeHarmonicCounts (44100.0, counts);
    std::vector<float> buffer ((size_t) (59 * distinct + 1) * N);
    std::vector<const float*> tables ((size_t) WaveTableBank::numWaves * WaveTableBank::numNotes, nullptr);
    int asked = 0;
    EXPECT_FALSE (WaveTableGenerator::generate (counts, buffer.data(), tables.data(), [&] { return ++asked > 3; }));
    EXPECT_EQ (asked, 4);
    EXPECT_EQ (tables[0], nullptr);
}

// At 192 kHz the lowest saw has more harmonics than the table has points: they fold
// back exactly as the harmonic walk's index arithmetic folds them, and the
// single-precision products reach beyond 2^26.
TEST (WaveTableGenerator, VeryHighSampleRateMatchesTheWalk)
{
    int counts[WaveTableBank::numNotes];
    const int distinct = WaveTableBank::computeHarmonicCounts (192000.0, counts);
    ASSERT_GT (counts[0], N);
    std::vector<float> buffer ((size_t) (59 * distinct + 1) * N);
    std::vector<const float*> tables ((size_t) WaveTableBank::numWaves * WaveTableBank::numNotes, nullptr);
    ASSERT_TRUE (WaveTableGenerator::generate (counts, buffer.data(), tables.data()));

    const std::vector<float> reference = referenceTables (0, counts);
    ASSERT_EQ ((int) reference.size(), distinct * N);
    const float* first = tables[WaveTableBank::numNotes - 1];
    double worst = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
        worst = std::max (worst, (double) std::abs (first[i] - reference[i]));
    EXPECT_LT (worst, 2e-5);
}
