/*
 * Supplies the wavetable tests with two independent sources of table data. One is a full bank from
 * the fast generator, made on first use and then handed out by reference. The other is a slow sum
 * that adds harmonics one at a time, so the generator's tables can be compared with it. Both take
 * their table layout from the harmonic counts per note.
 */
#include "SharedBank.h"

#include <algorithm>
#include <cmath>

#include "engine/wavetable/HarmonicData.h"
#include "engine/wavetable/WaveTableGenerator.h"

const GeneratedBank& sharedBank()
{
    // The pointers in `tables` lead into `buffer`; they survive the return because moving a vector
    // keeps its storage. With 104 distinct counts this makes 59 * 104 + 1 = 6137 tables.
    static const GeneratedBank bank = [] {
        GeneratedBank b;
        b.distinctCount = WaveTableBank::computeHarmonicCounts (44100.0, b.counts);
        b.tableCount = 59 * b.distinctCount + 1;
        b.buffer.assign ((size_t) b.tableCount * WaveTableBank::tableSize, 0.0f);
        b.tables.assign ((size_t) WaveTableBank::numWaves * WaveTableBank::numNotes, nullptr);
        WaveTableGenerator::generate (b.counts, b.buffer.data(), b.tables.data());
        return b;
    }();
    return bank;
}

std::vector<float> referenceTables (int wave, const int* counts)
{
    constexpr int size = WaveTableBank::tableSize;
    constexpr int mask = size - 1;
    std::vector<float> s (size);
    for (int k = 0; k < size; ++k)
        s[(size_t) k] = (float) std::sin (2.0 * M_PI * k / size);

    // Both stay empty below wave 3, so wave 2 must not be asked for: the last branch of the sum
    // would index them.
    std::vector<float> sine, cosine;
    if (wave >= 3)
    {
        sine.resize (HarmonicData::numEntries);
        cosine.resize (HarmonicData::numEntries);
        HarmonicData::fill (wave - 3, sine.data(), cosine.data());
    }

    std::vector<float> current (size);
    for (int p = 0; p < size; ++p)
        current[(size_t) p] = wave >= 3 ? sine[1] * s[(size_t) p] + cosine[1] * s[(size_t) ((p + 2048) & mask)] : s[(size_t) p];

    std::vector<float> out (current);
    int h = 1;
    // Counts rise as notes fall, so `current` only ever gains harmonics, and notes with an equal
    // count add no second table.
    for (int n = WaveTableBank::numNotes - 1; n >= 0; --n)
    {
        if (counts[n] <= h)
            continue;
        // Past the last coefficient nothing is added, but a table is still appended for the new
        // count.
        const int top = wave >= 3 ? std::min (counts[n], HarmonicData::numEntries - 1) : counts[n];
        for (int k = h + 1; k <= top; ++k)
        {
            if (wave == 1 && (k & 1) == 0)
                continue;
            for (int p = 0; p < size; ++p)
            {
                const long long index = WaveTableGenerator::singlePrecisionProduct (p, k);
                const float sk = s[(size_t) (index & mask)];
                float& x = current[(size_t) p];
                // Signs alternate: harmonic 2 enters as -1/2 and 3 as +1/3. The triangle below
                // takes 3 as -1/9 and 5 as +1/25.
                if (wave == 0)
                    x += ((k & 1) ? 1.0f : -1.0f) * sk / (float) k;
                else if (wave == 1)
                    x += ((((k - 1) / 2) & 1) ? -1.0f : 1.0f) * sk / ((float) k * (float) k);
                else
                    x += sine[(size_t) k] * sk + cosine[(size_t) k] * s[(size_t) ((index + 2048) & mask)];
            }
        }
        h = counts[n];
        out.insert (out.end(), current.begin(), current.end());
    }

    // One peak for the whole wave keeps the level differences between its tables.
    if (wave < 3)
    {
        float peak = 0.0f;
        for (float v : out)
            peak = std::max (peak, std::abs (v));
        for (float& v : out)
            v /= peak;
    }
    return out;
}
