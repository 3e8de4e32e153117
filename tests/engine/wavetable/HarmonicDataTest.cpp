/*
 * Checks the generated harmonic spectra by measurement instead of against stored numbers. Each
 * wave is filled into a pair of sine and cosine arrays indexed by harmonic number, and the tests
 * derive levels, energies and centroids from them. The general tests walk the waves by index,
 * while the character tests look them up by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/wavetable/HarmonicData.h"

namespace
{
    struct Spectrum
    {
        // Sized up front because fill() gets bare pointers and cannot grow the vectors.
        std::vector<float> sine = std::vector<float> (HarmonicData::numEntries);
        std::vector<float> cosine = std::vector<float> (HarmonicData::numEntries);
        // Combines both parts, so the phase of a harmonic has no effect: 0.3 and 0.4 give 0.5.
        double level (int k) const { return std::hypot (sine[(size_t) k], cosine[(size_t) k]); }
        // Both ends are included. A step of 2 keeps the parity of the start, so (1, 7, 2) sums
        // harmonics 1, 3, 5 and 7.
        double energy (int from, int to, int step = 1) const
        {
            double e = 0.0;
            for (int k = from; k <= to; k += step)
                e += level (k) * level (k);
            return e;
        }
    };

    Spectrum spectrumOf (const char* name)
    {
        Spectrum s;
        const int wave = HarmonicData::findWave (name);
        EXPECT_GE (wave, 0) << name;
        HarmonicData::fill (wave, s.sine.data(), s.cosine.data());
        return s;
    }
}

TEST (HarmonicData, NamesAreTheWavesInOrder)
{
    EXPECT_STREQ (HarmonicData::getName (0), "ASax");
    EXPECT_STREQ (HarmonicData::getName (6), "Tp");
    EXPECT_STREQ (HarmonicData::getName (7), "BO_1_C5HH");
    EXPECT_STREQ (HarmonicData::getName (19), "LC_KH_MH");
    EXPECT_STREQ (HarmonicData::getName (20), "LC_BO_LH_RO25_T0");
    EXPECT_STREQ (HarmonicData::getName (29), "LC_BO_LH_ROMAX_T0");
    EXPECT_STREQ (HarmonicData::getName (38), "LC_WO_LH_RO2");
    EXPECT_STREQ (HarmonicData::getName (39), "LC_TC_LH_T0");
    EXPECT_STREQ (HarmonicData::getName (56), "LC_TC_MH_T8");
    // One past the last wave gives an empty string, not a null pointer.
    EXPECT_STREQ (HarmonicData::getName (57), "");
    // The round trip also rules out duplicate names, since findWave can return just one index for
    // a name.
    for (int w = 0; w < HarmonicData::numWaves; ++w)
        EXPECT_EQ (HarmonicData::findWave (HarmonicData::getName (w)), w);
}

TEST (HarmonicData, EveryWaveIsDeterministicFiniteAndAudible)
{
    for (int w = 0; w < HarmonicData::numWaves; ++w)
    {
        // Fresh, zeroed arrays for both calls, so any difference comes from fill() itself.
        Spectrum a, b;
        HarmonicData::fill (w, a.sine.data(), a.cosine.data());
        HarmonicData::fill (w, b.sine.data(), b.cosine.data());
        EXPECT_EQ (a.sine, b.sine) << w;
        EXPECT_EQ (a.cosine, b.cosine) << w;
        EXPECT_EQ (a.level (0), 0.0) << "no constant part " << w;
        // Sum of squared levels. A sinusoid of level A has a mean square of A * A / 2, hence the
        // halving below: a lone harmonic of 0.9 gives an RMS of about 0.64.
        double total = 0.0;
        for (int k = 1; k < HarmonicData::numEntries; ++k)
        {
            ASSERT_TRUE (std::isfinite (a.sine[(size_t) k]) && std::isfinite (a.cosine[(size_t) k])) << w;
            total += a.level (k) * a.level (k);
        }
        // Scaled for a peak near 0.9: the RMS of a period sits well inside (0.1, 0.9).
        const double rms = std::sqrt (total / 2.0);
        EXPECT_GT (rms, 0.1) << HarmonicData::getName (w);
        EXPECT_LT (rms, 0.9) << HarmonicData::getName (w);
        // Almost all energy lies in the first 64 harmonics, except for the saw-like wave.
        if (std::string (HarmonicData::getName (w)) != "D50Saw")
            EXPECT_GT (a.energy (1, 64), 0.999 * total) << HarmonicData::getName (w);
    }
}

TEST (HarmonicData, FamiliesHaveTheirCharacter)
{
    // Clarinet: odd harmonics dominate the low range.
    const auto clarinet = spectrumOf ("Clarinet");
    EXPECT_GT (clarinet.energy (1, 7, 2), 50.0 * clarinet.energy (2, 8, 2));

    // Oboe: weak fundamental under a strong formant.
    const auto oboe = spectrumOf ("Oboe");
    EXPECT_LT (oboe.level (1), 0.5 * oboe.level (4));

    // Trumpet is brighter than trombone.
    auto centroid = [] (const Spectrum& s) {
        // Mean harmonic number weighted by energy: equal levels at 1 and 3 give 2. Overall
        // loudness cancels out, so waves of different level can be compared.
        double weighted = 0.0, sum = 0.0;
        for (int k = 1; k < 200; ++k)
        {
            weighted += k * s.level (k) * s.level (k);
            sum += s.level (k) * s.level (k);
        }
        return weighted / sum;
    };
    EXPECT_GT (centroid (spectrumOf ("Tp")), 1.3 * centroid (spectrumOf ("Tb")));

    // D50Saw falls as 1/k like a saw.
    const auto saw = spectrumOf ("D50Saw");
    // Levels are amplitudes, so 1/k means a ratio of 0.5; energies would give 0.25. Anything from
    // 0.35 to 0.65 passes.
    EXPECT_NEAR (saw.level (2) / saw.level (1), 0.5, 0.15);

    // The numbered series sweep one parameter: brightness rises step by step.
    for (const char* series : { "LC_BO_LH_RO25_T", "LC_BO_LH_ROMAX_T", "LC_TC_LH_T", "LC_TC_MH_T" })
        for (int t = 1; t < 9; ++t)
        {
            // Starts at t = 1 because each wave is compared with the one before it, T1 with T0 up
            // to T8 with T7. The comparison is strict, so two equal neighbours fail.
            const std::string previous = series + std::to_string (t - 1), current = series + std::to_string (t);
            EXPECT_GT (centroid (spectrumOf (current.c_str())), centroid (spectrumOf (previous.c_str()))) << current;
        }
}
