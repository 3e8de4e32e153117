#include "engine/fx/ReverbTank.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Four comb lanes at once. Each operation is the single-precision one the scalar form
// does, lane by lane, so the results are the same bits.
#if defined(__SSE2__)
struct Lanes4
{
    __m128 v;

    static Lanes4 broadcast(float x) noexcept { return { _mm_set1_ps(x) }; }
    static Lanes4 gather(const float* const* p, unsigned i) noexcept { return { _mm_setr_ps(p[0][i], p[1][i], p[2][i], p[3][i]) }; }
    void scatter(float* const* p, unsigned i) const noexcept
    {
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        p[0][i] = t[0];
        p[1][i] = t[1];
        p[2][i] = t[2];
        p[3][i] = t[3];
    }
    static Lanes4 load(const float* p) noexcept { return { _mm_load_ps(p) }; }
    void store(float* p) const noexcept { _mm_store_ps(p, v); }

    friend Lanes4 operator+(Lanes4 a, Lanes4 b) noexcept { return { _mm_add_ps(a.v, b.v) }; }
    friend Lanes4 operator-(Lanes4 a, Lanes4 b) noexcept { return { _mm_sub_ps(a.v, b.v) }; }
    friend Lanes4 operator*(Lanes4 a, Lanes4 b) noexcept { return { _mm_mul_ps(a.v, b.v) }; }
};
#else
struct Lanes4
{
    float v[4];

    static Lanes4 broadcast(float x) noexcept { return { { x, x, x, x } }; }
    static Lanes4 gather(const float* const* p, unsigned i) noexcept { return { { p[0][i], p[1][i], p[2][i], p[3][i] } }; }
    void scatter(float* const* p, unsigned i) const noexcept
    {
        for (int k = 0; k < 4; ++k)
            p[k][i] = v[k];
    }
    static Lanes4 load(const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store(float* p) const noexcept
    {
        for (int k = 0; k < 4; ++k)
            p[k] = v[k];
    }

    template <typename Op>
    static Lanes4 each(Lanes4 a, Lanes4 b, Op op) noexcept
    {
        return { { op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3]) } };
    }
    friend Lanes4 operator+(Lanes4 a, Lanes4 b) noexcept { return each(a, b, [](float x, float y) { return x + y; }); }
    friend Lanes4 operator-(Lanes4 a, Lanes4 b) noexcept { return each(a, b, [](float x, float y) { return x - y; }); }
    friend Lanes4 operator*(Lanes4 a, Lanes4 b) noexcept { return each(a, b, [](float x, float y) { return x * y; }); }
};
#endif

// The framework's guard against denormals on Intel CPUs: it rounds tiny values to zero
// and so changes the bits, which is why it stays exactly where the framework has it.
#if JUCE_INTEL
inline float undenormalise(float x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
    return x;
}
inline Lanes4 undenormalise(Lanes4 x) noexcept
{
    const Lanes4 tiny = Lanes4::broadcast(0.1f);
    x = x + tiny;
    return x - tiny;
}
#else
inline float undenormalise(float x) noexcept { return x; }
inline Lanes4 undenormalise(Lanes4 x) noexcept { return x; }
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

template <typename NextGains>
void ReverbTank::runStretch(float* const left, float* const right, unsigned numSamples, const Taps& taps,
                            NextGains nextGains) noexcept
{
    constexpr int groups = combLanes / 4;
    Lanes4 last[groups];
    for (int q = 0; q < groups; ++q)
        last[q] = Lanes4::load(combLast + 4 * q);

    for (unsigned i = 0; i < numSamples; ++i)
    {
        const Gains g = nextGains();
        const float input = (left[i] + right[i]) * gain;

        // The combs of both channels, four at a time.
        const Lanes4 damp = Lanes4::broadcast(g.damp), undamped = Lanes4::broadcast(1.0f - g.damp);
        const Lanes4 feedbackLevel = Lanes4::broadcast(g.feedback), in = Lanes4::broadcast(input);
        alignas(16) float combOut[combLanes];
        for (int q = 0; q < groups; ++q)
        {
            const Lanes4 output = Lanes4::gather(taps.combRead + 4 * q, i);
            last[q] = undenormalise(output * undamped + last[q] * damp);
            undenormalise(in + last[q] * feedbackLevel).scatter(taps.combWrite + 4 * q, i);
            output.store(combOut + 4 * q);
        }

        // Summed comb 0 first, from zero as the framework does (0 + -0 is +0).
        float outL = 0.0f, outR = 0.0f;
        for (int j = 0; j < numCombs; ++j)
        {
            outL += combOut[j];
            outR += combOut[numCombs + j];
        }

        for (int j = 0; j < numAllPasses; ++j)
        {
            const float bufferedL = taps.allPassRead[j][i];
            const float bufferedR = taps.allPassRead[numAllPasses + j][i];
            taps.allPassWrite[j][i] = undenormalise(outL + bufferedL * 0.5f);
            taps.allPassWrite[numAllPasses + j][i] = undenormalise(outR + bufferedR * 0.5f);
            outL = bufferedL - outL;
            outR = bufferedR - outR;
        }

        left[i] = outL * g.wet1 + outR * g.wet2 + left[i] * g.dry;
        right[i] = outR * g.wet1 + outL * g.wet2 + right[i] * g.dry;
    }

    for (int q = 0; q < groups; ++q)
        last[q].store(combLast + 4 * q);
}

void ReverbTank::processStereo(float* const left, float* const right, const int numSamples) noexcept
{
    unsigned done = 0;
    const unsigned total = numSamples > 0 ? static_cast<unsigned>(numSamples) : 0;
    while (done < total)
    {
        const int ramping = std::max({ damping.stepsLeft(), feedback.stepsLeft(), dryGain.stepsLeft(),
                                       wetGain1.stepsLeft(), wetGain2.stepsLeft() });
        unsigned stretch = total - done;
        if (ramping > 0)
            stretch = std::min(stretch, static_cast<unsigned>(ramping));

        Taps taps;
        stretch = prepareTaps(taps, stretch);
        float* const l = left + done;
        float* const r = right + done;
        if (ramping > 0)
        {
            runStretch(l, r, stretch, taps, [this] {
                return Gains { damping.getNextValue(), feedback.getNextValue(), dryGain.getNextValue(),
                               wetGain1.getNextValue(), wetGain2.getNextValue() };
            });
        }
        else
        {
            const Gains steady { damping.getTargetValue(), feedback.getTargetValue(), dryGain.getTargetValue(),
                                 wetGain1.getTargetValue(), wetGain2.getTargetValue() };
            runStretch(l, r, stretch, taps, [steady] { return steady; });
        }
        writePosition += stretch;
        done += stretch;
    }
}
