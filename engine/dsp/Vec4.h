#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZOR_DSP_SSE2 1
#endif

// The per-sample work of the signal blocks is also built for processors with the AVX2
// generation of the instruction set (three-operand forms, no register copies), picked at
// load time. That build may fuse multiplies and adds, so the two differ only in rounding.
// Under ThreadSanitizer only the default form is built: the loader runs the pick before the
// sanitizer's runtime has started, and the instrumented pick crashes every program at start.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && !defined(__SANITIZE_THREAD__)
#define ZOR_DSP_MULTIVERSION __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZOR_DSP_MULTIVERSION
#endif

// Four float lanes and four 32-bit integer lanes: SSE2 on x86-64, plain arrays elsewhere.
// Only what the oscillators need; every operation is lane-wise.
namespace zor::dsp
{
#if ZOR_DSP_SSE2
struct Vec4
{
    __m128 v;
    Vec4() = default;
    explicit Vec4(__m128 x) : v(x) {}
    static Vec4 broadcast(float x) { return Vec4(_mm_set1_ps(x)); }
    static Vec4 load(const float* p) { return Vec4(_mm_load_ps(p)); }
    static Vec4 loadUnaligned(const float* p) { return Vec4(_mm_loadu_ps(p)); }
    void storeUnaligned(float* p) const { _mm_storeu_ps(p, v); }
    static Vec4 set(float a, float b, float c, float d) { return Vec4(_mm_setr_ps(a, b, c, d)); }
    void store(float* p) const { _mm_store_ps(p, v); }
    friend Vec4 operator+(Vec4 a, Vec4 b) { return Vec4(_mm_add_ps(a.v, b.v)); }
    friend Vec4 operator-(Vec4 a, Vec4 b) { return Vec4(_mm_sub_ps(a.v, b.v)); }
    friend Vec4 operator*(Vec4 a, Vec4 b) { return Vec4(_mm_mul_ps(a.v, b.v)); }
    friend Vec4 operator/(Vec4 a, Vec4 b) { return Vec4(_mm_div_ps(a.v, b.v)); }
    friend Vec4 min(Vec4 a, Vec4 b) { return Vec4(_mm_min_ps(a.v, b.v)); }
    friend Vec4 max(Vec4 a, Vec4 b) { return Vec4(_mm_max_ps(a.v, b.v)); }
    float sum() const
    {
        alignas(16) float f[4];
        store(f);
        return (f[0] + f[1]) + (f[2] + f[3]);
    }
};

struct Mask4
{
    __m128 v;
    explicit Mask4(__m128 x) : v(x) {}
    static Mask4 fromInts(const int32_t* p) { return Mask4(_mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p)))); }
    static Mask4 set(bool a, bool b, bool c, bool d) { return Mask4(_mm_castsi128_ps(_mm_setr_epi32(-int(a), -int(b), -int(c), -int(d)))); }
    void storeInts(int32_t* p) const { _mm_store_si128(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v)); }
    friend Mask4 operator|(Mask4 a, Mask4 b) { return Mask4(_mm_or_ps(a.v, b.v)); }
};
inline Mask4 operator>=(Vec4 a, Vec4 b) { return Mask4(_mm_cmpge_ps(a.v, b.v)); }
inline Mask4 operator<(Vec4 a, Vec4 b) { return Mask4(_mm_cmplt_ps(a.v, b.v)); }
inline Mask4 operator>(Vec4 a, Vec4 b) { return Mask4(_mm_cmpgt_ps(a.v, b.v)); }
// Lane-wise choice on a compare's mask (all bits set or none): one blend instruction in the
// builds for processors that have it, and, and-not and or in the others.
inline Vec4 select(Mask4 m, Vec4 a, Vec4 b)
{
    typedef int32_t Ints __attribute__((vector_size(16)));
    typedef float Floats __attribute__((vector_size(16)));
    return Vec4(reinterpret_cast<__m128>(reinterpret_cast<Ints>(m.v) < 0 ? reinterpret_cast<Floats>(a.v) : reinterpret_cast<Floats>(b.v)));
}
inline bool any(Mask4 m) { return _mm_movemask_ps(m.v) != 0; }
inline int bits(Mask4 m) { return _mm_movemask_ps(m.v); }
// Lanes moved up by one or two places, zeros shifted in: (0, a, b, c), (0, 0, a, b).
inline Vec4 shiftUp1(Vec4 x) { return Vec4(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(x.v), 4))); }
inline Vec4 shiftUp2(Vec4 x) { return Vec4(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(x.v), 8))); }
// The last lane in all four.
inline Vec4 broadcastLast(Vec4 x) { return Vec4(_mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(3, 3, 3, 3))); }
// x − 1 where x >= 1: brings 0 <= x < 2 back to 0 <= x < 1.
inline Vec4 wrapBelowOne(Vec4 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    return Vec4(_mm_sub_ps(x.v, _mm_and_ps(_mm_cmpge_ps(x.v, one), one)));
}

