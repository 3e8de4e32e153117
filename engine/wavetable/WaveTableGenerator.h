#pragma once

#include <functional>
#include <vector>

// Builds the bank's tables. Every table equals the harmonic-by-harmonic sum
//   saw      = sum (-1)^(k+1) sin(k x) / k
//   triangle = sum over odd k of (-1)^((k-1)/2) sin(k x) / k^2
//   additive = sum A_k sin(k x) + B_k cos(k x)
// over the note's harmonics, where sin(k x) at table position p is read at the
// position p * k as rounded to single precision. The sums are done for all harmonics
// at once with an inverse FFT; positions where the single-precision product differs
// from the exact one are corrected afterwards, so the result matches the harmonic
// walk to float precision while taking a fraction of its time.
namespace WaveTableGenerator
{
    constexpr int tableSize = 8192;
    constexpr int numNotes = 192;
    constexpr int numWaves = 60;

    // The distinct harmonic counts in rising order and, per note, the index of its
    // count in that list.
    struct Layout
    {
        std::vector<int> distinct;
        int noteTable[numNotes] {};
        int getTableCount() const noexcept { return 59 * (int) distinct.size() + 1; }
    };

    Layout makeLayout (const int* harmonicCounts);

    // The additive waves' amplitudes: 57 x 8192 sine and cosine amplitudes.
    struct HarmonicSets
    {
        std::vector<float> sine, cosine;
        const float* sineOf (int wave) const noexcept { return sine.data() + (size_t) wave * tableSize; }
        const float* cosineOf (int wave) const noexcept { return cosine.data() + (size_t) wave * tableSize; }
    };

    HarmonicSets makeHarmonicSets();

    // Buffer layout: D saw tables, D triangle tables, the sine table, then D tables for
    // each additive wave. Fills buffer (layout.getTableCount() * tableSize floats) and
    // the 60 x 192 table pointers. Returns false, leaving the tables incomplete, when
    // `shouldExit` answers true (it is asked every few hundred microseconds).
    bool generate (const int* harmonicCounts, float* buffer, const float** tables,
                   const std::function<bool()>& shouldExit = {});

    // Position of the table for (wave, count index) in the buffer, in tables.
    inline int tableIndex (int wave, int countIndex, int distinctCount) noexcept
    {
        if (wave == 0) return countIndex;
        if (wave == 1) return distinctCount + countIndex;
        if (wave == 2) return 2 * distinctCount;
        return 2 * distinctCount + 1 + (wave - 3) * distinctCount + countIndex;
    }

    // The table position p * k after a single-precision multiplication, as a whole number.
    inline long long singlePrecisionProduct (int p, int k) noexcept
    {
        const float product = (float) p * (float) k; // rounded to nearest, ties to even
        return (long long) product;
    }
}
