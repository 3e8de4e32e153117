#include "engine/fx/ReverbTank.h"

#include "engine/dsp/Vec4.h"

#include <algorithm>

using zor::dsp::Vec4;

namespace
{
// Four comb lanes at once, each from a line of its own: lane k reads and writes line k.
Vec4 gather(const float* const* lines, unsigned i) noexcept
{
    return Vec4::set(lines[0][i], lines[1][i], lines[2][i], lines[3][i]);
}
void scatter(Vec4 x, float* const* lines, unsigned i) noexcept
{
    alignas(16) float t[4];
    x.store(t);
    for (int k = 0; k < 4; ++k)
        lines[k][i] = t[k];
}
} // namespace

// Loads and stores of one sample (float) or four side by side (Vec4), for code written
// once for both.
template <>
struct ReverbTank::Lanes<float>
{
    static float broadcast(float x) noexcept { return x; }
    static float load(const float* p) noexcept { return *p; }
    static void store(float* p, float x) noexcept { *p = x; }
};
template <>
struct ReverbTank::Lanes<Vec4>
{
    static Vec4 broadcast(float x) noexcept { return Vec4::broadcast(x); }
    static Vec4 load(const float* p) noexcept { return Vec4::loadUnaligned(p); }
    static void store(float* p, Vec4 x) noexcept { x.storeUnaligned(p); }
};

