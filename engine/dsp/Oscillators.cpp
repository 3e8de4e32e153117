#include "engine/dsp/Oscillators.h"

#include "engine/dsp/Vec4.h"

#include <algorithm>
#include <cmath>

namespace zor::dsp
{
namespace
{
// Stand-in for every table until the bank is bound: silence rather than a null read.
alignas(16) const float silentTable[Oscillators::tableSize] = {};

// Linear interpolation in one table per lane at positions 0 <= x < 1.
inline Vec4 readTables(const float* const* table, Vec4 x)
{
    const Vec4 scaled = x * Vec4::broadcast(static_cast<float>(Oscillators::tableSize));
    alignas(16) int32_t j[4];
    truncateToInts(scaled, j);
    alignas(16) float jf[4] = { static_cast<float>(j[0]), static_cast<float>(j[1]), static_cast<float>(j[2]),
                                static_cast<float>(j[3]) };
    const Vec4 t = scaled - Vec4::load(jf);
    constexpr int32_t mask = Oscillators::tableSize - 1;
    // A position that rounds up to the table length reads entry 0: the same point of the cycle.
    const int32_t j0 = j[0] & mask, j1 = j[1] & mask, j2 = j[2] & mask, j3 = j[3] & mask;
    const Vec4 a = Vec4::set(table[0][j0], table[1][j1], table[2][j2], table[3][j3]);
    const Vec4 b = Vec4::set(table[0][(j0 + 1) & mask], table[1][(j1 + 1) & mask], table[2][(j2 + 1) & mask],
                             table[3][(j3 + 1) & mask]);
    return a + (b - a) * t;
}

// Fractional part, always in 0 <= f < 1 (floor, so negative sums never index backwards).
inline Vec4 fraction(Vec4 x)
{
    const Vec4 f = x - floor(x);
    return select(f >= Vec4::broadcast(1.0f), Vec4::broadcast(0.0f), f);
}

inline float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

// The FM accumulator of valid programs stays within a few cycles; far beyond that the
// float sum would lose the phase, and beyond 2^31 the integer floor would fail.
constexpr float fmLimit = 64.0f;
} // namespace

Oscillators::Oscillators()
{
    for (auto& wave : tables)
        for (auto& t : wave)
            t = silentTable;
    for (int i = 0; i < 4; ++i)
        noiseA[i] = noiseSeed;
    setSampleRate(44100.0, 4);
}

Oscillators::WaveSelection Oscillators::waveSelection(int item)
{
    item = std::min(std::max(item, 0), 61);
    switch (item)
    {
    case 0: return { 1, 0.0f, 1.0f, 1.0f };
    case 1: return { 1, 0.0f, 2.0f, 0.0f };
    case 2: return { 1, 0.0f, 0.0f, 2.0f };
    default: return { item - 2, 1.0f, 0.0f, 0.0f };
    }
}

void Oscillators::computeSyncMasters(const int32_t flags[4], int32_t masters[4])
{
    int32_t running = virtualMaster;
    for (int i = 0; i < 4; ++i)
    {
        masters[i] = running;
        if (flags[i] == 0)
            running = i;
    }
}

void Oscillators::setSampleRate(double rate, int os)
{
    oversampling = std::min(std::max(os, 1), maxOversampling);
    for (int n = 0; n < numNotes; ++n)
        noteIncrement[n] = static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0) / rate);
    for (int j = 0; j < 128; ++j)
        fine[j] = static_cast<float>(std::pow(2.0, j / 1536.0));
}

void Oscillators::reset()
{
    for (int i = 0; i < 4; ++i)
    {
        phase[i] = 0.0f;
        wrapFlag[i] = 0;
        timeSinceWrap[i] = 0.0f;
        loFiCounter[i] = 0.0f;
        noiseA[i] = noiseSeed;
        heldNoise[i] = saw[i] = wave[i] = pulse[i] = value[i] = 0.0f;
    }
    masterOscPhase = 0.0f;
    masterOscWrap = 0;
    masterOscTimeSinceWrap = 0.0f;
    for (int s = 0; s < maxOversampling; ++s)
        bus1[s] = bus2[s] = 0.0f;
}

