/*
 * Runs a stereo echo: each frame read from a circular line is filtered, mixed with the input for
 * the output, and fed back into the line. makeChanges turns parameter values into pending writes
 * to the targets; processBlock drains these at the start of each stretch, then moves the current
 * values towards the targets sample by sample. prepareForSampleRate must have sized the line
 * first, because the processing loop uses its length as an index mask.
 */
#include "engine/fx/ZorDelay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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
// The order must match the rows of parameterInfo, since makeChanges selects its case by these
// numbers.
enum : unsigned { bypassIndex, timeIndex, depthIndex, lowpassIndex, highpassIndex, wetDryIndex };

constexpr double pi = 3.14159265358979323846;

// The bilinear first-order pole for a cutoff, with the cutoff kept below Nyquist: at
// or above it tan() turns negative and the pole leaves the unit circle.
double poleFor(double cutoff, double rate)
{
    // The lower bound keeps K above 0; K = 0 would put the pole at exactly 1, where the filter
    // state never decays. At 32000 Hz the upper bound turns a cutoff of 20000 into 15680.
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
    // Two seconds is the longest Time, and the spare frames leave room for the older neighbour
    // that interpolation reads. At 48000 Hz this needs 96002 frames and the loop stops at 131072;
    // a power of two lets processBlock wrap with a mask.
    const long long needed = static_cast<long long>(2.0 * rate) + 2;
    long long size = 4;
    while (size <= needed)
        size *= 2;
    return static_cast<int>(size);
}

ZorDelay::FilterCoefficients ZorDelay::lowpassCoefficients(double cutoff, double rate)
{
    const double a1 = poleFor(cutoff, rate);
    // Equal weights give gain 2b / (1 - a1) = 1 at 0 Hz and a zero at Nyquist.
    const double b = (1.0 - a1) / 2.0;
    return { static_cast<float>(a1), 0.0f, static_cast<float>(b), static_cast<float>(b), 0.0f };
}

ZorDelay::FilterCoefficients ZorDelay::highpassCoefficients(double cutoff, double rate)
{
    const double a1 = poleFor(cutoff, rate);
    // Opposite weights cancel a constant signal, so an offset can't build up in the feedback loop,
    // and give unity gain at Nyquist.
    const double b = (1.0 + a1) / 2.0;
    return { static_cast<float>(a1), 0.0f, static_cast<float>(b), static_cast<float>(-b), 0.0f };
}

unsigned ZorDelay::makeChanges(unsigned index, float value, ParameterChange* changes)
{
    // Fills five entries, so the caller's array must hold at least that many. Only addresses and
    // values are recorded here; the coefficients change when the entries are drained.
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
            // Cut to whole samples, so a settled tap falls exactly on a frame: 0.25 s at 48000 Hz
            // gives 12000.
            changes[0] = { &delayTarget, static_cast<float>(static_cast<int>(value * sampleRate)), 0 };
            return 1;
        case depthIndex:
            // Depth 10 becomes 0.99, which keeps the loop gain below 1 so that echoes die away.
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
    // Pending changes go first, so that older queued values can't land on top of those from
    // applyStoredValues.
    drainAllChanges();
    bypassCurrent = 1.0f;
    feedbackCurrent = 0.0f;
    wetCurrent = 0.0f;
    std::fill(line.begin(), line.end(), 0.0f);
    writePosition = 0;
    applyStoredValues();
    delayCurrent = 0.0f;
    std::fill(std::begin(filterInput), std::end(filterInput), 0.0f);
    std::fill(std::begin(highpassOutput), std::end(highpassOutput), 0.0f);
    std::fill(std::begin(lowpassOutput), std::end(lowpassOutput), 0.0f);
}

