/*
 * Computes an unscaled inverse Fourier transform in place. The constructor tabulates the
 * bit-reversed positions and the factors; inverse reorders its input and passes it to
 * inverseFromBitReversed, which a caller may use directly after placing bin m at bitReversed(m).
 * The passes there join finished sub-transforms into ever longer ones up to the full size, using
 * plain scalars for the first two spans and vectors of four for the rest. The order must be at
 * least 2, because the first pass handles four entries at a time.
 */
#include "engine/wavetable/ComplexFft.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    // Four floats; may be loaded from and stored to any float-aligned address.
    typedef float Vec __attribute__ ((vector_size (16), aligned (4)));
    constexpr int lanes = 4;
}

ComplexFft::ComplexFft (int order) : size (1 << order)
{
    reversal.resize ((size_t) size);
    for (int i = 0; i < size; ++i)
    {
        // Mirrors the low `order` bits of i: with order 3, 1 (001) becomes 4 (100) and 6 (110)
        // becomes 3 (011).
        int j = 0;
        for (int b = 0; b < order; ++b)
            if (i & (1 << b))
                j |= 1 << (order - 1 - b);
        reversal[(size_t) i] = j;
    }

    // The factors are computed in double precision and rounded once.
    twiddleRe.assign ((size_t) size, 0.0f);
    twiddleIm.assign ((size_t) size, 0.0f);
    for (int half = 1; half < size; half <<= 1)
        for (int j = 0; j < half; ++j)
        {
            // The positive angle makes this the inverse direction. Spans are packed one after
            // another: span 1 uses entry 0, span 2 uses 1 and 2, span 4 uses 3 to 6, so size 8
            // leaves its last entry at zero.
            const double angle = M_PI * j / half;
            twiddleRe[(size_t) (half - 1 + j)] = (float) std::cos (angle);
            twiddleIm[(size_t) (half - 1 + j)] = (float) std::sin (angle);
        }
}

void ComplexFft::inverse (float* re, float* im) const noexcept
{
    for (int i = 0; i < size; ++i)
    {
        const int j = reversal[(size_t) i];
        // Reversal is its own inverse, so each pair comes up twice; swapping at both visits would
        // undo it.
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }
    inverseFromBitReversed (re, im);
}

void ComplexFft::inverseFromBitReversed (float* re, float* im) const noexcept
{
    // Spans 1 and 2 together; their factors are 1 and i.
    for (int start = 0; start < size; start += 4)
    {
        float* r = re + start;
        float* m = im + start;
        const float r0 = r[0] + r[1], i0 = m[0] + m[1];
        const float r1 = r[0] - r[1], i1 = m[0] - m[1];
        const float r2 = r[2] + r[3], i2 = m[2] + m[3];
        const float r3 = r[2] - r[3], i3 = m[2] - m[3];
        r[0] = r0 + r2;  m[0] = i0 + i2;
        r[2] = r0 - r2;  m[2] = i0 - i2;
        // Multiplying (r3, i3) by i gives (-i3, r3), hence the crossed terms.
        r[1] = r1 - i3;  m[1] = i1 + r3;
        r[3] = r1 + i3;  m[3] = i1 - r3;
    }

    // Then two spans per pass (h and 2h), so the data goes through the cache half as often.
    int half = 4;
    // Starts at 4 so that a whole vector fits in each run. Size 1024 finishes here with spans up
    // to 512; size 2048 stops at half = 1024 and leaves one span for the last loop.
    for (; 4 * half <= size; half *= 4)
    {
        const float* w1r = twiddleRe.data() + half - 1;
        const float* w1i = twiddleIm.data() + half - 1;
        const float* w2r = twiddleRe.data() + 2 * half - 1;
        const float* w2i = twiddleIm.data() + 2 * half - 1;
        for (int start = 0; start < size; start += 4 * half)
        {
            float* r0 = re + start;       float* i0 = im + start;
            float* r1 = r0 + half;        float* i1 = i0 + half;
            float* r2 = r1 + half;        float* i2 = i1 + half;
            float* r3 = r2 + half;        float* i3 = i2 + half;
            for (int j = 0; j < half; j += lanes)
            {
                // All four quarters are loaded before any store, because the results go back to
                // the same places.
                const Vec c1r = *(const Vec*) (w1r + j), c1i = *(const Vec*) (w1i + j);
                const Vec c2r = *(const Vec*) (w2r + j), c2i = *(const Vec*) (w2i + j);
                const Vec ar = *(const Vec*) (r0 + j), ai = *(const Vec*) (i0 + j);
                const Vec br = *(const Vec*) (r1 + j), bi = *(const Vec*) (i1 + j);
                const Vec cr = *(const Vec*) (r2 + j), ci = *(const Vec*) (i2 + j);
                const Vec dr = *(const Vec*) (r3 + j), di = *(const Vec*) (i3 + j);

                // span h: (a, b) and (c, d) with factor c1
                const Vec tbr = br * c1r - bi * c1i, tbi = br * c1i + bi * c1r;
                const Vec tdr = dr * c1r - di * c1i, tdi = dr * c1i + di * c1r;
                const Vec a1r = ar + tbr, a1i = ai + tbi, b1r = ar - tbr, b1i = ai - tbi;
                const Vec c1xr = cr + tdr, c1xi = ci + tdi, d1r = cr - tdr, d1i = ci - tdi;

                // span 2h: (a, c) with factor c2, (b, d) with factor i * c2
                const Vec tcr = c1xr * c2r - c1xi * c2i, tci = c1xr * c2i + c1xi * c2r;
                // The factor for (b, d) lies `half` entries further along the 2h table, a quarter
                // turn ahead of c2, so i * c2 replaces a second table read.
                const Vec ur = d1r * c2r - d1i * c2i, ui = d1r * c2i + d1i * c2r;
                *(Vec*) (r0 + j) = a1r + tcr;  *(Vec*) (i0 + j) = a1i + tci;
                *(Vec*) (r2 + j) = a1r - tcr;  *(Vec*) (i2 + j) = a1i - tci;
                // i * u = (-ui, ur)
                *(Vec*) (r1 + j) = b1r - ui;   *(Vec*) (i1 + j) = b1i + ur;
                *(Vec*) (r3 + j) = b1r + ui;   *(Vec*) (i3 + j) = b1i - ur;
            }
        }
    }

    // Runs at most once, when the order is odd and the paired passes leave a single span over.
    for (; half < size; half <<= 1)
    {
        const float* wr = twiddleRe.data() + half - 1;
        const float* wi = twiddleIm.data() + half - 1;
        for (int start = 0; start < size; start += 2 * half)
        {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + half;
            float* bi = ai + half;
            for (int j = 0; j < half; j += lanes)
            {
                const Vec xr = *(const Vec*) (br + j), xi = *(const Vec*) (bi + j);
                const Vec cr = *(const Vec*) (wr + j), ci = *(const Vec*) (wi + j);
                const Vec yr = *(const Vec*) (ar + j), yi = *(const Vec*) (ai + j);
                const Vec tr = xr * cr - xi * ci;
                const Vec ti = xr * ci + xi * cr;
                *(Vec*) (ar + j) = yr + tr;
                *(Vec*) (ai + j) = yi + ti;
                *(Vec*) (br + j) = yr - tr;
                *(Vec*) (bi + j) = yi - ti;
            }
        }
    }
}