void Oscillators::process(const float* mod, float masterPitch, float inputLeft, float inputRight)
{
    const int os = oversampling;
    const float osScale = 1.0f / static_cast<float>(os);
    const float top = static_cast<float>(maxPitch);

    // Pitches and increments, once per base-rate sample.
    {
        const float p = clampf(masterPitch, 0.0f, top);
        const int n = std::min(static_cast<int>(p), maxPitch);
        const int f = std::min(static_cast<int>((p - static_cast<float>(n)) * 128.0f), 127);
        masterOscPitch = p;
        masterOscNote = n;
        masterOscIncrement = fine[f] * noteIncrement[n] * osScale;
    }
    const float masterMod = mod[dest::oscMasterPitch];
    for (int i = 0; i < 4; ++i)
    {
        float p = masterPitch + semitoneOffset[i] + tune[i] + mod[dest::oscPitch(i)] + masterMod
                  + analogAmount * analogDetune[i];
        p = clampf(p, 0.0f, top); // a NaN-free sum always lands in range
        const int n = std::min(std::max(static_cast<int>(p), 0), maxPitch);
        const int f = std::min(std::max(static_cast<int>((p - static_cast<float>(n)) * 128.0f), 0), 127);
        pitch[i] = p;
        note[i] = n;
        increment[i] = fine[f] * noteIncrement[n] * osScale;
    }

    // Everything that stays constant over the oversampled steps of this sample.
    const float* sawTable[4];
    const float* waveTable[4];
    for (int i = 0; i < 4; ++i)
    {
        sawTable[i] = tables[0][note[i]];
        waveTable[i] = tables[std::min(std::max(waveIndex[i], 0), numWaves - 1)][note[i]];
    }
    const Vec4 zero = Vec4::broadcast(0.0f);
    const Vec4 one = Vec4::broadcast(1.0f);
    const Vec4 fm = Vec4::set(clampf(mod[dest::oscFm(0)], -fmLimit, fmLimit), clampf(mod[dest::oscFm(1)], -fmLimit, fmLimit),
                              clampf(mod[dest::oscFm(2)], -fmLimit, fmLimit), clampf(mod[dest::oscFm(3)], -fmLimit, fmLimit))
                    + Vec4::broadcast(10.0f);
    const float masterWidth = mod[dest::oscMasterPwmWidth];
    // Oscillator 4 has no pulse-width destination of its own: its "PWM Phase" moves the lo-fi amount.
    const Vec4 width = max(zero, Vec4::load(pulseWidth)
                                     + Vec4::set(mod[dest::oscPwmPhase(0)], mod[dest::oscPwmPhase(1)], mod[dest::oscPwmPhase(2)], 0.0f)
                                     + Vec4::broadcast(masterWidth));
    const Mask4 widthBelowOne = width < one;
    const Vec4 loFi = clamp(Vec4::load(loFiAmount) + Vec4::set(0.0f, 0.0f, 0.0f, mod[dest::osc4PwmPhase]), zero, one);
    const Vec4 loFiStep = one / (loFi * Vec4::broadcast(39.0f) + one);
    const Vec4 noiseGain = clamp(Vec4::load(noiseLevel) + Vec4::set(0.0f, 0.0f, 0.0f, mod[dest::osc4NoiseLevel]), zero, one);
    const Vec4 sawGain = clamp(Vec4::load(sawLevel)
                                   + Vec4::set(mod[dest::oscSawLevel(0)], mod[dest::oscSawLevel(1)], mod[dest::oscSawLevel(2)],
                                               mod[dest::oscSawLevel(3)]),
                               zero, one);
    const Vec4 pulseGain = clamp(Vec4::load(pulseLevel)
                                     + Vec4::set(mod[dest::oscPwmLevel(0)], mod[dest::oscPwmLevel(1)], mod[dest::oscPwmLevel(2)], 0.0f),
                                 zero, one);
    const Vec4 waveGainLevel = clamp(Vec4::load(waveLevel)
                                         + Vec4::set(mod[dest::oscTriLevel(0)], mod[dest::oscTriLevel(1)], mod[dest::oscTriLevel(2)],
                                                     mod[dest::oscTriLevel(3)]),
                                     zero, one);
    const Vec4 tableGain = Vec4::load(waveGain);
    const Vec4 input = Vec4::load(inputRightGain) * Vec4::broadcast(inputRight) + Vec4::load(inputLeftGain) * Vec4::broadcast(inputLeft);
    const Vec4 gain1 = Vec4::load(bus1Gain) * Vec4::broadcast(0.25f);
    const Vec4 gain2 = Vec4::load(bus2Gain) * Vec4::broadcast(0.25f);
    const Vec4 inc = Vec4::load(increment);
    const Vec4 noiseScale = Vec4::broadcast(4.4237822e-10f);

    Vec4 ph = Vec4::load(phase);
    Vec4 counter = Vec4::load(loFiCounter);
    Vec4 held = Vec4::load(heldNoise);
    Vec4 sawValue = zero, waveValue = zero, pulseValue = zero, mixed = zero;
    const bool anySync = (syncFlag[0] | syncFlag[1] | syncFlag[2] | syncFlag[3]) != 0;

    for (int s = 0; s < os; ++s)
    {
        const Vec4 r = fraction(ph + fm);
        const Vec4 q = select(widthBelowOne, fraction(r + width), r);

        sawValue = readTables(sawTable, r);
        waveValue = readTables(waveTable, r) * tableGain + input;
        pulseValue = sawValue - readTables(sawTable, q);

        const Vec4 noise = xorAddNoise(noiseA, noiseB) * noiseScale;
        counter = counter + loFiStep;
        const Mask4 take = counter >= one;
        counter = select(take, counter - one, counter);
        held = select(take, noise, held);

        mixed = held * noiseGain + sawValue * sawGain + pulseValue * pulseGain + waveValue * waveGainLevel;
        bus1[s] = (mixed * gain1).sum();
        bus2[s] = (mixed * gain2).sum();

        // Phases: the virtual master first, then the oscillators.
        masterOscPhase += masterOscIncrement;
        masterOscWrap = 0;
        if (masterOscPhase >= 1.0f)
        {
            masterOscPhase -= 1.0f;
            masterOscWrap = -1;
            if (masterOscPhase >= 1.0f) // more than a cycle per step at the highest pitches
                masterOscPhase -= std::floor(masterOscPhase);
        }
        masterOscTimeSinceWrap = masterOscPhase / masterOscIncrement;

        ph = ph + inc;
        const Mask4 wrapped = ph >= one;
        ph = select(wrapped, ph - one, ph);
        if (any(ph >= one))
            ph = ph - floor(ph);
        wrapped.storeInts(wrapFlag);
        ph.store(phase);
        (ph / inc).store(timeSinceWrap);

        if (anySync)
        {
            for (int i = 0; i < 4; ++i)
            {
                const int m = syncMaster[i];
                if (syncFlag[i] == 0 || m == i)
                    continue;
                const bool masterWrapped = m >= 0 && m < 4 ? wrapFlag[m] != 0 : masterOscWrap != 0;
                if (!masterWrapped)
                    continue;
                const float since = m >= 0 && m < 4 ? timeSinceWrap[m] : masterOscTimeSinceWrap;
                phase[i] = std::min(since * increment[i], 0.99999994f);
                wrapFlag[i] = -1;
                timeSinceWrap[i] = since;
            }
            ph = Vec4::load(phase);
        }
    }

    counter.store(loFiCounter);
    held.store(heldNoise);
    sawValue.store(saw);
    waveValue.store(wave);
    pulseValue.store(pulse);
    mixed.store(value);
}
} // namespace zor::dsp