// Truncation toward zero, as integers and back as floats.
inline void truncateToInts(Vec4 x, int32_t* out) { _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(x.v)); }
inline Vec4 truncate(Vec4 x) { return Vec4(_mm_cvtepi32_ps(_mm_cvttps_epi32(x.v))); }
inline Vec4 floor(Vec4 x)
{
    const Vec4 t = truncate(x);
    return select(t > x, t - Vec4::broadcast(1.0f), t);
}

// The noise generator: a ^= b; b += a; returns b as signed integers converted to float.
inline Vec4 xorAddNoise(uint32_t* a, uint32_t* b)
{
    __m128i va = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
    __m128i vb = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
    va = _mm_xor_si128(va, vb);
    vb = _mm_add_epi32(vb, va);
    _mm_store_si128(reinterpret_cast<__m128i*>(a), va);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), vb);
    return Vec4(_mm_cvtepi32_ps(vb));
}

// The noise generator held in registers over a run of steps: a ^= b; b += a; each step
// returns b as signed integers converted to float.
struct Noise4
{
    __m128i a, b;
    Noise4(const uint32_t* pa, const uint32_t* pb)
        : a(_mm_load_si128(reinterpret_cast<const __m128i*>(pa))), b(_mm_load_si128(reinterpret_cast<const __m128i*>(pb)))
    {
    }
    Vec4 next()
    {
        a = _mm_xor_si128(a, b);
        b = _mm_add_epi32(b, a);
        return Vec4(_mm_cvtepi32_ps(b));
    }
    void store(uint32_t* pa, uint32_t* pb) const
    {
        _mm_store_si128(reinterpret_cast<__m128i*>(pa), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(pb), b);
    }
};

// Lane sums of four vectors, as one vector (lane k = sum of r[k]); each sum is formed as
// (x0 + x2) + (x1 + x3).
inline Vec4 laneSums(Vec4 r0, Vec4 r1, Vec4 r2, Vec4 r3)
{
    __m128 c0 = r0.v, c1 = r1.v, c2 = r2.v, c3 = r3.v;
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    return Vec4(_mm_add_ps(_mm_add_ps(c0, c2), _mm_add_ps(c1, c3)));
}
#else
struct Vec4
{
    float v[4];
    static Vec4 broadcast(float x) { return { { x, x, x, x } }; }
    static Vec4 load(const float* p) { return { { p[0], p[1], p[2], p[3] } }; }
    static Vec4 loadUnaligned(const float* p) { return load(p); }
    void storeUnaligned(float* p) const { store(p); }
    static Vec4 set(float a, float b, float c, float d) { return { { a, b, c, d } }; }
    void store(float* p) const { std::memcpy(p, v, sizeof(v)); }
    template <class F>
    static Vec4 map(Vec4 a, Vec4 b, F f) { return { { f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3]) } }; }
    friend Vec4 operator+(Vec4 a, Vec4 b) { return map(a, b, [](float x, float y) { return x + y; }); }
    friend Vec4 operator-(Vec4 a, Vec4 b) { return map(a, b, [](float x, float y) { return x - y; }); }
    friend Vec4 operator*(Vec4 a, Vec4 b) { return map(a, b, [](float x, float y) { return x * y; }); }
    friend Vec4 operator/(Vec4 a, Vec4 b) { return map(a, b, [](float x, float y) { return x / y; }); }
    friend Vec4 min(Vec4 a, Vec4 b) { return map(a, b, [](float x, float y) { return y < x ? y : x; }); }
    friend Vec4 max(Vec4 a, Vec4 b) { return map(a, b, [](float x, float y) { return y > x ? y : x; }); }
    float sum() const { return (v[0] + v[1]) + (v[2] + v[3]); }
};

