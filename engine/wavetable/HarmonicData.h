#pragma once

#include <cstdint>

// The sine and cosine amplitudes of the 57 additive waves (waves 3..59 of the bank).
// Each wave is described by a handful of numbers (a roll-off, up to two resonances in
// harmonic-number space, an odd/even balance, a soft upper limit and a seeded
// irregularity) from which its 8191 harmonics are computed. The result is fully
// deterministic, so a cache built by one run matches the next.
namespace HarmonicData
{
    constexpr int numWaves = 57;
    constexpr int numEntries = 8192; // entry 0 (the constant part) is always zero

    // "ASax" ... "LC_TC_MH_T8", in wave order.
    const char* getName (int additiveWave) noexcept;

    // Index of a name, or -1.
    int findWave (const char* name) noexcept;

    // Fills sine[numEntries] and cosine[numEntries] for one wave. Entry k holds harmonic k.
    // The amplitudes are scaled so that the wave with all harmonics that fit an
    // 8192-point period peaks at 0.9.
    void fill (int additiveWave, float* sine, float* cosine);

    // The resource layout: 57 sets x 8192 entries of 12 bytes (harmonic number as a
    // 32-bit integer, sine amplitude, cosine amplitude as 32-bit floats), little-endian.
    constexpr int64_t resourceBytes = (int64_t) numWaves * numEntries * 12;
}
