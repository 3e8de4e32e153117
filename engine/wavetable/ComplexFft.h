#pragma once

#include <cstddef>
#include <vector>

// A complex radix-2 transform on split real/imaginary arrays in single precision, used
// to sum all harmonics of a table at once. The wave tables need only the inverse
// direction, and the caller can write its spectrum straight into bit-reversed order.
class ComplexFft
{
public:
    explicit ComplexFft (int order);

    int getSize() const noexcept { return size; }

    // Where bin `m` goes for inverseFromBitReversed.
    int bitReversed (int m) const noexcept { return reversal[(std::size_t) m]; }

    // In place: x[p] = sum over m of X[m] * e^(+2 pi i m p / size), not scaled.
    // Arrays of getSize() floats.
    void inverse (float* re, float* im) const noexcept;

    // The same, for a spectrum already stored in bit-reversed order.
    void inverseFromBitReversed (float* re, float* im) const noexcept;

private:
    int size;
    std::vector<int> reversal;
    std::vector<float> twiddleRe; // stage of span h uses entries h-1 .. 2h-2
    std::vector<float> twiddleIm;
};
