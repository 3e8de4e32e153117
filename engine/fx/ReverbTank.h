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
// wraps and are never longer than the shortest line, so a stretch reads only what was
// written before it. The 16 combs (both channels) run side by side as 4 lanes of 4;
// the all-passes and the mix run 4 samples side by side. Lines are allocated in
// setSampleRate only. Left and right must be distinct buffers.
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
    // Where each lane reads and writes during one stretch without a wrap.
    struct Taps
    {
        const float* combRead[combLanes];
        float* combWrite[combLanes];
        const float* allPassRead[allPassLanes];
        float* allPassWrite[allPassLanes];
    };

    // The per-sample values of one stretch.
    static constexpr unsigned maxStretch = 128;
    struct Controls
    {
        alignas(16) float input[maxStretch];
        alignas(16) float damp[maxStretch];
        alignas(16) float undamped[maxStretch];
        alignas(16) float feedback[maxStretch];
        alignas(16) float dry[maxStretch];
        alignas(16) float wet1[maxStretch];
        alignas(16) float wet2[maxStretch];
    };

    template <typename T>
    struct Lanes;

    unsigned prepareTaps(Taps& taps, unsigned maxSamples) noexcept;
    void fillControls(Controls& c, const float* left, const float* right, unsigned n, bool ramping) noexcept;
    void runStretch(float* left, float* right, const Controls& c, unsigned n, const Taps& taps) noexcept;
    template <typename T>
    void runAllPassesAndMix(float* left, float* right, const Controls& c, unsigned i, const Taps& taps) noexcept;
    void updateDamping() noexcept;

    Parameters parameters;
    float gain = 0.0f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    // Lane-major lines: lane k occupies [k * lineSize, (k + 1) * lineSize).
    std::vector<float> combLines, allPassLines;
    unsigned combLineSize = 0, allPassLineSize = 0;
    unsigned writePosition = 0;
    unsigned shortestDelay = 1; // a stretch never reads what it wrote
    unsigned combDelay[combLanes] {}, allPassDelay[allPassLanes] {};
    alignas(16) float combLast[combLanes] {};
};