struct Mask4
{
    bool m[4];
    static Mask4 fromInts(const int32_t* p) { return { { p[0] != 0, p[1] != 0, p[2] != 0, p[3] != 0 } }; }
    static Mask4 set(bool a, bool b, bool c, bool d) { return { { a, b, c, d } }; }
    friend Mask4 operator|(Mask4 a, Mask4 b) { return { { a.m[0] || b.m[0], a.m[1] || b.m[1], a.m[2] || b.m[2], a.m[3] || b.m[3] } }; }
    void storeInts(int32_t* p) const
    {
        for (int i = 0; i < 4; ++i)
            p[i] = m[i] ? -1 : 0;
    }
};
inline Mask4 operator>=(Vec4 a, Vec4 b) { return { { a.v[0] >= b.v[0], a.v[1] >= b.v[1], a.v[2] >= b.v[2], a.v[3] >= b.v[3] } }; }
inline Mask4 operator<(Vec4 a, Vec4 b) { return { { a.v[0] < b.v[0], a.v[1] < b.v[1], a.v[2] < b.v[2], a.v[3] < b.v[3] } }; }
inline Mask4 operator>(Vec4 a, Vec4 b) { return { { a.v[0] > b.v[0], a.v[1] > b.v[1], a.v[2] > b.v[2], a.v[3] > b.v[3] } }; }
inline Vec4 select(Mask4 m, Vec4 a, Vec4 b)
{
    return { { m.m[0] ? a.v[0] : b.v[0], m.m[1] ? a.v[1] : b.v[1], m.m[2] ? a.v[2] : b.v[2], m.m[3] ? a.v[3] : b.v[3] } };
}
inline bool any(Mask4 m) { return m.m[0] || m.m[1] || m.m[2] || m.m[3]; }
inline int bits(Mask4 m) { return int(m.m[0]) | int(m.m[1]) << 1 | int(m.m[2]) << 2 | int(m.m[3]) << 3; }
inline Vec4 shiftUp1(Vec4 x) { return Vec4::set(0.0f, x.v[0], x.v[1], x.v[2]); }
inline Vec4 shiftUp2(Vec4 x) { return Vec4::set(0.0f, 0.0f, x.v[0], x.v[1]); }
inline Vec4 broadcastLast(Vec4 x) { return Vec4::broadcast(x.v[3]); }
inline Vec4 wrapBelowOne(Vec4 x)
{
    Vec4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = x.v[i] >= 1.0f ? x.v[i] - 1.0f : x.v[i];
    return r;
}
inline void truncateToInts(Vec4 x, int32_t* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<int32_t>(x.v[i]);
}
inline Vec4 truncate(Vec4 x)
{
    Vec4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = static_cast<float>(static_cast<int32_t>(x.v[i]));
    return r;
}
inline Vec4 floor(Vec4 x)
{
    Vec4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = std::floor(x.v[i]);
    return r;
}
inline Vec4 xorAddNoise(uint32_t* a, uint32_t* b)
{
    Vec4 r;
    for (int i = 0; i < 4; ++i)
    {
        a[i] ^= b[i];
        b[i] += a[i];
        r.v[i] = static_cast<float>(static_cast<int32_t>(b[i]));
    }
    return r;
}

struct Noise4
{
    uint32_t a[4], b[4];
    Noise4(const uint32_t* pa, const uint32_t* pb)
    {
        std::memcpy(a, pa, sizeof(a));
        std::memcpy(b, pb, sizeof(b));
    }
    Vec4 next() { return xorAddNoise(a, b); }
    void store(uint32_t* pa, uint32_t* pb) const
    {
        std::memcpy(pa, a, sizeof(a));
        std::memcpy(pb, b, sizeof(b));
    }
};

inline Vec4 laneSums(Vec4 r0, Vec4 r1, Vec4 r2, Vec4 r3)
{
    Vec4 out;
    const Vec4* r[4] = { &r0, &r1, &r2, &r3 };
    for (int k = 0; k < 4; ++k)
        out.v[k] = (r[k]->v[0] + r[k]->v[2]) + (r[k]->v[1] + r[k]->v[3]);
    return out;
}
#endif

inline Vec4 clamp(Vec4 x, Vec4 lo, Vec4 hi) { return min(max(x, lo), hi); }

// Four vectors as the rows of a 4 x 4 matrix, turned into its columns.
inline void transpose(Vec4 (&m)[4])
{
#if ZOR_DSP_SSE2
    _MM_TRANSPOSE4_PS(m[0].v, m[1].v, m[2].v, m[3].v);
#else
    for (int r = 0; r < 4; ++r)
        for (int k = r + 1; k < 4; ++k)
        {
            const float t = m[r].v[k];
            m[r].v[k] = m[k].v[r];
            m[k].v[r] = t;
        }
#endif
}

// Whether two four-lane integer arrays (16-byte aligned) hold the same values.
inline bool equalInts(const int32_t* a, const int32_t* b)
{
#if ZOR_DSP_SSE2
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) == 0xFFFF;
#else
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
#endif
}
} // namespace zor::dsp
