#include "engine/fx/ZorDelay.h"

#include <algorithm>
#include <cmath>

const ParameterInfo ZorDelay::parameterInfo[ZorDelay::numParameters] = {
    { "Bypass", "Bypass", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f },
    { "Time", "Time", "sec", ParameterKind::Continuous, 0.001f, 2.0f, 0.25f, 0.001f },
    { "Depth", "Depth", "", ParameterKind::Continuous, 0.0f, 10.0f, 2.5f, 0.1f },
    { "Lowpass", "Lowpass", "Hz", ParameterKind::Continuous, 10.0f, 20000.0f, 20000.0f, 10.0f },
    { "Highpass", "Highpass", "Hz", ParameterKind::Continuous, 10.0f, 20000.0f, 10.0f, 10.0f },
    { "Wet/Dry", "WetDry", "", ParameterKind::Continuous, 0.0f, 10.0f, 3.0f, 0.1f },
};

namespace
{
enum : unsigned { bypassIndex, timeIndex, depthIndex, lowpassIndex, highpassIndex, wetDryIndex };

constexpr double pi = 3.14159265358979323846;

// The bilinear first-order pole for a cutoff, with the cutoff kept below Nyquist: at
// or above it tan() turns negative and the pole leaves the unit circle.
double poleFor(double cutoff, double rate)
{
    const double limited = std::clamp(cutoff, 1.0, ZorDelay::maxCutoffRatio * rate);
    const double K = std::tan(pi * limited / rate);
    return (1.0 - K) / (1.0 + K);
}
} // namespace

ZorDelay::ZorDelay()
{
    initialise("ZOR Delay");
}

int ZorDelay::lineLengthFor(double rate)
{
    const long long needed = static_cast<long long>(2.0 * rate) + 2;
    long long size = 4;
    while (size <= needed)
        size *= 2;
    return static_cast<int>(size);
}

ZorDelay::FilterCoefficients ZorDelay::lowpassCoefficients(double cutoff, double rate)
{
    const double a1 = poleFor(cutoff, rate);
    const double b = (1.0 - a1) / 2.0;
    return { static_cast<float>(a1), 0.0f, static_cast<float>(b), static_cast<float>(b), 0.0f };
}

ZorDelay::FilterCoefficients ZorDelay::highpassCoefficients(double cutoff, double rate)
{
    const double a1 = poleFor(cutoff, rate);
    const double b = (1.0 + a1) / 2.0;
    return { static_cast<float>(a1), 0.0f, static_cast<float>(b), static_cast<float>(-b), 0.0f };
}

unsigned ZorDelay::makeChanges(unsigned index, float value, ParameterChange* changes)
{
    auto filterChanges = [changes](FilterCoefficients& target, const FilterCoefficients& c) {
        changes[0] = { &target.a1, c.a1, 0 };
        changes[1] = { &target.a2, c.a2, 0 };
        changes[2] = { &target.b0, c.b0, 0 };
        changes[3] = { &target.b1, c.b1, 0 };
        changes[4] = { &target.b2, c.b2, 0 };
        return 5u;
    };

    switch (index)
    {
        case bypassIndex:
            changes[0] = { &bypassTarget, value >= 0.5f ? 1.0f : 0.0f, 0 };
            return 1;
        case timeIndex:
            changes[0] = { &delayTarget, static_cast<float>(static_cast<int>(value * sampleRate)), 0 };
            return 1;
        case depthIndex:
            changes[0] = { &feedbackTarget, value * 0.099f, 0 };
            return 1;
        case lowpassIndex:
            return filterChanges(lowpass, lowpassCoefficients(value, sampleRate));
        case highpassIndex:
            return filterChanges(highpass, highpassCoefficients(value, sampleRate));
        case wetDryIndex:
            changes[0] = { &wetTarget, value * 0.1f, 0 };
            return 1;
        default:
            return 0;
    }
}