void ZorDelay::processBlock(const float* const* in, float* const* out, unsigned numSamples)
{
    using zor::fx::StereoFloat;
    // Only called once prepared (the base outputs zeros before): the line exists.
    const int wrap = length - 1;
    float* const frames = line.data();
    const float* const inLeft = in[0];
    const float* const inRight = in[1];
    float* const outLeft = out[0];
    float* const outRight = out[1];
    const float k = bypassCoefficient;
    const float kd = delayCoefficient;

    // State in locals per 64-sample stretch (see the phaser); the two channels run side
    // by side.
    for (unsigned start = 0; start < numSamples; start += drainInterval)
    {
        // start is a multiple of 64, so the OR gives the last index of a full stretch: 128 becomes
        // 191.
        drainChanges(start | (drainInterval - 1));
        // A forced bypass overrides the goal but leaves bypassTarget alone, so the stored setting
        // returns when the force ends.
        const float bypassGoal = isBypassForced() ? 1.0f : bypassTarget;
        const float feedbackGoal = feedbackTarget, delayGoal = delayTarget, wetGoal = wetTarget;
        // Both filters are first order: their a2 and b2 are always 0, and the terms they
        // weight would add exact zeros, so they are left out.
        const StereoFloat hpB0 = StereoFloat::both(highpass.b0), hpB1 = StereoFloat::both(highpass.b1);
        const StereoFloat hpA1 = StereoFloat::both(highpass.a1);
        const StereoFloat lpB0 = StereoFloat::both(lowpass.b0), lpB1 = StereoFloat::both(lowpass.b1);
        const StereoFloat lpA1 = StereoFloat::both(lowpass.a1);
        float bypass = bypassCurrent, feedback = feedbackCurrent, delay = delayCurrent, wet = wetCurrent;
        // A value on its goal stays there (smoothing gives the goal back), so a stretch that
        // starts with all four settled skips the smoothing.
        const bool settled = bypass == bypassGoal && feedback == feedbackGoal && delay == delayGoal && wet == wetGoal;
        StereoFloat x = StereoFloat::of(filterInput[0], filterInput[1]);
        StereoFloat h = StereoFloat::of(highpassOutput[0], highpassOutput[1]);
        StereoFloat l = StereoFloat::of(lowpassOutput[0], lowpassOutput[1]);
        int w = writePosition;
        const unsigned end = std::min(numSamples, start + drainInterval);

        auto run = [&](auto smoothing) {
            for (unsigned i = start; i < end; ++i)
            {
                // A delay of 100.25 mixes 0.75 of the frame 100 back with 0.25 of the one 101
                // back. The tap is read before the frame at w is overwritten, so a whole part of 0
                // reads the oldest frame in the line, not the current input.
                const int whole = static_cast<int>(delay);
                const float fraction = delay - static_cast<float>(whole);
                // The mask also wraps negative differences: with 16 frames, w = 3 and whole = 10,
                // -7 & 15 is 9.
                const int i0 = (w - whole) & wrap;
                const int i1 = (i0 - 1) & wrap;

                const StereoFloat input = StereoFloat::of(inLeft[i], inRight[i]);
                const StereoFloat tap = StereoFloat::load(frames + 2 * i0) * StereoFloat::both(1.0f - fraction)
                                        + StereoFloat::load(frames + 2 * i1) * StereoFloat::both(fraction);

                const StereoFloat hpOut = (hpB0 * tap + hpB1 * x) + hpA1 * h;
                x = tap;
                // h still holds the previous high-pass output, which is the low-pass's previous
                // input, so it may be replaced only after this step.
                const StereoFloat lpOut = (lpB0 * hpOut + lpB1 * h) + lpA1 * l;
                h = hpOut;
                l = lpOut;

                (input + StereoFloat::both(feedback) * lpOut).store(frames + 2 * w);

                const StereoFloat mixed = StereoFloat::both(1.0f - wet) * input + StereoFloat::both(wet) * lpOut;
                // Bypass only crossfades the output; the line and filters keep running, so echoes
                // are already in place when it is switched off.
                const StereoFloat result = StereoFloat::both(bypass) * input + StereoFloat::both(1.0f - bypass) * mixed;
                result.store(outLeft[i], outRight[i]);

                w = (w + 1) & wrap;
                if constexpr (decltype(smoothing)::value)
                {
                    smooth(bypass, bypassGoal, k);
                    smooth(feedback, feedbackGoal, k);
                    smooth(delay, delayGoal, kd);
                    smooth(wet, wetGoal, k);
                }
            }
        };
        runStretch(settled, run);

        bypassCurrent = bypass, feedbackCurrent = feedback, delayCurrent = delay, wetCurrent = wet;
        x.store(filterInput[0], filterInput[1]);
        h.store(highpassOutput[0], highpassOutput[1]);
        l.store(lowpassOutput[0], lowpassOutput[1]);
        writePosition = w;
    }

    finishBlock();
}
