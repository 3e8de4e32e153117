#include "engine/fx/ZorPhaser.h"

#include <algorithm>

const ParameterInfo ZorPhaser::parameterInfo[ZorPhaser::numParameters] = {
    { "Bypass", "Bypass", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f },
    { "Stereo", "Stereo", "", ParameterKind::Continuous, 0.0f, 10.0f, 2.5f, 0.1f },
    { "Speed", "Speed", "Hz", ParameterKind::Continuous, 0.02f, 10.0f, 1.0f, 0.02f },
    { "Feedback", "Feedback", "", ParameterKind::Continuous, -10.0f, 10.0f, 5.0f, 0.1f },
    { "Lowpass", "Lowpass", "", ParameterKind::Continuous, 0.0f, 10.0f, 2.0f, 0.1f },
    { "Wet/Dry", "WetDry", "", ParameterKind::Continuous, -10.0f, 10.0f, 5.0f, 0.1f },
};

namespace
{
enum : unsigned { bypassIndex, stereoIndex, speedIndex, feedbackIndex, lowpassIndex, wetDryIndex };
}

ZorPhaser::ZorPhaser()
{
    setName("ZOR Phaser");
    for (unsigned i = 0; i < numParameters; ++i)
        setParameterValue(i, parameterInfo[i].defaultValue, 0);
}

const ParameterInfo* ZorPhaser::getParameterInfo(unsigned index) const
{
    return index < numParameters ? &parameterInfo[index] : nullptr;
}

void ZorPhaser::gainsFor(float bypass, float w, float& dryGain, float& wetGain)
{
    if (bypass >= 0.5f)
    {
        dryGain = 1.0f;
        wetGain = 0.0f;
    }
    else if (w < -5.0f)
    {
        dryGain = 0.15f * w + 1.5f;
        wetGain = 0.05f * w - 0.5f;
    }
    else if (w < 0.0f)
    {
        dryGain = 0.05f * w + 1.0f;
        wetGain = 0.15f * w;
    }
    else if (w < 5.0f)
    {
        dryGain = 1.0f - 0.05f * w;
        wetGain = 0.15f * w;
    }
    else
    {
        dryGain = 1.5f - 0.15f * w;
        wetGain = 0.05f * w + 0.5f;
    }
}

unsigned ZorPhaser::makeChanges(unsigned index, float value, ParameterChange* changes)
{
    switch (index)
    {
        case bypassIndex:
        case wetDryIndex:
        {
            float dry = 1.0f, wet = 0.0f;
            gainsFor(getParameterValue(bypassIndex), getParameterValue(wetDryIndex), dry, wet);
            changes[0] = { &wetTarget, wet, 0 };
            changes[1] = { &dryTarget, dry, 0 };
            return 2;
        }
        case stereoIndex:
            changes[0] = { &stereoTarget, value * 0.1f, 0 };
            return 1;
        case speedIndex:
            changes[0] = { &increment, static_cast<float>(value * 2.0 / sampleRate), 0 };
            return 1;
        case feedbackIndex:
            // Unity feedback would make the loop an integrator at the frequencies the
            // all-pass chain returns in phase: its state would grow without limit.
            changes[0] = { &feedbackTarget, std::clamp(value * 0.1f, -maxFeedback, maxFeedback), 0 };
            return 1;
        case lowpassIndex:
            changes[0] = { &lowpassTarget, value * 0.1f, 0 };
            return 1;
        default:
            return 0;
    }
}

void ZorPhaser::prepareForSampleRate()
{
    coefficient = static_cast<float>(smoothingCoefficient());
}

void ZorPhaser::reset()
{
    drainAllChanges();
    stereoCurrent = feedbackCurrent = lowpassCurrent = 0.0f;
    dryCurrent = wetCurrent = 0.0f;
    std::fill(&stageInput[0], &stageInput[0] + 2, 0.0f);
    std::fill(&stageOutput[0][0], &stageOutput[0][0] + 8, 0.0f);
    std::fill(&lowpassState[0], &lowpassState[0] + 2, 0.0f);
    phase = 0.0f;
    applyStoredValues();
}

void ZorPhaser::processBlock(const float* const* in, float* const* out, unsigned numSamples)
{
    const float k = coefficient;
    bool forced = isBypassForced();

    for (unsigned i = 0; i < numSamples; ++i)
    {
        if ((i & (drainInterval - 1)) == 0)
        {
            drainChanges(i | (drainInterval - 1));
            forced = isBypassForced();
        }

        smooth(stereoCurrent, stereoTarget, k);
        smooth(feedbackCurrent, feedbackTarget, k);
        smooth(lowpassCurrent, lowpassTarget, k);
        smooth(dryCurrent, forced ? 1.0f : dryTarget, k);
        smooth(wetCurrent, forced ? 0.0f : wetTarget, k);

        const float inL = in[0][i];
        const float inR = in[1][i];
        const float yL = stageOutput[3][0];
        const float yR = stageOutput[3][1];

        phase += increment;
        if (phase >= 1.0f)
            phase -= 2.0f;

        out[0][i] = std::clamp(dryCurrent * inL + wetCurrent * yL, -1.0f, 1.0f);
        out[1][i] = std::clamp(dryCurrent * inR + wetCurrent * yR, -1.0f, 1.0f);

        float q = stereoCurrent + phase;
        if (q >= 1.0f)
            q -= 2.0f;

        const float a[2] = { 0.9375f - 0.1875f * phase * phase, 0.9375f - 0.1875f * q * q };
        const float y[2] = { yL, yR };
        const float x[2] = { inL, inR };

        for (int c = 0; c < 2; ++c)
        {
            // Decay and input weight from the same smoothed value keep the low-pass at
            // unity gain while Lowpass glides; weighting the input by the target would
            // let a falling Lowpass amplify the feedback loop hundredfold.
            lowpassState[c] = lowpassCurrent * lowpassState[c] + (1.0f - lowpassCurrent) * y[c];

            float input = x[c] + feedbackCurrent * lowpassState[c];
            float previousInput = stageInput[c];
            stageInput[c] = input;
            for (int s = 0; s < 4; ++s)
            {
                const float output = previousInput + a[c] * (stageOutput[s][c] - input);
                previousInput = stageOutput[s][c]; // the next stage's previous input
                stageOutput[s][c] = output;
                input = output;
            }
        }
    }

    drainAllChanges();
}
