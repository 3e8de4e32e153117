/*
 * Turns per-note harmonic counts into the filled wave buffer and the note pointers into it. Apart
 * from the sine, each wave is a family of amplitudes that buildFamily writes into a bit-reversed
 * spectrum, transforms two tables at a time and adjusts with a running rounding correction. That
 * correction relies on the rising order of counts made by makeLayout. Saw, triangle and sine are
 * then scaled to a peak of 1, while additive waves keep their summed level.
 */
#include "engine/wavetable/WaveTableGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/wavetable/ComplexFft.h"
#include "engine/wavetable/HarmonicData.h"

namespace WaveTableGenerator
{

Layout makeLayout (const int* harmonicCounts)
{
    Layout layout;
    // The counts never rise with the note, so walking down from the top note meets them
    // in rising order.
    for (int n = numNotes - 1; n >= 0; --n)
    {
        // Index 0 is the smallest count, met at the highest notes. Counts 1, 1, 2, 3 on the way
        // down give the list 1, 2, 3 and the indices 0, 0, 1, 2.
        if (layout.distinct.empty() || harmonicCounts[n] > layout.distinct.back())
            layout.distinct.push_back (harmonicCounts[n]);
        layout.noteTable[n] = (int) layout.distinct.size() - 1;
    }
    return layout;
}

HarmonicSets makeHarmonicSets()
{
    HarmonicSets sets;
    // Wave w owns the tableSize floats from w * tableSize, the stride sineOf and cosineOf use. Its
    // slot is zero before fill runs.
    sets.sine.assign ((size_t) HarmonicData::numWaves * tableSize, 0.0f);
    sets.cosine.assign ((size_t) HarmonicData::numWaves * tableSize, 0.0f);
    for (int w = 0; w < HarmonicData::numWaves; ++w)
        HarmonicData::fill (w, sets.sine.data() + (size_t) w * tableSize, sets.cosine.data() + (size_t) w * tableSize);
    return sets;
}

namespace
{
    constexpr int order = 13;
    static_assert ((1 << order) == tableSize);
    constexpr int half = tableSize / 2;
    constexpr int quarter = tableSize / 4;
    constexpr int mask = tableSize - 1;

    // The harmonics of one family of tables: amplitudes of sin(k x) and cos(k x) for
    // k = 0..top (entry 0 unused). Harmonics above `top` are zero.
    struct Family
    {
        std::vector<double> sine, cosine;
        int top = 0;
    };

    // Adds a sin(k x) + b cos(k x) to the spectrum of a real table (stored bit-reversed),
    // times i for the second table of a pair so that two tables share one transform.
    void addHarmonic (const ComplexFft& fft, float* re, float* im, long long k, double a, double b, bool timesI)
    {
        // At whole table positions harmonic k reads the same values as k modulo 8192, so harmonics
        // beyond the table size fold back onto existing bins.
        int m = (int) (k & mask);
        auto add = [&] (int bin, double zr, double zi) {
            const int at = fft.bitReversed (bin);
            if (timesI) { re[at] -= (float) zi; im[at] += (float) zr; }
            else        { re[at] += (float) zr; im[at] += (float) zi; }
        };
        if (m == 0 || m == half)
        {
            add (m, b, 0.0); // the sine vanishes at these frequencies
            return;
        }
        // In the upper half sin(m x) equals -sin((8192 - m) x) and the cosine is unchanged: k =
        // 5000 becomes bin 3192 with a negated.
        if (m > half)
        {
            m = tableSize - m;
            a = -a;
        }
        // Bins m and 8192 - m get conjugate values, which makes the table purely real. Without
        // that, two tables sharing a transform would leak into each other.
        add (m, 0.5 * b, -0.5 * a);
        add (tableSize - m, 0.5 * b, 0.5 * a);
    }

