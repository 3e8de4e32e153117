#pragma once

#include <vector>

#include "engine/wavetable/WaveTableBank.h"

// One bank generated at 44.1 kHz, built once per test process and shared by every test
// that only reads it.
struct GeneratedBank
{
    int counts[WaveTableBank::numNotes] {};
    int distinctCount = 0;
    int tableCount = 0;
    std::vector<float> buffer;
    std::vector<const float*> tables;

    const float* table (int wave, int note) const { return tables[(size_t) (wave * WaveTableBank::numNotes + note)]; }
};

const GeneratedBank& sharedBank();

// The table walk exactly as described for the bank: harmonic after harmonic in single
// precision. Slow; used to check the fast generator. Fills `out` with the D tables of
// `wave` (0 saw, 1 triangle, 3.. additive) in rising count order.
std::vector<float> referenceTables (int wave, const int* counts);
