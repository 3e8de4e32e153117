#pragma once

#include "engine/fx/Q7fxCore.h"

// Stereo phaser: four first-order all-pass stages per channel swept by a parabolic
// LFO, the right channel's sweep offset by Stereo, with a low-passed feedback path and
// a dry/wet law whose negative half inverts the wet signal. No buffers.
class ZorPhaser : public Q7fxTableEffect<ZorPhaser>
{
public:
    static constexpr unsigned numParameters = 6;
    // Largest feedback gain (Feedback -10 and 10 reach it).
    static constexpr float maxFeedback = 0.99f;
    static const ParameterInfo parameterInfo[numParameters];

    ZorPhaser();

    void reset() override;

    // The output gains of the dry/wet law for a Bypass and a Wet/Dry value.
    static void gainsFor(float bypass, float wetDry, float& dryGain, float& wetGain);

protected:
    unsigned makeChanges(unsigned index, float value, ParameterChange* changes) override;
    void prepareForSampleRate() override;
    void processBlock(const float* const* in, float* const* out, unsigned numSamples) override;

private:
    float stageInput[2] {};   // previous input of the first stage
    float stageOutput[4][2] {};
    float lowpassState[2] {};
    float phase = 0.0f;       // -1 <= phase < 1
    float increment = 0.0f;   // phase advance per sample

    float stereoTarget = 0.0f, stereoCurrent = 0.0f;
    float feedbackTarget = 0.0f, feedbackCurrent = 0.0f;
    float lowpassTarget = 0.0f, lowpassCurrent = 0.0f;
    float bypassTarget = 0.0f, wetDryTarget = 0.0f; // display units
    float dryCurrent = 0.0f, wetCurrent = 0.0f;
    float coefficient = 0.0f;
};
