/*
 * Turns two mono signal paths into one stereo sample per `process` call, through gains, shelving
 * filters and two delay effects kept in ring buffers. Filter histories, write positions and delay
 * lines persist between calls, so samples must arrive in order and every stage must run exactly
 * once per sample. The signal stays mono up to the enhancer, where separate left and right delay
 * times split it. The shelf functions are pure and return coefficients; `setShelves` stores them,
 * and `process` only reads them.
 */
#include "engine/dsp/OutputStage.h"

#include "engine/dsp/Vec4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zor::dsp
{
namespace
{
inline float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

// Linear interpolation in a delay line at a position 0 <= q < size.
inline float readDelay(const float* line, float q)
{
    const int j = static_cast<int>(q);
    const float t = q - static_cast<float>(j);
    // Masking wraps the neighbour at the end of the line: q = 65535.5 blends slot 65535 with slot
    // 0.
    const float a = line[j & OutputStage::delayMask];
    const float b = line[(j + 1) & OutputStage::delayMask];
    return a + (b - a) * t;
}
} // namespace

// The trailing `()` zero-fills the arrays, so reads ahead of the first writes return silence.
OutputStage::OutputStage()
    : exciterA(new float[delaySize]()), exciterB(new float[delaySize]()), enhancerLine(new float[delaySize]())
{
}

OutputStage::ShelfCoefficients OutputStage::lowShelf(double gainDb, double rate)
{
    // The clamp keeps g between about 0.126 and 7.94; +6 dB gives about 1.995.
    const double g = std::pow(10.0, std::min(std::max(gainDb, -18.0), 18.0) / 20.0);
    const double t = std::tan(M_PI * 250.0 / rate);
    double b0, b1, a;
    if (g >= 1.0)
    {
        // Gain is g at DC and 1 at Nyquist. At g = 1, b0 is 1 and b1 equals -a, so pole and zero
        // cancel and the signal passes unchanged.
        const double n = 1.0 / (1.0 + t);
        b0 = n * (g * t + 1.0);
        b1 = n * (g * t - 1.0);
        a = n * (1.0 - t);
    }
    else
    {
        // Dividing t by g moves the pole instead of the zero, which makes a cut the exact inverse
        // of the boost with the same number of dB.
        const double tp = t / g;
        const double n = 1.0 / (1.0 + tp);
        b0 = n * (t + 1.0);
        b1 = n * (t - 1.0);
        a = n * (1.0 - tp);
    }
    return { static_cast<float>(b0), static_cast<float>(b1), static_cast<float>(a) };
}

OutputStage::ShelfCoefficients OutputStage::highShelf(double gainDb, double rate)
{
    const double g = std::pow(10.0, std::min(std::max(gainDb, -18.0), 18.0) / 20.0);
    // At 10 kHz and below a 5 kHz corner would reach Nyquist: t would turn negative and the
    // pole leave the unit circle.
    const double corner = limitedCorner(5000.0, rate);
    const double t = std::tan(M_PI / 2.0 - M_PI * corner / rate);
    double b0, b1, a;
    if (g >= 1.0)
    {
        // Mirror of the low shelf: gain is 1 at DC and g at Nyquist.
        const double n = 1.0 / (t + 1.0);
        b0 = n * (g * t + 1.0);
        b1 = n * (1.0 - g * t);
        a = n * (t - 1.0);
    }
    else
    {
        const double tp = t / g;
        const double n = 1.0 / (tp + 1.0);
        b0 = n * (t + 1.0);
        b1 = n * (1.0 - t);
        a = n * (tp - 1.0);
    }
    return { static_cast<float>(b0), static_cast<float>(b1), static_cast<float>(a) };
}

// The rate passed in only shapes the coefficients; the member of the same name is left alone.
void OutputStage::setShelves(double lowGainDb, double highGainDb, double sampleRate)
{
    const auto low = lowShelf(lowGainDb, sampleRate);
    const auto high = highShelf(highGainDb, sampleRate);
    lowB0 = low.b0, lowB1 = low.b1, lowA = low.a;
    highB0 = high.b0, highB1 = high.b1, highA = high.a;
}

void OutputStage::setSampleRate(double rate)
{
    // Stored shelf coefficients keep the tuning of the rate they were computed for until they are
    // written again.
    sampleRate = rate;
    dcCoefficient = static_cast<float>(1.0 - 16.0 / rate);
}

void OutputStage::reset()
{
    // Amplifier settings, shelf coefficients and rate values survive a reset.
    amp[0] = amp[1] = 0.0f;
    mono = previousMono = previousHigh = previousLow = 0.0f;
    std::memset(exciterA.get(), 0, sizeof(float) * delaySize);
    std::memset(exciterB.get(), 0, sizeof(float) * delaySize);
    std::memset(enhancerLine.get(), 0, sizeof(float) * delaySize);
    exciterPosition = enhancerPosition = 0;
    exciterOutput = 0.0f;
    exciterFrequency = exciterMix = enhancerDelayLeft = enhancerDelayRight = enhancerMix = 0.0f;
    masterLevel = 0.0f;
    for (int c = 0; c < 2; ++c)
        dcPreviousIn[c] = dcPreviousOut[c] = 0.0f;
}

ZOR_DSP_MULTIVERSION void OutputStage::process(const float* mod, float path1, float path2, const VoiceControls& controls, float& left,
                          float& right)
{
    // Amplifiers and the mono mix.
    const float master = mod[dest::ampMasterLevel];
    const int levelDest[2] = { dest::amp1Level, dest::amp2Level };
    for (int a = 0; a < 2; ++a)
    {
        // The clamp keeps the array index in range whatever value was written to the setting.
        const int source = std::min(std::max(static_cast<int>(ampBreathSource[a]), 0), numBreathSources - 1);
        // Modulation and breath add up before the level scales them: (0.5 + 0.25 + 0.25) × 0.8 =
        // 0.8. A negative sum mutes the path rather than inverting it.
        amp[a] = clampf((master + mod[levelDest[a]] + controls.breathSource[source] * ampBreathAmount[a] * controls.smoothedBreath)
                            * ampLevel[a],
                        0.0f, 1.0f);
    }
    mono = amp[0] * path1 + amp[1] * path2;

    // Shelves, the high one first.
    const float high = highB0 * mono + highB1 * previousMono + highA * previousHigh;
    // `previousHigh` is both the high shelf's last output and the low shelf's last input, so it
    // may be updated only after both lines have used it.
    const float low = lowB0 * high + lowB1 * previousHigh + lowA * previousLow;
    previousMono = mono;
    previousHigh = high;
    previousLow = low;

    // Exciter: a short delay of 1..21 samples and the high part of the signal it carries.
    {
        const float f = clampf(exciterFrequency + mod[dest::exciterFrequency], 0.0f, 1.0f);
        // f = 0 reads 21 samples back and f = 1 reads 1 back. At position 0 with f = 0, q = -21
        // wraps to 65515.
        float q = static_cast<float>(exciterPosition) - 21.0f + 20.0f * f;
        if (q < 0.0f)
            q += static_cast<float>(delaySize);
        const float d = readDelay(exciterA.get(), q);
        exciterA[exciterPosition] = low;
        const float h = low - d;
        exciterB[exciterPosition] = h;
        const float m = clampf(exciterMix + mod[dest::exciterMix], -1.0f, 1.0f);
        // Without a mix the high part would add an exact zero: its read is left out.
        exciterOutput = m != 0.0f ? d + 2.0f * m * (readDelay(exciterB.get(), q) - h) : d;
        exciterPosition = (exciterPosition + 1) & delayMask;
    }

    // Enhancer: each side mixes the dry signal with its own delayed copy.
    float side[2];
    {
        enhancerLine[enhancerPosition] = exciterOutput;
        enhancerPosition = (enhancerPosition + 1) & delayMask;
        const float delays[2] = { enhancerDelayLeft, enhancerDelayRight };
        const float m = clampf(enhancerMix + mod[dest::enhancerMix], -1.0f, 1.0f);
        const float dry = (1.0f - std::fabs(m)) * exciterOutput;
        for (int c = 0; c < 2; ++c)
        {
            // Without a mix each side is the dry signal: the delayed copies would add exact zeros.
            if (m == 0.0f)
            {
                side[c] = dry;
                continue;
            }
            const float t = clampf(delays[c] + mod[dest::enhancerDelay], 0.0f, 0.1f);
            // The position has already advanced, so minus 1 points at the sample just written and
            // t = 0 means no delay. After a wrap to 0, -1 becomes 65535, the same slot.
            float q = static_cast<float>(enhancerPosition - 1) - static_cast<float>(sampleRate) * t;
            if (q < 0.0f)
                q += static_cast<float>(delaySize);
            side[c] = dry + m * readDelay(enhancerLine.get(), q);
        }
    }

    // DC blocker and the master level (its square, for a natural taper).
    const float level = masterLevel * masterLevel;
    for (int c = 0; c < 2; ++c)
    {
        // A constant input cancels in the difference, leaving the old output to decay by the
        // coefficient, about 0.99964 at 44100 Hz.
        const float y = dcCoefficient * dcPreviousOut[c] + side[c] - dcPreviousIn[c];
        dcPreviousIn[c] = side[c];
        // The history holds y before the level is applied, so level changes do not disturb the
        // filter.
        dcPreviousOut[c] = y;
        side[c] = y * level;
    }
    left = side[0];
    right = side[1];
}
} // namespace zor::dsp
