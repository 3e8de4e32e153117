#include "engine/dsp/Filter3.h"

#include "engine/dsp/LadderKernel.h"

#include <algorithm>
#include <cmath>

namespace zor::dsp
{
namespace
{
inline float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
} // namespace

void Filter3::reset()
{
    for (float& s : t)
        s = 0.0f;
    output = 0.0f;
}

float Filter3::process(const float* mod, float x)
{
    const int n = std::min(std::max(static_cast<int>(stages), 2), maxStages);
    const float tap = t[n];

    const float m = clampf(mix + mod[dest::filter3Mix], -1.0f, 1.0f);
    const float v = clampf((1.0f - std::fabs(m)) * x + m * tap, -1.0f, 1.0f);
    output = x + (v - x) * enable;

    const float f = clampf(feedback + mod[dest::filter3Resonance], -1.0f, 1.0f);
    const float fr = clampf(frequency + mod[dest::filter3Frequency], 0.0f, 1.0f);
    const float fr2 = fr * fr;
    const float a = 1.0f - fr2 * fr2;

    // At full feedback the loop gain is one and a resonance would grow without end; holding
    // the loop input bounds every stage (each all-pass stage gains at most 1 + 2a).
    // t_k = (t_k − t_{k−1}) × a + t_{k−1}(old), regrouped so that only one multiply and
    // one subtraction per stage wait for the stage before.
    float carried[maxStages + 1];
    for (int k = 1; k <= maxStages; ++k)
        carried[k] = a * t[k] + t[k - 1];
    t[0] = clampf(f * tap + x, -stateLimit, stateLimit);
    if (fusedMultiplyAddAvailable())
    {
        allPassChainFused(t, carried, a, maxStages);
    }
    else
    {
        for (int k = 1; k <= maxStages; ++k)
            t[k] = carried[k] - a * t[k - 1];
    }
    return output;
}
} // namespace zor::dsp
