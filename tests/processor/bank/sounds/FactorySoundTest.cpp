/*
 * Checks the bank's sounds for level, headroom, brightness and likeness to one another. The tests
 * read one shared set of renderings, made on the first call of renderedFactorySounds and reused
 * afterwards, so they can run in any order. Each asserts the number of results first, because the
 * set is empty when preparation failed and indexing it would run out of bounds.
 */
#include "RenderedFactorySounds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Pearson correlation, where 1 means the same spectral shape. It reads b at a's indices, so b must
// be at least as long; empty input ends in 0/0, a NaN, which EXPECT_LT rejects.
double correlation (const std::vector<double>& a, const std::vector<double>& b)
{
    // Compared on a decibel scale, so that a sound's character counts and not its loudness.
    std::vector<double> x, y;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // The small offset keeps the logarithm finite: a bin of 0 becomes -120 dB.
        x.push_back (10.0 * std::log10 (a[i] + 1e-12));
        y.push_back (10.0 * std::log10 (b[i] + 1e-12));
    }
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        mx += x[i];
        my += y[i];
    }
    mx /= (double) x.size();
    my /= (double) y.size();
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Subtracting the means cancels a constant gain, which on this scale is the same offset in
        // each bin.
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt (sxx * syy);
}
} // namespace

TEST (FactorySounds, EverySoundPlaysFiniteAudibleUnclippedAudio)
{
    const auto& sounds = renderedFactorySounds();
    ASSERT_EQ ((int) sounds.size(), numFactorySounds) << "the wave tables could not be prepared";

    for (int i = 0; i < numFactorySounds; ++i)
    {
        SCOPED_TRACE (factorySoundName (i));
        const auto& s = sounds[(size_t) i];
        EXPECT_TRUE (s.finite);
        EXPECT_GT (s.loudRms, 0.03) << "audible when blown hard";
        EXPECT_GT (s.softRms, 0.002) << "audible when blown softly";
        EXPECT_LT (s.peak, 0.95) << "headroom left";
    }
}

TEST (FactorySounds, BreathShapesLevelAndTone)
{
    const auto& sounds = renderedFactorySounds();
    ASSERT_EQ ((int) sounds.size(), numFactorySounds);

    for (int i = 0; i < numFactorySounds; ++i)
    {
        SCOPED_TRACE (factorySoundName (i));
        const auto& s = sounds[(size_t) i];
        EXPECT_GT (s.loudRms, 1.4 * s.softRms) << "blowing harder plays louder";
        EXPECT_GE (s.loudCentroid, 0.95 * s.softCentroid) << "and never darker";
    }
}

TEST (FactorySounds, TheThirtyTwoAreDistinctInSpectrum)
{
    const auto& sounds = renderedFactorySounds();
    ASSERT_EQ ((int) sounds.size(), numFactorySounds);

    // Starting at i + 1 takes each pair once: 496 pairs for 32 sounds.
    for (int i = 0; i < numFactorySounds; ++i)
        for (int j = i + 1; j < numFactorySounds; ++j)
            EXPECT_LT (correlation (sounds[(size_t) i].spectrum, sounds[(size_t) j].spectrum), 0.995)
                << factorySoundName (i) << " and " << factorySoundName (j) << " sound alike";
}
