#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A Freeverb-style stereo reverb tank (8 damped combs in parallel and 4 all-passes in
// series per channel) that produces the framework reverb's output bit for bit: the same
// parameter mapping, the same 0.01 s ramps, the same delay lengths per sample rate, the
// same rounding steps against denormals and the same order of every sum.
//
// What differs is the layout. Every delay line is a power of two long and all lines
// share one write position, so a filter's length is only a read offset and nothing
// wraps an index per sample: the lines are walked in stretches that end where some line
// wraps. The 16 combs (both channels) run side by side as 4 lanes of 4, the two
// channels' all-pass chains next to each other. Lines are allocated in setSampleRate
// only.
class ReverbTank
{
public:
    using Parameters = juce::Reverb::Parameters;

    ReverbTank();

    const Parameters& getParameters() const noexcept { return parameters; }
    void setParameters(const Parameters& newParameters);

    // Sizes (and allocates) the delay lines for the rate and clears them; message thread.
    void setSampleRate(double sampleRate);

    // Clears the delay lines and the combs' damping state.
    void reset() noexcept;

    void processStereo(float* left, float* right, int numSamples) noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4, numChannels = 2;
    static constexpr int combLanes = numCombs * numChannels, allPassLanes = numAllPasses * numChannels;

    // The delay of a lane for the last rate: combs 0-7 left, 8-15 right; all-passes 0-3
    // left, 4-7 right. At least one sample at any rate.
    unsigned getCombDelay(int lane) const noexcept { return combDelay[lane]; }
    unsigned getAllPassDelay(int lane) const noexcept { return allPassDelay[lane]; }

private:
    // The framework's linear ramp with the samples it still has to go.
    struct Ramp : juce::SmoothedValue<float>
    {
        int stepsLeft() const noexcept { return this->countdown; }
    };

    struct Gains
    {
        float damp, feedback, dry, wet1, wet2;
    };

    // Where each lane reads and writes during one stretch without a wrap.
    struct Taps
    {
        const float* combRead[combLanes];
        float* combWrite[combLanes];
        const float* allPassRead[allPassLanes];
        float* allPassWrite[allPassLanes];
    };

    unsigned prepareTaps(Taps& taps, unsigned maxSamples) noexcept;
    template <typename NextGains>
    void runStretch(float* left, float* right, unsigned numSamples, const Taps& taps, NextGains nextGains) noexcept;
    void updateDamping() noexcept;

    Parameters parameters;
    float gain = 0.0f;
    Ramp damping, feedback, dryGain, wetGain1, wetGain2;

    // Lane-major lines: lane k occupies [k * lineSize, (k + 1) * lineSize).
    std::vector<float> combLines, allPassLines;
    unsigned combLineSize = 0, allPassLineSize = 0;
    unsigned writePosition = 0;
    unsigned combDelay[combLanes] {}, allPassDelay[allPassLanes] {};
    alignas(16) float combLast[combLanes] {};
};