    // Accumulates, for harmonics k in (from, to], the difference between reading the sine
    // at the single-precision product p * k and at the exact one. Only products above
    // 2^24 can differ, so only harmonics above 2048 take part.
    bool addRoundingCorrections (double* correction, const Family& family, int from, int to, const double* sine)
    {
        bool any = false;
        constexpr long long exactLimit = 1LL << 24;
        for (int k = std::max (from + 1, 1); k <= std::min (to, family.top); ++k)
        {
            // First position whose product exceeds 2^24. For k = 2048 that is 8193, past the
            // table, so the harmonic is skipped; for k = 8191 it is 2049.
            const long long firstP = exactLimit / k + 1;
            if (firstP >= tableSize)
                continue;
            const double a = family.sine[(size_t) k];
            const double b = family.cosine[(size_t) k];
            if (a == 0.0 && b == 0.0)
                continue;
            for (int p = (int) firstP; p < tableSize; ++p)
            {
                const long long exact = (long long) p * k;
                const long long rounded = singlePrecisionProduct (p, k);
                if (rounded == exact)
                    continue;
                // For p = 2049 and k = 8191 the exact product 16783359 rounds to 16783360, so
                // entry 6144 is read instead of 6143. The cosine is the same sine table read a
                // quarter period further on.
                const int e = (int) (exact & mask), r = (int) (rounded & mask);
                correction[p] += a * (sine[r] - sine[e]) + b * (sine[(r + quarter) & mask] - sine[(e + quarter) & mask]);
                any = true;
            }
        }
        return any;
    }

    // Builds the D tables of one family at firstTable, firstTable + tableSize, ...
    bool buildFamily (const Family& family, const Layout& layout, float* firstTable,
                      const double* sine, const ComplexFft& fft, const std::function<bool()>& shouldExit)
    {
        const int distinctCount = (int) layout.distinct.size();
        auto effectiveCount = [&] (int i) { return std::min (layout.distinct[(size_t) i], family.top); };
        auto tableOf = [&] (int i) { return firstTable + (size_t) i * tableSize; };

        // Tables whose extra harmonics are all zero equal their predecessor.
        std::vector<int> toCompute;
        // With top 5 and counts 1, 3, 5, 8, 12 the effective counts are 1, 3, 5, 5, 5: tables 0 to
        // 2 are transformed, and the copy loop at the end fills 3 and 4.
        for (int i = 0; i < distinctCount; ++i)
            if (i == 0 || effectiveCount (i) != effectiveCount (i - 1))
                toCompute.push_back (i);

        std::vector<float> re ((size_t) tableSize), im ((size_t) tableSize);
        // One running correction serves the whole family: each table adds just the harmonics
        // beyond correctedUpTo. Tables must therefore be finished in rising order, or a smaller
        // one would receive corrections for harmonics it does not hold.
        std::vector<double> correction ((size_t) tableSize, 0.0);
        bool corrected = false;
        int correctedUpTo = 0;

        for (size_t c = 0; c < toCompute.size(); c += 2)
        {
            if (shouldExit && shouldExit())
                return false;

            // An odd number of tables leaves the last one alone in the real part, and the
            // imaginary part goes unused.
            const int pairCount = (int) std::min<size_t> (2, toCompute.size() - c);
            std::fill (re.begin(), re.end(), 0.0f);
            std::fill (im.begin(), im.end(), 0.0f);
            for (int j = 0; j < pairCount; ++j)
            {
                const int count = effectiveCount (toCompute[c + (size_t) j]);
                for (int k = 1; k <= count; ++k)
                {
                    const double a = family.sine[(size_t) k], b = family.cosine[(size_t) k];
                    if (a != 0.0 || b != 0.0)
                        addHarmonic (fft, re.data(), im.data(), k, a, b, j == 1);
                }
            }
            fft.inverseFromBitReversed (re.data(), im.data());

            for (int j = 0; j < pairCount; ++j)
            {
                const int count = effectiveCount (toCompute[c + (size_t) j]);
                if (count > correctedUpTo)
                {
                    corrected |= addRoundingCorrections (correction.data(), family, correctedUpTo, count, sine);
                    correctedUpTo = count;
                }
                const float* source = j == 0 ? re.data() : im.data();
                float* table = tableOf (toCompute[c + (size_t) j]);
                // Once a correction exists it applies to the later tables too, since they contain
                // the same harmonics.
                if (corrected)
                    for (int p = 0; p < tableSize; ++p)
                        table[p] = (float) (source[p] + correction[(size_t) p]);
                else
                    std::copy (source, source + tableSize, table);
            }
        }

        // Runs upwards because a table just copied can be the source of the next one.
        for (int i = 1; i < distinctCount; ++i)
            if (effectiveCount (i) == effectiveCount (i - 1))
                std::copy (tableOf (i - 1), tableOf (i - 1) + tableSize, tableOf (i));
        return true;
    }

