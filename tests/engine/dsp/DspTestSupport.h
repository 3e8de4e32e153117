#pragma once

#include "engine/dsp/Oscillators.h"
#include "engine/dsp/VoiceTypes.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// A small stand-in for the process-wide wave-table bank: band-limited saws and sines
// built on demand for the notes a test plays, so the tests neither wait for nor depend on
// the full bank.
namespace zor::dsp::test
{
constexpr double pi = 3.14159265358979323846;

inline const float* sawTable(int note, double rate)
{
    static std::map<std::pair<int, int>, std::unique_ptr<std::vector<float>>> cache;
    auto key = std::make_pair(note, static_cast<int>(rate));
    auto& slot = cache[key];
    if (!slot)
    {
        const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const int harmonics = std::max(1, static_cast<int>((rate / 2.0) / hz));
        std::vector<double> acc(Oscillators::tableSize, 0.0);
        for (int k = 1; k <= harmonics; ++k)
        {
            const double sign = (k % 2 == 1) ? 1.0 : -1.0;
            for (int p = 0; p < Oscillators::tableSize; ++p)
                acc[p] += sign * std::sin(2.0 * pi * k * p / Oscillators::tableSize) / k;
        }
        double peak = 0.0;
        for (double v : acc)
            peak = std::max(peak, std::fabs(v));
        slot = std::make_unique<std::vector<float>>(Oscillators::tableSize);
        for (int p = 0; p < Oscillators::tableSize; ++p)
            (*slot)[p] = static_cast<float>(acc[p] / peak);
    }
    return slot->data();
}

inline const float* sineTable()
{
    static std::vector<float> table = [] {
        std::vector<float> t(Oscillators::tableSize);
        for (int p = 0; p < Oscillators::tableSize; ++p)
            t[p] = static_cast<float>(std::sin(2.0 * pi * p / Oscillators::tableSize));
        return t;
    }();
    return table.data();
}

// Binds saw tables for the given notes (wave 0) and the sine for every note of waves 1..59.
inline void bindTestTables(Oscillators& osc, double rate, std::initializer_list<int> notes)
{
    for (int w = 1; w < Oscillators::numWaves; ++w)
        for (int n = 0; n < Oscillators::numNotes; ++n)
            osc.setTable(w, n, sineTable());
    for (int n : notes)
        osc.setTable(0, n, sawTable(n, rate));
    osc.markTablesBound(true);
}

// All oscillators silent and off both buses.
inline void silenceAll(Oscillators& osc)
{
    for (int i = 0; i < 4; ++i)
    {
        osc.sawLevel[i] = osc.waveLevel[i] = osc.pulseLevel[i] = osc.noiseLevel[i] = 0.0f;
        osc.bus1Gain[i] = osc.bus2Gain[i] = 0.0f;
        osc.pulseWidth[i] = 0.5f;
    }
}

struct ModAccumulators
{
    float values[numModDestinations] = {};
    const float* data() const { return values; }
    float& operator[](int i) { return values[i]; }
};

// Frequency from the mean period between rising zero crossings (linear interpolation).
inline double zeroCrossingFrequency(const std::vector<float>& x, double rate)
{
    double mean = 0.0;
    for (float v : x)
        mean += v;
    mean /= static_cast<double>(x.size());
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        const double a = x[i - 1] - mean, b = x[i] - mean;
        if (a < 0.0 && b >= 0.0)
        {
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            else
                ++count;
            last = t;
        }
    }
    if (count == 0)
        return 0.0;
    return rate * count / (last - first);
}

// Power of one frequency (Goertzel), normalised so a unit sine gives 0.25.
inline double tonePower(const std::vector<float>& x, double frequency, double rate)
{
    const double w = 2.0 * pi * frequency / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float v : x)
    {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    const double n = static_cast<double>(x.size());
    return power / (n * n);
}

inline double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline double centsBetween(double a, double b) { return 1200.0 * std::log2(a / b); }

// Sample rates across all the engine takes (1 kHz to 1 MHz): the low ones at which fixed
// corner frequencies meet Nyquist (10 kHz for 5 kHz, 40 kHz for 20 kHz), the common ones,
// and both sides of each oversampling step.
inline const std::vector<double>& ratesAcrossTheRange()
{
    static const std::vector<double> rates { 1000.0,  8000.0,  9000.0,  10000.0,  11025.0,  16000.0,
                                             22050.0, 32000.0, 40000.0, 44100.0,  48000.0,  49999.0,
                                             50000.0, 88200.0, 96000.0, 99999.0,  100000.0, 192000.0,
                                             1.0e6 };
    return rates;
}
} // namespace zor::dsp::test
