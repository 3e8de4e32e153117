#pragma once

#include "engine/fx/Q7fxCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fxtest
{
// A stereo signal held as two vectors.
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo(size_t n = 0, float value = 0.0f) : left(n, value), right(n, value) {}
    size_t size() const { return left.size(); }
};

// Runs the effect over the signal in place, in blocks of blockSize.
inline void run(Q7fxCore& fx, Stereo& s, unsigned blockSize = 256)
{
    for (size_t start = 0; start < s.size(); start += blockSize)
    {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(blockSize, s.size() - start));
        fx.processInPlace(s.left.data() + start, s.right.data() + start, n);
    }
}

// Runs silence (or a constant) through the effect to let its smoothing settle.
inline void settle(Q7fxCore& fx, size_t samples, float value = 0.0f)
{
    Stereo s(samples, value);
    run(fx, s);
}

// Deterministic white noise in -amplitude..amplitude.
inline Stereo noise(size_t n, float amplitude = 0.5f, uint32_t seed = 12345)
{
    Stereo s(n);
    uint32_t state = seed;
    auto next = [&state, amplitude] {
        state = state * 1664525u + 1013904223u;
        return amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    };
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

inline double rms(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, v.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

inline float peak(const std::vector<float>& v)
{
    float p = 0.0f;
    for (float x : v)
        p = std::max(p, std::fabs(x));
    return p;
}

inline bool allFinite(const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

// Switches the bypass: the owner's forced bypass, or the stored Bypass (parameter 0).
inline void setBypass(Q7fxCore& fx, bool forced, bool on)
{
    if (forced)
        fx.setForcedBypass(on);
    else
        fx.setParameterValue(0, on ? 1.0f : 0.0f);
}

// Two identical effects at 44.1 kHz run the same noise; then `off` is bypassed (forced or
// by its Bypass) and both run `input` in blocks of `blockSize`. Against `on`, which stays
// on, the bypassed one's difference from the input must shrink by 2^(-2300 / rate) per
// sample from the first sample of the block in which Bypass arrives (checked at `probes`
// where the effect is clearly heard), and be gone by the last sample.
inline void expectBypassCrossfade(Q7fxCore& on, Q7fxCore& off, bool forced, const Stereo& input, unsigned blockSize,
                                  std::initializer_list<size_t> probes)
{
    for (Q7fxCore* fx : { &on, &off })
    {
        fx->setSampleRate(44100.0);
        Stereo warm = noise(8192);
        run(*fx, warm);
    }
    setBypass(off, forced, true);
    Stereo a = input, b = input;
    run(on, a, blockSize);
    run(off, b, blockSize);

    const double k = std::pow(2.0, -2300.0 / 44100.0);
    for (size_t i : probes)
    {
        const double full = a.left[i] - input.left[i];
        if (std::fabs(full) < 0.05)
            continue;
        EXPECT_NEAR(std::pow(k, static_cast<double>(i)), (b.left[i] - input.left[i]) / full, 1e-3) << "sample " << i;
    }
    EXPECT_NEAR(input.left.back(), b.left.back(), 1e-6f);
}
} // namespace fxtest
