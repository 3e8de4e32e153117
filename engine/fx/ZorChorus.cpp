/*
 * Delays a stereo signal through one interleaved ring line and blends the interpolated taps back
 * with the input. Parameter values become targets in makeChanges, in units that depend on the
 * sample rate. processBlock picks those targets up once per stretch and glides its own current
 * values towards them. A stretch whose values have all arrived can take a two-at-a-time SSE2 path,
 * while the rest go through the scalar one. The line must be sized by prepareForSampleRate before
 * a block is processed, because the index mask comes from its length.
 */
#include "engine/fx/ZorChorus.h"

#include <algorithm>
#include <cmath>

const ParameterInfo ZorChorus::parameterInfo[ZorChorus::numParameters] = {
    { "Bypass", "Bypass", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f },
    { "Rate", "Rate", "Hz", ParameterKind::Continuous, 0.02f, 10.0f, 1.0f, 0.02f },
    { "Depth", "Depth", "", ParameterKind::Continuous, 0.0f, 10.0f, 7.0f, 0.1f },
    { "Mix", "Mix", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f },
};

namespace
{
// These are the row positions in parameterInfo, so reordering the table means reordering this list
// too.
enum : unsigned { bypassIndex, rateIndex, depthIndex, mixIndex };
}

ZorChorus::ZorChorus()
{
    initialise("ZOR Chorus");
}

int ZorChorus::lineLengthFor(double rate)
{
    // Squaring from 2 gives 4, 16, 256, 65536: the first that holds the longest tap
    // (10 ms plus the interpolation neighbour).
    const long long needed = static_cast<long long>(0.01 * rate) + 2;
    // The result must be a power of two because processBlock wraps with length - 1 as a mask. At
    // 48000 Hz needed is 482, so 256 is too short and the size jumps to 65536; at 8000 Hz needed
    // is 82 and 256 is enough. The cap also stops the squaring there.
    long long size = 4;
    while (size <= needed && size < 65536)
        size *= size;
    return static_cast<int>(size);
}

// Writes at most one change and returns how many were written; an unknown index leaves changes
// untouched and gives 0.
unsigned ZorChorus::makeChanges(unsigned index, float value, ParameterChange* changes)
{
    switch (index)
    {
        case bypassIndex:
            changes[0] = { &bypassTarget, value >= 0.5f ? 1.0f : 0.0f, 0 };
            return 1;
        case rateIndex:
            // The phase covers a span of 2 per cycle, hence the factor: 1 Hz at 48000 Hz adds 2 /
            // 48000 per sample and comes round after 48000 samples.
            changes[0] = { &increment, static_cast<float>(value * 2.0 / sampleRate), 0 };
            return 1;
        case depthIndex:
            // Full scale 10 maps to the whole depthRange. At 48000 Hz that is 403.2 samples, so a
            // depth of 7 sweeps about 282.
            changes[0] = { &depthTarget, value * 0.1f * depthRange, 0 };
            return 1;
        case mixIndex:
            changes[0] = { &mixTarget, value * 0.05f, 0 };
            return 1;
        default:
            return 0;
    }
}

void ZorChorus::prepareForSampleRate()
{
    // The shortest delay of 1.6 ms and the sweep of 8.4 ms add up to the 10 ms that lineLengthFor
    // allows for; change them together. Depth and rate targets converted earlier keep the old
    // rate's units until makeChanges runs for them again.
    minimumDelay = static_cast<float>(0.0016 * sampleRate);
    depthRange = static_cast<float>(0.0084 * sampleRate);
    length = lineLengthFor(sampleRate);
    line.assign(2 * static_cast<size_t>(length), 0.0f);
    writePosition = 0;
    coefficient = static_cast<float>(smoothingCoefficient());
}

void ZorChorus::reset()
{
    drainAllChanges();
    phase = 0.0f;
    // Starting fully bypassed with no wet signal lets the next block fade the effect in from dry
    // over the cleared line.
    bypassCurrent = 1.0f;
    depthCurrent = 1.0f;
    mixCurrent = 0.0f;
    std::fill(line.begin(), line.end(), 0.0f);
    writePosition = 0;
    applyStoredValues();
}

