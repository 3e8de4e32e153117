#pragma once

#include "engine/fx/Q7fxCore.h"
#include "engine/fx/ReverbTank.h"

#include <array>

// The reverb tank (the framework reverb's sound) with the effect's parameter mapping,
// run on sub-blocks of at most 256 samples, and a smoothed bypass crossfade against the
// untouched input. Size, Width, High Damp and Wet/Dry travel through the ring like every
// other change and reach the tank on the audio thread.
class ZorReverb : public Q7fxTableEffect<ZorReverb>
{
public:
    static constexpr unsigned numParameters = 5;
    static const ParameterInfo parameterInfo[numParameters];
    static constexpr unsigned subBlockSize = 256;

    ZorReverb();

    void reset() override;

    // The tank's wet and dry levels for a Wet/Dry value.
    static void levelsFor(float wetDry, float& wetLevel, float& dryLevel);

    // What the tank currently runs with (audio thread's view).
    const ReverbTank::Parameters& getReverbParameters() const { return reverb.getParameters(); }

    // Sizes of the sub-blocks the last process() call ran the tank on.
    unsigned getLastSubBlockCount() const { return lastSubBlockCount; }
    unsigned getLastSubBlockSize(unsigned i) const { return i < lastSubBlockSizes.size() ? lastSubBlockSizes[i] : 0; }

protected:
    unsigned makeChanges(unsigned index, float value, ParameterChange* changes) override;
    void prepareForSampleRate() override;
    void processBlock(const float* const* in, float* const* out, unsigned numSamples) override;

private:
    void updateReverbParameters();

    ReverbTank reverb;
    float bypassTarget = 0.0f, bypassCurrent = 1.0f, bypassCoefficient = 0.0f;
    // Ring targets; copied into the tank after a drain changed them.
    float roomSize = 0.0f, width = 0.0f, damping = 0.0f, wetLevel = 0.0f, dryLevel = 0.0f;
    std::array<float, 2 * subBlockSize> scratch {};

    // For tests of the sub-block split; the first few sizes only.
    std::array<unsigned, 8> lastSubBlockSizes {};
    unsigned lastSubBlockCount = 0;
};
