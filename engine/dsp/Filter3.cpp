#include "engine/dsp/Filter3.h"

#include "engine/dsp/Vec4.h"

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

ZOR_DSP_MULTIVERSION float Filter3::process(const float* mod, float x)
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
    // t_k = (t_k − t_{k−1}) × a + t_{k−1}(old) = carried_k − a × t_{k−1}(new). The chain is
    // solved four stages at a time: within a group the carried terms are summed as a prefix
    // with powers of −a, off the serial path, and only the group's input t_{k−1} waits for
    // the group before.
    Vec4 carried[maxStages / 4];
    const Vec4 av = Vec4::broadcast(a);
    for (int g = 0; g < maxStages / 4; ++g)
        carried[g] = av * Vec4::loadUnaligned(t + 1 + 4 * g) + Vec4::loadUnaligned(t + 4 * g);
    const float na = -a;
    const float na2 = na * na;
    const Vec4 vm = Vec4::broadcast(na);
    const Vec4 vm2 = Vec4::broadcast(na2);
    const Vec4 powers = Vec4::set(na, na2, na2 * na, na2 * na2);
    // From the second group on, the group's last stage (the next group's input) is also
    // formed in all four lanes, the same operation on the same values, so the serial path
    // holds no lane shuffle. The first group's input is one value in four lanes, which the
    // compiler would fold into a single-lane product; it keeps the shuffle.
    const Vec4 lastPower = broadcastLast(powers);
    t[0] = clampf(f * tap + x, -stateLimit, stateLimit);
    Vec4 previous = Vec4::broadcast(t[0]);
    for (int g = 0; g < maxStages / 4; ++g)
    {
        const Vec4 c = carried[g];
        const Vec4 once = c + vm * shiftUp1(c);
        const Vec4 prefix = once + vm2 * shiftUp2(once);
        const Vec4 stages4 = prefix + powers * previous;
        stages4.storeUnaligned(t + 1 + 4 * g);
        previous = g == 0 ? broadcastLast(stages4) : broadcastLast(prefix) + lastPower * previous;
    }
    return output;
}
} // namespace zor::dsp