void ZorChorus::processBlock(const float* const* in, float* const* out, unsigned numSamples)
{
    using zor::fx::StereoFloat;
    // Only called once prepared (the base outputs zeros before): the line exists.
    const int wrap = length - 1;
    float* const frames = line.data();
    const float* const inLeft = in[0];
    const float* const inRight = in[1];
    float* const outLeft = out[0];
    float* const outRight = out[1];
    const float k = coefficient;
    const StereoFloat minimum = StereoFloat::both(minimumDelay);
    const StereoFloat one = StereoFloat::both(1.0f);

    // State in locals per 64-sample stretch (see the phaser); the two channels run side
    // by side.
    for (unsigned start = 0; start < numSamples; start += drainInterval)
    {
        // Passes the last index of a full stretch: start is a multiple of 64, so 64 gives 127,
        // even if the block ends sooner.
        drainChanges(start | (drainInterval - 1));
        // A forced bypass overrides only the goal; bypassTarget keeps the parameter's value for
        // when the force ends.
        const float bypassGoal = isBypassForced() ? 1.0f : bypassTarget;
        const float depthGoal = depthTarget, mixGoal = mixTarget, step = increment;
        float bypass = bypassCurrent, depth = depthCurrent, mix = mixCurrent, p = phase;
        // A value on its goal stays there, so a settled stretch skips the smoothing.
        const bool settled = bypass == bypassGoal && depth == depthGoal && mix == mixGoal;
        int w = writePosition;
        const unsigned end = std::min(numSamples, start + drainInterval);

        auto oneSample = [&](unsigned i) {
            p += step;
            // The phase stays in [-1, 1), and its absolute value is the triangle, falling from 1
            // to 0 and rising again without a jump at the wrap.
            if (p >= 1.0f)
                p -= 2.0f;
            const float t = std::fabs(p);

            const StereoFloat dry = StereoFloat::of(inLeft[i], inRight[i]);
            // Stored before the taps are read, so a delay below one sample finds the current
            // frame.
            dry.store(frames + 2 * w);

            // The taps move in opposite directions: t on the left, 1 - t on the right.
            const StereoFloat delays = minimum + StereoFloat::both(depth) * StereoFloat::of(t, 1.0f - t);
            int wholeLeft = 0, wholeRight = 0;
            const StereoFloat fraction = delays.split(wholeLeft, wholeRight);
            // The mask also wraps negative differences: w = 3 with a delay of 10 in a line of 256
            // gives 249. The second position is one sample older and is weighted by the fraction,
            // so a delay of 76.8 takes 0.2 of the frame 76 back and 0.8 of the one 77 back.
            const int left0 = (w - wholeLeft) & wrap, right0 = (w - wholeRight) & wrap;
            const int left1 = (left0 - 1) & wrap, right1 = (right0 - 1) & wrap;
            const StereoFloat wet = StereoFloat::load(frames + 2 * left0, frames + 2 * right0) * (one - fraction)
                                    + StereoFloat::load(frames + 2 * left1, frames + 2 * right1) * fraction;
            const StereoFloat mixed = dry + StereoFloat::both(mix) * (wet - dry);
            const StereoFloat result = mixed - StereoFloat::both(bypass) * (mixed - dry);
            result.store(outLeft[i], outRight[i]);

            w = (w + 1) & wrap;
        };

        auto run = [&](auto smoothing) {
            for (unsigned i = start; i < end; ++i)
            {
                oneSample(i);
                if constexpr (decltype(smoothing)::value)
                {
                    // Stepped after the sample is made, so each sample uses the values the
                    // previous one left.
                    smooth(bypass, bypassGoal, k);
                    smooth(depth, depthGoal, k);
                    smooth(mix, mixGoal, k);
                }
            }
        };

#if ZOR_FX_SSE2
        // Two samples in one vector: left, right, next left, next right.
        auto twoSamples = [&](unsigned i) {
            using namespace zor::fx;
            const __m128i wraps = _mm_set1_epi32(wrap);

            p += step;
            if (p >= 1.0f)
                p -= 2.0f;
            const float t0 = std::fabs(p);
            p += step;
            if (p >= 1.0f)
                p -= 2.0f;
            const float t1 = std::fabs(p);
            const int next = (w + 1) & wrap;

            const __m128 dry = loadTwoFrames(inLeft + i, inRight + i);
            storeLowTwo(frames + 2 * w, dry);
            storeHighTwo(frames + 2 * next, dry);

            const __m128 sweep = _mm_setr_ps(t0, 1.0f - t0, t1, 1.0f - t1);
            const __m128 delays = _mm_add_ps(minimum.v, _mm_mul_ps(_mm_set1_ps(depth), sweep));
            // Truncation equals rounding down here because the delays are not negative, which
            // keeps the fraction in [0, 1).
            const __m128i whole = _mm_cvttps_epi32(delays);
            const __m128 fraction = _mm_sub_ps(delays, _mm_cvtepi32_ps(whole));
            const __m128i first = _mm_and_si128(_mm_sub_epi32(_mm_setr_epi32(w, w, next, next), whole), wraps);
            const __m128i second = _mm_and_si128(_mm_sub_epi32(first, _mm_set1_epi32(1)), wraps);
            // The positions go through memory since SSE2 has no indexed load: the first four are
            // the newer neighbours, the last four the older.
            alignas(16) int at[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(at), first);
            _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), second);
            // Each lane's own channel from its frame.
            auto taps = [frames](const int* positions) {
                return _mm_movelh_ps(StereoFloat::load(frames + 2 * positions[0], frames + 2 * positions[1]).v,
                                     StereoFloat::load(frames + 2 * positions[2], frames + 2 * positions[3]).v);
            };
            const __m128 wet
                = _mm_add_ps(_mm_mul_ps(taps(at), _mm_sub_ps(one.v, fraction)), _mm_mul_ps(taps(at + 4), fraction));
            const __m128 mixed = _mm_add_ps(dry, _mm_mul_ps(_mm_set1_ps(mix), _mm_sub_ps(wet, dry)));
            const __m128 result = _mm_sub_ps(mixed, _mm_mul_ps(_mm_set1_ps(bypass), _mm_sub_ps(mixed, dry)));
            storeTwoFrames(result, outLeft + i, outRight + i);
            w = (next + 1) & wrap;
        };

        // Settled, two samples go in one vector: both frames enter the line first. Every
        // tap is at least one sample long, so the second sample's taps may read the first
        // one's frame as they would one sample later, and the longest tap with its
        // neighbour ends short of the second frame's position.
        const int longest = static_cast<int>(minimumDelay + depth);
        // The first sample's older neighbour lies longest + 1 behind w, and would land on the
        // second frame, already overwritten, if longest + 2 equalled length.
        if (settled && minimumDelay >= 1.0f && longest + 2 < length)
        {
            unsigned i = start;
            for (; i + 1 < end; i += 2)
                twoSamples(i);
            // An odd count, possible only in a block's last stretch, leaves one sample over: 7
            // samples run as three pairs and a single.
            if (i < end)
                oneSample(i);
        }
        else
#endif
            runStretch(settled, run);

        bypassCurrent = bypass, depthCurrent = depth, mixCurrent = mix, phase = p;
        writePosition = w;
    }

    finishBlock();
}
