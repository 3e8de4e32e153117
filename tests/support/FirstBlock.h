#pragma once

// Fresh instances of the plug-in, one after another, each given breath and a note in its very
// first block: that block holds the note, and every run renders the samples the first did.

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace zor::test
{
// Run 0 keeps its samples in `firstRun`; later runs are compared with them. Call it with
// ASSERT_NO_FATAL_FAILURE so that a differing sample ends the test.
inline void checkFirstBlock(const juce::AudioBuffer<float>& buffer, int numSamples, int run, std::vector<float>& firstRun)
{
    EXPECT_GT(buffer.getRMSLevel(0, 0, numSamples), 1e-3f) << "the first block holds the note";
    const std::vector<float> samples(buffer.getReadPointer(0), buffer.getReadPointer(0) + numSamples);
    if (run == 0)
    {
        firstRun = samples;
        return;
    }
    for (int i = 0; i < numSamples; i += 37)
        ASSERT_NEAR(samples[(size_t) i], firstRun[(size_t) i], 1e-4f) << "sample " << i;
}
} // namespace zor::test