    void normalise (float* tables, size_t floatCount)
    {
        // One peak is taken over the whole range, so the tables of a family keep their levels
        // relative to each other. An all-zero range is left alone to avoid dividing by zero.
        float peak = 0.0f;
        for (size_t i = 0; i < floatCount; ++i)
            peak = std::max (peak, std::abs (tables[i]));
        if (peak > 0.0f)
            for (size_t i = 0; i < floatCount; ++i)
                tables[i] /= peak;
    }

    // Trims a family to its last non-zero harmonic.
    void trim (Family& family)
    {
        // A lower top makes more effective counts equal, so more tables are copied instead of
        // transformed. A wave without harmonics ends at top 0 and gives silent tables.
        while (family.top > 0 && family.sine[(size_t) family.top] == 0.0 && family.cosine[(size_t) family.top] == 0.0)
            --family.top;
    }
}

bool generate (const int* harmonicCounts, float* buffer, const float** tables, const std::function<bool()>& shouldExit)
{
    const Layout layout = makeLayout (harmonicCounts);
    const int distinctCount = (int) layout.distinct.size();
    static const ComplexFft fft (order);

    std::vector<double> sine ((size_t) tableSize);
    for (int k = 0; k < tableSize; ++k)
        sine[(size_t) k] = std::sin (2.0 * M_PI * k / tableSize);

    auto tableAt = [&] (int index) { return buffer + (size_t) index * tableSize; };

    // Sine, as the harmonic walks start from it.
    float* sineTable = tableAt (tableIndex (2, 0, distinctCount));
    for (int k = 0; k < tableSize; ++k)
        sineTable[k] = (float) sine[(size_t) k];
    normalise (sineTable, tableSize);

    const int highest = layout.distinct.back();

    Family saw;
    saw.sine.assign ((size_t) highest + 1, 0.0);
    saw.cosine.assign ((size_t) highest + 1, 0.0);
    saw.top = highest;
    // Copied while the amplitudes are still zero, so the even harmonics, which the loop below
    // skips for the triangle, stay zero.
    Family triangle = saw;
    for (int k = 1; k <= highest; ++k)
    {
        // The saw gets 1, -1/2, 1/3 and so on; the triangle gets 1, 0, -1/9, 0, 1/25.
        saw.sine[(size_t) k] = ((k & 1) ? 1.0 : -1.0) / k;
        if (k & 1)
            triangle.sine[(size_t) k] = (((k >> 1) & 1) ? -1.0 : 1.0) / ((double) k * k);
    }

    float* sawTables = tableAt (tableIndex (0, 0, distinctCount));
    if (! buildFamily (saw, layout, sawTables, sine.data(), fft, shouldExit))
        return false;
    normalise (sawTables, (size_t) distinctCount * tableSize);

    float* triangleTables = tableAt (tableIndex (1, 0, distinctCount));
    if (! buildFamily (triangle, layout, triangleTables, sine.data(), fft, shouldExit))
        return false;
    normalise (triangleTables, (size_t) distinctCount * tableSize);

    if (shouldExit && shouldExit())
        return false;
    const HarmonicSets sets = makeHarmonicSets();

    // Reused from wave to wave, so top and both lists are set afresh in each pass: trim may have
    // lowered top for the wave before.
    Family additive;
    for (int w = 0; w < HarmonicData::numWaves; ++w)
    {
        // The harmonic data ends at harmonic 8191.
        additive.top = std::min (highest, HarmonicData::numEntries - 1);
        additive.sine.assign ((size_t) additive.top + 1, 0.0);
        additive.cosine.assign ((size_t) additive.top + 1, 0.0);
        for (int k = 1; k <= additive.top; ++k)
        {
            additive.sine[(size_t) k] = sets.sineOf (w)[k];
            additive.cosine[(size_t) k] = sets.cosineOf (w)[k];
        }
        trim (additive);
        if (! buildFamily (additive, layout, tableAt (tableIndex (3 + w, 0, distinctCount)), sine.data(), fft, shouldExit))
            return false;
    }

    // Written last, so an early return leaves the caller's pointers untouched. For wave 2
    // tableIndex ignores the count index, and all its notes share one table.
    for (int wave = 0; wave < numWaves; ++wave)
        for (int n = 0; n < numNotes; ++n)
            tables[wave * numNotes + n] = tableAt (tableIndex (wave, layout.noteTable[n], distinctCount));

    return true;
}

} // namespace WaveTableGenerator
