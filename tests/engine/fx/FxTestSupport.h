#pragma once

#include "engine/fx/Q7fxCore.h"

#include <cmath>
#include <cstdint>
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
} // namespace fxtest
