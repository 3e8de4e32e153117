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
    initialise("ZOR Phaser");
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
        // The gains depend on both values, so the audio thread derives them from the
        // two targets: derived on a writer's thread they could pair one writer's
        // Bypass with a Wet/Dry the other writer was replacing.
        case bypassIndex:
            changes[0] = { &bypassTarget, value, 0 };
            return 1;
        case wetDryIndex:
            changes[0] = { &wetDryTarget, value, 0 };
            return 1;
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
    using zor::fx::StereoFloat;
    const float k = coefficient;
    const float* const inLeft = in[0];
    const float* const inRight = in[1];
    float* const outLeft = out[0];
    float* const outRight = out[1];

    // The state lives in locals for each 64-sample stretch: the compiler cannot tell
    // the output buffers from the members, and would otherwise reload every member
    // after every output write. The two channels run side by side.
    for (unsigned start = 0; start < numSamples; start += drainInterval)
    {
        drainChanges(start | (drainInterval - 1));
        const bool forced = isBypassForced();
        const unsigned end = std::min(numSamples, start + drainInterval);

        const float stereoGoal = stereoTarget, feedbackGoal = feedbackTarget, lowpassGoal = lowpassTarget;
        float dryGoal = 1.0f, wetGoal = 0.0f;
        if (!forced)
            gainsFor(bypassTarget, wetDryTarget, dryGoal, wetGoal);
        const float step = increment;
        float stereo = stereoCurrent, feedback = feedbackCurrent, lowpass = lowpassCurrent;
        float dry = dryCurrent, wet = wetCurrent, p = phase;
        // A value on its goal stays there, so a settled stretch skips the smoothing.
        const bool settled = stereo == stereoGoal && feedback == feedbackGoal && lowpass == lowpassGoal && dry == dryGoal
                             && wet == wetGoal;
        StereoFloat x1 = StereoFloat::of(stageInput[0], stageInput[1]);
        StereoFloat y[4];
        for (int s = 0; s < 4; ++s)
            y[s] = StereoFloat::of(stageOutput[s][0], stageOutput[s][1]);
        StereoFloat lp = StereoFloat::of(lowpassState[0], lowpassState[1]);

        auto run = [&](auto smoothing) {
            for (unsigned i = start; i < end; ++i)
            {
                if constexpr (decltype(smoothing)::value)
                {
                    smooth(stereo, stereoGoal, k);
                    smooth(feedback, feedbackGoal, k);
                    smooth(lowpass, lowpassGoal, k);
                    smooth(dry, dryGoal, k);
                    smooth(wet, wetGoal, k);
                }

                const StereoFloat x = StereoFloat::of(inLeft[i], inRight[i]);
                const StereoFloat last = y[3];

                p += step;
                if (p >= 1.0f)
                    p -= 2.0f;

                const StereoFloat mixed = StereoFloat::clamp(StereoFloat::both(dry) * x + StereoFloat::both(wet) * last,
                                                             -1.0f, 1.0f);
                mixed.store(outLeft[i], outRight[i]);

                float q = stereo + p;
                if (q >= 1.0f)
                    q -= 2.0f;
                const StereoFloat pq = StereoFloat::of(p, q);
                const StereoFloat a = StereoFloat::both(0.9375f) - StereoFloat::both(0.1875f) * pq * pq;

                // Decay and input weight from the same smoothed value keep the
                // low-pass at unity gain while Lowpass glides; weighting the input by
                // the target would let a falling Lowpass amplify the feedback loop
                // hundredfold.
                lp = StereoFloat::both(lowpass) * lp + StereoFloat::both(1.0f - lowpass) * last;

                StereoFloat input = x + StereoFloat::both(feedback) * lp;
                StereoFloat previousInput = x1;
                x1 = input;
                for (int s = 0; s < 4; ++s)
                {
                    const StereoFloat output = previousInput + a * (y[s] - input);
                    previousInput = y[s]; // the next stage's previous input
                    y[s] = output;
                    input = output;
                }
            }
        };
        runStretch(settled, run);

        stereoCurrent = stereo, feedbackCurrent = feedback, lowpassCurrent = lowpass;
        dryCurrent = dry, wetCurrent = wet, phase = p;
        x1.store(stageInput[0], stageInput[1]);
        for (int s = 0; s < 4; ++s)
            y[s].store(stageOutput[s][0], stageOutput[s][1]);
        lp.store(lowpassState[0], lowpassState[1]);
    }

    finishBlock();
}