void ZorDelay::prepareForSampleRate()
{
    length = lineLengthFor(sampleRate);
    line.assign(2 * static_cast<size_t>(length), 0.0f);
    writePosition = 0;
    bypassCoefficient = static_cast<float>(smoothingCoefficient());
    delayCoefficient = static_cast<float>(smoothingCoefficient(46000.0));
}

void ZorDelay::reset()
{
    drainAllChanges();
    bypassCurrent = 1.0f;
    feedbackCurrent = 0.0f;
    wetCurrent = 0.0f;
    std::fill(line.begin(), line.end(), 0.0f);
    writePosition = 0;
    applyStoredValues();
    delayCurrent = 0.0f;
    std::fill(&filterInput[0][0], &filterInput[0][0] + 4, 0.0f);
    std::fill(&highpassOutput[0][0], &highpassOutput[0][0] + 4, 0.0f);
    std::fill(&lowpassOutput[0][0], &lowpassOutput[0][0] + 4, 0.0f);
}

void ZorDelay::processBlock(const float* const* in, float* const* out, unsigned numSamples)
{
    // Only called once prepared (the base outputs zeros before): the line exists.
    const int wrap = length - 1;
    float* const channels[2] = { line.data(), line.data() + length };
    const float k = bypassCoefficient;
    const float kd = delayCoefficient;

    // State in locals per 64-sample stretch (see the phaser).
    for (unsigned start = 0; start < numSamples; start += drainInterval)
    {
        drainChanges(start | (drainInterval - 1));
        const float bypassGoal = isBypassForced() ? 1.0f : bypassTarget;
        const float feedbackGoal = feedbackTarget, delayGoal = delayTarget, wetGoal = wetTarget;
        const FilterCoefficients hp = highpass, lp = lowpass;
        float bypass = bypassCurrent, feedback = feedbackCurrent, delay = delayCurrent, wet = wetCurrent;
        float x[2][2], h[2][2], l[2][2];
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 2; ++j)
                x[c][j] = filterInput[c][j], h[c][j] = highpassOutput[c][j], l[c][j] = lowpassOutput[c][j];
        int w = writePosition;
        const unsigned end = std::min(numSamples, start + drainInterval);

        for (unsigned i = start; i < end; ++i)
        {
            const int whole = static_cast<int>(delay);
            const float fraction = delay - static_cast<float>(whole);
            const int i0 = (w - whole) & wrap;
            const int i1 = (i0 - 1) & wrap;

            for (int c = 0; c < 2; ++c)
            {
                float* const buffer = channels[c];
                const float input = in[c][i];
                const float tap = buffer[i0] * (1.0f - fraction) + buffer[i1] * fraction;

                const float hpOut = hp.b0 * tap + hp.b1 * x[c][0] + hp.b2 * x[c][1] + hp.a1 * h[c][0] + hp.a2 * h[c][1];
                x[c][1] = x[c][0];
                x[c][0] = tap;
                const float lpOut = lp.b0 * hpOut + lp.b1 * h[c][0] + lp.b2 * h[c][1] + lp.a1 * l[c][0] + lp.a2 * l[c][1];
                h[c][1] = h[c][0];
                h[c][0] = hpOut;
                l[c][1] = l[c][0];
                l[c][0] = lpOut;

                buffer[w] = input + feedback * lpOut;

                const float mixed = (1.0f - wet) * input + wet * lpOut;
                out[c][i] = bypass * input + (1.0f - bypass) * mixed;
            }

            w = (w + 1) & wrap;
            smooth(bypass, bypassGoal, k);
            smooth(feedback, feedbackGoal, k);
            smooth(delay, delayGoal, kd);
            smooth(wet, wetGoal, k);
        }

        bypassCurrent = bypass, feedbackCurrent = feedback, delayCurrent = delay, wetCurrent = wet;
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 2; ++j)
                filterInput[c][j] = x[c][j], highpassOutput[c][j] = h[c][j], lowpassOutput[c][j] = l[c][j];
        writePosition = w;
    }

    finishBlock();
}