namespace
{
// The framework's guard against denormals on Intel CPUs: it rounds tiny values to zero
// and so changes the bits, which is why it stays exactly where the framework has it.
#if JUCE_INTEL
inline float undenormalise(float x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
    return x;
}
inline Vec4 undenormalise(Vec4 x) noexcept
{
    const Vec4 tiny = Vec4::broadcast(0.1f);
    x = x + tiny;
    return x - tiny;
}
#else
inline float undenormalise(float x) noexcept { return x; }
inline Vec4 undenormalise(Vec4 x) noexcept { return x; }
#endif

constexpr int combTunings[ReverbTank::numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44.1 kHz
constexpr int allPassTunings[ReverbTank::numAllPasses] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;
constexpr double smoothTime = 0.01;
// Beyond this the lines would only grow; below 1 Hz every delay is its one-sample floor.
constexpr double highestRate = 1.0e6;

unsigned delayFor(long long rate, int tuning) { return static_cast<unsigned>(std::max(1LL, rate * tuning / 44100)); }

unsigned powerOfTwoAtLeast(unsigned n)
{
    unsigned size = 1;
    while (size < n)
        size <<= 1;
    return size;
}
} // namespace

ReverbTank::ReverbTank()
{
    setParameters(Parameters());
    setSampleRate(44100.0);
}

void ReverbTank::setParameters(const Parameters& newParameters)
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue(newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue(0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue(0.5f * wet * (1.0f - newParameters.width));

    const bool frozen = newParameters.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void ReverbTank::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (parameters.freezeMode >= 0.5f)
    {
        damping.setTargetValue(0.0f);
        feedback.setTargetValue(1.0f);
    }
    else
    {
        damping.setTargetValue(parameters.damping * dampScaleFactor);
        feedback.setTargetValue(parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void ReverbTank::setSampleRate(double sampleRate)
{
    const double rate = sampleRate >= 1.0 ? std::min(sampleRate, highestRate) : 1.0; // NaN too
    const long long intRate = static_cast<long long>(rate);

    unsigned longestComb = 1, longestAllPass = 1;
    for (int i = 0; i < numCombs; ++i)
    {
        combDelay[i] = delayFor(intRate, combTunings[i]);
        combDelay[numCombs + i] = delayFor(intRate, combTunings[i] + stereoSpread);
        longestComb = std::max({ longestComb, combDelay[i], combDelay[numCombs + i] });
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        allPassDelay[i] = delayFor(intRate, allPassTunings[i]);
        allPassDelay[numAllPasses + i] = delayFor(intRate, allPassTunings[i] + stereoSpread);
        longestAllPass = std::max({ longestAllPass, allPassDelay[i], allPassDelay[numAllPasses + i] });
    }

    shortestDelay = std::min(*std::min_element(std::begin(combDelay), std::end(combDelay)),
                             *std::min_element(std::begin(allPassDelay), std::end(allPassDelay)));
    combLineSize = powerOfTwoAtLeast(longestComb);
    allPassLineSize = powerOfTwoAtLeast(longestAllPass);
    combLines.assign(static_cast<size_t>(combLineSize) * combLanes, 0.0f);
    allPassLines.assign(static_cast<size_t>(allPassLineSize) * allPassLanes, 0.0f);
    std::fill(std::begin(combLast), std::end(combLast), 0.0f);

    damping.reset(rate, smoothTime);
    feedback.reset(rate, smoothTime);
    dryGain.reset(rate, smoothTime);
    wetGain1.reset(rate, smoothTime);
    wetGain2.reset(rate, smoothTime);
}

void ReverbTank::reset() noexcept
{
    // A cleared line is silent whatever the write position, so it need not move.
    std::fill(combLines.begin(), combLines.end(), 0.0f);
    std::fill(allPassLines.begin(), allPassLines.end(), 0.0f);
    std::fill(std::begin(combLast), std::end(combLast), 0.0f);
}

unsigned ReverbTank::prepareTaps(Taps& taps, unsigned maxSamples) noexcept
{
    unsigned samples = maxSamples;
    auto tap = [&](std::vector<float>& lines, unsigned size, int lane, unsigned delay, const float*& read, float*& write) {
        const unsigned mask = size - 1;
        const unsigned readOffset = (writePosition - delay) & mask;
        const unsigned writeOffset = writePosition & mask;
        float* const line = lines.data() + static_cast<size_t>(lane) * size;
        read = line + readOffset;
        write = line + writeOffset;
        samples = std::min({ samples, size - readOffset, size - writeOffset });
    };
    for (int k = 0; k < combLanes; ++k)
        tap(combLines, combLineSize, k, combDelay[k], taps.combRead[k], taps.combWrite[k]);
    for (int k = 0; k < allPassLanes; ++k)
        tap(allPassLines, allPassLineSize, k, allPassDelay[k], taps.allPassRead[k], taps.allPassWrite[k]);
    return samples;
}

void ReverbTank::fillControls(Controls& c, const float* left, const float* right, unsigned n, bool ramping) noexcept
{
    for (unsigned i = 0; i < n; ++i)
        c.input[i] = (left[i] + right[i]) * gain;
    if (ramping)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            c.damp[i] = damping.getNextValue();
            c.feedback[i] = feedback.getNextValue();
            c.dry[i] = dryGain.getNextValue();
            c.wet1[i] = wetGain1.getNextValue();
            c.wet2[i] = wetGain2.getNextValue();
        }
    }
    else
    {
        std::fill(c.damp, c.damp + n, damping.getTargetValue());
        std::fill(c.feedback, c.feedback + n, feedback.getTargetValue());
        std::fill(c.dry, c.dry + n, dryGain.getTargetValue());
        std::fill(c.wet1, c.wet1 + n, wetGain1.getTargetValue());
        std::fill(c.wet2, c.wet2 + n, wetGain2.getTargetValue());
    }
    for (unsigned i = 0; i < n; ++i)
        c.undamped[i] = 1.0f - c.damp[i];
}

// What the combs put out (still in their lines) summed comb 0 first, from zero as the
// framework does (0 + -0 is +0), then the all-passes and the wet/dry mix. A stretch is
// never longer than the shortest line, so every sample of it reads only what was
// written before the stretch: the samples run side by side, four at a time.
template <typename T>
void ReverbTank::runAllPassesAndMix(float* left, float* right, const Controls& c, unsigned i, const Taps& taps) noexcept
{
    T outL = Lanes<T>::broadcast(0.0f), outR = Lanes<T>::broadcast(0.0f);
    for (int j = 0; j < numCombs; ++j)
    {
        outL = outL + Lanes<T>::load(taps.combRead[j] + i);
        outR = outR + Lanes<T>::load(taps.combRead[numCombs + j] + i);
    }

    const T half = Lanes<T>::broadcast(0.5f);
    for (int j = 0; j < numAllPasses; ++j)
    {
        const T bufferedL = Lanes<T>::load(taps.allPassRead[j] + i);
        const T bufferedR = Lanes<T>::load(taps.allPassRead[numAllPasses + j] + i);
        Lanes<T>::store(taps.allPassWrite[j] + i, undenormalise(outL + bufferedL * half));
        Lanes<T>::store(taps.allPassWrite[numAllPasses + j] + i, undenormalise(outR + bufferedR * half));
        outL = bufferedL - outL;
        outR = bufferedR - outR;
    }

    const T wet1 = Lanes<T>::load(c.wet1 + i), wet2 = Lanes<T>::load(c.wet2 + i), dry = Lanes<T>::load(c.dry + i);
    Lanes<T>::store(left + i, outL * wet1 + outR * wet2 + Lanes<T>::load(left + i) * dry);
    Lanes<T>::store(right + i, outR * wet1 + outL * wet2 + Lanes<T>::load(right + i) * dry);
}

// The combs' damping state runs sample by sample, so there the lanes are the 16 combs:
// blocks of 4 samples by 4 combs are read from the lines and turned around to step
// through time, and turned back to be written. The all-passes and the mix of the same 4
// samples go alongside, so they fill the time the combs wait on their state.
void ReverbTank::runStretch(float* left, float* right, const Controls& c, unsigned n, const Taps& taps) noexcept
{
    constexpr int groups = combLanes / 4;
    Vec4 last[groups];
    for (int q = 0; q < groups; ++q)
        last[q] = Vec4::load(combLast + 4 * q);

    // One sample of a comb: the damped state from what the line puts out, and what goes
    // back into the line.
    struct Step
    {
        Vec4 undamped, damp, input, feedback;

        Vec4 operator()(Vec4& state, Vec4 output) const noexcept
        {
            state = undenormalise(output * undamped + state * damp);
            return undenormalise(input + state * feedback);
        }
    };
    auto stepAt = [&c](unsigned i) {
        return Step { Vec4::broadcast(c.undamped[i]), Vec4::broadcast(c.damp[i]), Vec4::broadcast(c.input[i]),
                      Vec4::broadcast(c.feedback[i]) };
    };

    unsigned i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Vec4 block[groups][4];
        for (int q = 0; q < groups; ++q)
        {
            for (int k = 0; k < 4; ++k)
                block[q][k] = Vec4::loadUnaligned(taps.combRead[4 * q + k] + i);
            transpose(block[q]);
        }
        // The groups' states are independent: stepping them in turn keeps four chains
        // going at once.
        for (unsigned j = 0; j < 4; ++j)
        {
            const Step step = stepAt(i + j);
            for (int q = 0; q < groups; ++q)
                block[q][j] = step(last[q], block[q][j]);
        }
        for (int q = 0; q < groups; ++q)
        {
            transpose(block[q]);
            for (int k = 0; k < 4; ++k)
                block[q][k].storeUnaligned(taps.combWrite[4 * q + k] + i);
        }
        runAllPassesAndMix<Vec4>(left, right, c, i, taps);
    }
    for (; i < n; ++i)
    {
        const Step step = stepAt(i);
        for (int q = 0; q < groups; ++q)
            scatter(step(last[q], gather(taps.combRead + 4 * q, i)), taps.combWrite + 4 * q, i);
        runAllPassesAndMix<float>(left, right, c, i, taps);
    }

    for (int q = 0; q < groups; ++q)
        last[q].store(combLast + 4 * q);
}

void ReverbTank::processStereo(float* const left, float* const right, const int numSamples) noexcept
{
    unsigned done = 0;
    const unsigned total = numSamples > 0 ? static_cast<unsigned>(numSamples) : 0;
    Controls controls;
    while (done < total)
    {
        const bool ramping = damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing()
                             || wetGain1.isSmoothing() || wetGain2.isSmoothing();
        Taps taps;
        const unsigned n = prepareTaps(taps, std::min({ total - done, maxStretch, shortestDelay }));
        float* const l = left + done;
        float* const r = right + done;

        fillControls(controls, l, r, n, ramping);
        runStretch(l, r, controls, n, taps);

        writePosition += n;
        done += n;
    }
}
