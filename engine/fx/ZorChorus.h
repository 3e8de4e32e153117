#pragma once

#include "engine/fx/Q7fxCore.h"

#include <vector>

// Stereo chorus: one modulated tap per channel on a line of the dry input, the two
// taps swept in opposite directions by one triangle LFO, at most half wet.
class ZorChorus : public Q7fxTableEffect<ZorChorus>
{
public:
    static constexpr unsigned numParameters = 4;
    static const ParameterInfo parameterInfo[numParameters];

    ZorChorus();

    void reset() override;

    // Per-channel line length for a rate: 4, 16, 256 or 65536 samples.
    static int lineLengthFor(double rate);
    int getLineLength() const { return length; }

protected:
    unsigned makeChanges(unsigned index, float value, ParameterChange* changes) override;
    void prepareForSampleRate() override;
    void processBlock(const float* const* in, float* const* out, unsigned numSamples) override;

private:
    float bypassTarget = 0.0f, bypassCurrent = 1.0f;
    float mixTarget = 0.0f, mixCurrent = 0.0f;
    float depthTarget = 0.0f, depthCurrent = 1.0f; // samples
    float coefficient = 0.0f;
    float increment = 0.0f;
    float minimumDelay = 0.0f; // samples
    float depthRange = 0.0f;   // samples
    float phase = 0.0f;

    std::vector<float> line; // left and right of each position side by side
    int length = 0;
    int writePosition = 0;
};
