#pragma once

#include "engine/fx/Q7fxCore.h"

#include <vector>

// Stereo delay with feedback. The delayed signal passes a first-order high-pass and
// low-pass before it is heard and fed back; the read tap glides to a new time within a
// few tens of samples. "Depth" is the feedback amount, at most 0.99.
class ZorDelay : public Q7fxTableEffect<ZorDelay>
{
public:
    static constexpr unsigned numParameters = 6;
    static const ParameterInfo parameterInfo[numParameters];

    ZorDelay();

    void reset() override;

    // Per-channel line length for a rate: a power of two above 2 s of samples.
    static int lineLengthFor(double rate);
    int getLineLength() const { return length; }

    // Cutoffs are kept below this fraction of the sample rate, where the filter
    // formula stays stable.
    static constexpr double maxCutoffRatio = 0.49;

    struct FilterCoefficients
    {
        float a1, a2, b0, b1, b2;
    };
    static FilterCoefficients lowpassCoefficients(double cutoff, double rate);
    static FilterCoefficients highpassCoefficients(double cutoff, double rate);

protected:
    unsigned makeChanges(unsigned index, float value, ParameterChange* changes) override;
    void prepareForSampleRate() override;
    void processBlock(const float* const* in, float* const* out, unsigned numSamples) override;

private:
    float bypassTarget = 0.0f, bypassCurrent = 1.0f, bypassCoefficient = 0.0f;
    float feedbackTarget = 0.0f, feedbackCurrent = 0.0f;
    float delayTarget = 0.0f, delayCurrent = 0.0f, delayCoefficient = 0.0f;
    float wetTarget = 0.0f, wetCurrent = 0.0f;
    FilterCoefficients highpass {};
    FilterCoefficients lowpass {};
    float filterInput[2] {};    // last filter input and outputs, per channel
    float highpassOutput[2] {};
    float lowpassOutput[2] {};

    std::vector<float> line; // left and right of each position side by side
    int length = 0;
    int writePosition = 0;
};
