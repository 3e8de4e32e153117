// Builds of the serial filter chains for processors with fused multiply-add. Only the
// functions below are compiled for that instruction set; callers check
// fusedMultiplyAddAvailable() first.

#include "engine/dsp/LadderKernel.h"

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#define ZOR_FUSED_TARGET __attribute__((target("fma,sse4.1")))

namespace zor::dsp
{
namespace
{
ZOR_FUSED_TARGET inline __m128 select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// w − w³/4 on the input clipped to ±1; the cubic and the clip side by side. The clip
// value is ±0.75 with the input's sign.
ZOR_FUSED_TARGET inline __m128 saturate(__m128 v)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 cubic = _mm_fnmadd_ps(_mm_mul_ps(_mm_set1_ps(0.25f), v), _mm_mul_ps(v, v), v);
    const __m128 magnitude = _mm_andnot_ps(signBit, v);
    const __m128 limit = _mm_or_ps(_mm_and_ps(signBit, v), _mm_set1_ps(0.75f));
    return _mm_blendv_ps(cubic, limit, _mm_cmpgt_ps(magnitude, _mm_set1_ps(1.0f)));
}
} // namespace

bool fusedMultiplyAddAvailable()
{
    static const bool available = __builtin_cpu_supports("fma") != 0;
    return available;
}

ZOR_FUSED_TARGET void runLaddersFused(LadderBlock& b)
{
    const __m128 g = _mm_load_ps(b.gain);
    const __m128 halfK = _mm_load_ps(b.halfK);
    const __m128 drive = _mm_load_ps(b.drive);
    const __m128 comp = _mm_load_ps(b.compensation);
    const __m128 isLpf12 = _mm_load_ps(reinterpret_cast<const float*>(b.lpf12));
    const __m128 isHpf12 = _mm_load_ps(reinterpret_cast<const float*>(b.hpf12));
    const __m128 isBpf12 = _mm_load_ps(reinterpret_cast<const float*>(b.bpf12));
    const __m128 two = _mm_set1_ps(2.0f), four = _mm_set1_ps(4.0f);
    // The high- and band-pass taps only when a lane uses them.
    const bool anyHpf12 = _mm_movemask_ps(isHpf12) != 0;
    const bool anyBpf12 = _mm_movemask_ps(isBpf12) != 0;
    __m128 y[4], u[4];
    for (int k = 0; k < 4; ++k)
    {
        y[k] = _mm_load_ps(b.y[k]);
        u[k] = _mm_load_ps(b.u[k]);
    }
    __m128 prev = _mm_load_ps(b.previous);

    for (int s = 0; s < b.steps; ++s)
    {
        const __m128 in = _mm_load_ps(b.input[s]);
        const __m128 a0 = _mm_fnmadd_ps(halfK, y[3], _mm_fnmadd_ps(halfK, prev, _mm_mul_ps(in, drive)));
        prev = y[3];
        const __m128 u0 = saturate(a0);
        __m128 c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = _mm_fnmadd_ps(g, u[k], y[k]);
        y[0] = _mm_fmadd_ps(g, u0, c[0]);
        u[0] = saturate(y[0]);
        y[1] = _mm_fmadd_ps(g, u[0], c[1]);
        u[1] = saturate(y[1]);
        y[2] = _mm_fmadd_ps(g, u[1], c[2]);
        u[2] = saturate(y[2]);
        y[3] = _mm_fmadd_ps(g, u[2], c[3]);
        u[3] = saturate(y[3]);

        __m128 out = select(isLpf12, y[1], y[3]);
        if (anyHpf12)
            out = select(isHpf12, _mm_add_ps(_mm_fnmadd_ps(two, u[0], u0), u[1]), out);
        if (anyBpf12)
            out = select(isBpf12, _mm_fmadd_ps(two, u[3], _mm_fnmadd_ps(four, u[2], _mm_mul_ps(two, u[1]))), out);
        _mm_store_ps(b.output[s], _mm_mul_ps(out, comp));
    }
    for (int k = 0; k < 4; ++k)
    {
        _mm_store_ps(b.y[k], y[k]);
        _mm_store_ps(b.u[k], u[k]);
    }
    _mm_store_ps(b.previous, prev);
}
} // namespace zor::dsp

#else

namespace zor::dsp
{
bool fusedMultiplyAddAvailable() { return false; }
void runLaddersFused(LadderBlock& b) { runLadders(b); }
} // namespace zor::dsp

#endif
