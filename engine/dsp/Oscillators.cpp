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
inline Vec4 readTablesScalar(const float* const* table, Vec4 x)
{
    alignas(16) float xs[4], out[4];
    x.store(xs);
    constexpr int32_t mask = Oscillators::tableSize - 1;
    for (int l = 0; l < 4; ++l)
    {
        const float scaled = xs[l] * static_cast<float>(Oscillators::tableSize);
        const int32_t j = static_cast<int32_t>(scaled);
        const float t = scaled - static_cast<float>(j);
        // A position that rounds up to the table length reads entry 0: the same point of the cycle.
        const float a = table[l][j & mask];
        const float b = table[l][(j + 1) & mask];
        out[l] = a + (b - a) * t;
    }
    return Vec4::load(out);
}

// Read positions in the tables: entry index and fraction per lane, and whether any lane
// sits on a table's last entry (whose neighbour wraps to entry 0).
struct TablePositions
{
    alignas(16) int32_t index[4];
    Vec4 fraction;
    bool edge;
};

#if ZOR_DSP_SSE2
inline void tablePositions(Vec4 x, TablePositions& p)
{
    const __m128 scaled = _mm_mul_ps(x.v, _mm_set1_ps(static_cast<float>(Oscillators::tableSize)));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    p.fraction = Vec4(_mm_sub_ps(scaled, _mm_cvtepi32_ps(whole)));
    const __m128i last = _mm_set1_epi32(Oscillators::tableSize - 1);
    const __m128i j = _mm_and_si128(whole, last);
    _mm_store_si128(reinterpret_cast<__m128i*>(p.index), j);
    p.edge = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(j, last))) != 0;
}

// Linear interpolation with each lane's two neighbours fetched by one 64-bit load; a
// position on a last entry takes the scalar path.
inline Vec4 readTables(const float* const* table, const TablePositions& p, Vec4 x)
{
    if (p.edge)
        return readTablesScalar(table, x);
    // Lanes 0 and 1 into one register and lanes 2 and 3 into another (a0 b0 a1 b1, a2 b2 a3 b3).
    const __m128 p01 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table[0] + p.index[0]))),
                                    reinterpret_cast<const __m64*>(table[1] + p.index[1]));
    const __m128 p23 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table[2] + p.index[2]))),
                                    reinterpret_cast<const __m64*>(table[3] + p.index[3]));
    const __m128 a = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 b = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
    return Vec4(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), p.fraction.v)));
}
#else
inline void tablePositions(Vec4, TablePositions& p) { p.edge = true; }
inline Vec4 readTables(const float* const* table, const TablePositions&, Vec4 x) { return readTablesScalar(table, x); }
#endif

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

void Oscillators::chooseSync()
{
    sync.count = 0;
    sync.masterBits = 0;
    for (int i = 0; i < 4; ++i)
    {
        chosenSyncFlag[i] = syncFlag[i];
        chosenSyncMaster[i] = syncMaster[i];
        if (syncFlag[i] == 0)
            continue;
        const int m = syncMaster[i];
        const int master = (m >= 0 && m < 4 && m != i) ? m : virtualMaster;
        sync.lanes[sync.count] = i;
        sync.masters[sync.count] = master;
        sync.masterBits |= 1 << master;
        ++sync.count;
    }
    syncChosen = true;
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

ZOR_DSP_MULTIVERSION void Oscillators::process(const float* mod, float masterPitch, float inputLeft, float inputRight)
{
    const int os = oversampling;
    // 1 / os for the factors 1..4, without a division on the way to the increments.
    static constexpr float inverseFactor[maxOversampling + 1] = { 1.0f, 1.0f, 1.0f / 2.0f, 1.0f / 3.0f, 1.0f / 4.0f };
    const float osScale = inverseFactor[os];
    const float top = static_cast<float>(maxPitch);

    // Pitches and increments, once per base-rate sample.
    {
        // A pitch that is not a number plays the lowest note, as in the oscillators' lanes.
        const float p = masterPitch == masterPitch ? clampf(masterPitch, 0.0f, top) : 0.0f;
        const int n = std::min(static_cast<int>(p), maxPitch);
        const int f = std::min(static_cast<int>((p - static_cast<float>(n)) * 128.0f), 127);
        masterOscPitch = p;
        masterOscNote = n;
        masterOscIncrement = fine[f] * noteIncrement[n] * osScale;
    }
    {
        const Vec4 detune = Vec4::set(analogDetune[0], analogDetune[1], analogDetune[2], analogDetune[3]);
        Vec4 p = Vec4::broadcast(masterPitch) + Vec4::load(semitoneOffset) + Vec4::load(tune)
                 + Vec4::set(mod[dest::oscPitch(0)], mod[dest::oscPitch(1)], mod[dest::oscPitch(2)], mod[dest::oscPitch(3)])
                 + Vec4::broadcast(mod[dest::oscMasterPitch]) + Vec4::broadcast(analogAmount) * detune;
        p = clamp(p, Vec4::broadcast(0.0f), Vec4::broadcast(top));
        p.store(pitch);
        truncateToInts(p, note);
        alignas(16) int32_t fineIndex[4];
        truncateToInts((p - truncate(p)) * Vec4::broadcast(128.0f), fineIndex);
#if !ZOR_DSP_SSE2
        // The vector clamp above sends a NaN sum to 0; the portable one passes it on, and
        // these limits guard the table reads.
        for (int i = 0; i < 4; ++i)
        {
            note[i] = std::min(std::max(note[i], 0), maxPitch);
            fineIndex[i] = std::min(std::max(fineIndex[i], 0), 127);
        }
#endif
        (Vec4::set(fine[fineIndex[0]] * noteIncrement[note[0]], fine[fineIndex[1]] * noteIncrement[note[1]],
                   fine[fineIndex[2]] * noteIncrement[note[2]], fine[fineIndex[3]] * noteIncrement[note[3]])
         * Vec4::broadcast(osScale))
            .store(increment);
    }

    // Everything that stays constant over the oversampled steps of this sample. The tables
    // change only with a note or a waveform.
    if (!tablesChosen || !equalInts(note, chosenNote) || !equalInts(waveIndex, chosenWave))
    {
        for (int i = 0; i < 4; ++i)
        {
            sawTable[i] = tables[0][note[i]];
            waveTable[i] = tables[std::min(std::max(waveIndex[i], 0), numWaves - 1)][note[i]];
            chosenNote[i] = note[i];
            chosenWave[i] = waveIndex[i];
        }
        tablesChosen = true;
    }
    const Vec4 zero = Vec4::broadcast(0.0f);
    const Vec4 one = Vec4::broadcast(1.0f);

    // The read position is frac(phase + 10 + FM): with the FM's own fractional part taken
    // once here (floor, so any FM depth wraps forwards), each step only wraps a sum below 2.
    const Vec4 fmSum = clamp(Vec4::set(mod[dest::oscFm(0)], mod[dest::oscFm(1)], mod[dest::oscFm(2)], mod[dest::oscFm(3)]),
                             Vec4::broadcast(-fmLimit), Vec4::broadcast(fmLimit))
                       + Vec4::broadcast(10.0f);
    const Vec4 fmWrapped = fmSum - floor(fmSum);
    const Vec4 fm = select(fmWrapped >= one, zero, fmWrapped);
    // Oscillator 4 has no pulse-width destination of its own: its "PWM Phase" moves the lo-fi amount.
    Vec4 width = max(zero, Vec4::load(pulseWidth)
                               + Vec4::set(mod[dest::oscPwmPhase(0)], mod[dest::oscPwmPhase(1)], mod[dest::oscPwmPhase(2)], 0.0f)
                               + Vec4::broadcast(mod[dest::oscMasterPwmWidth]));
    // A width of 1 or more reads the second saw where the first: silence, like width 0.
    width = select(width < one, width, zero);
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
    const Vec4 tableGain = Vec4::load(waveGain) * waveGainLevel;
    const Vec4 input = (Vec4::load(inputRightGain) * Vec4::broadcast(inputRight)
                        + Vec4::load(inputLeftGain) * Vec4::broadcast(inputLeft))
                       * waveGainLevel;
    const Vec4 gain1 = Vec4::load(bus1Gain) * Vec4::broadcast(0.25f);
    const Vec4 gain2 = Vec4::load(bus2Gain) * Vec4::broadcast(0.25f);
    const Vec4 inc = Vec4::load(increment);
    const Vec4 inverseInc = one / inc;
    const float masterInverseInc = 1.0f / masterOscIncrement;
    const Vec4 noiseScale = Vec4::broadcast(4.4237822e-10f);

    if (!syncChosen || !equalInts(syncFlag, chosenSyncFlag) || !equalInts(syncMaster, chosenSyncMaster))
        chooseSync();
    const int numSynced = sync.count;
    const int* const syncedLanes = sync.lanes;
    const int* const syncedMaster = sync.masters;
    const int masterBits = sync.masterBits;

    Vec4 ph = Vec4::load(phase);
    Vec4 counter = Vec4::load(loFiCounter);
    Vec4 held = Vec4::load(heldNoise);
    Vec4 sawValue = zero, waveRead = zero, pulseValue = zero, mixed = zero;
    Mask4 lastWrapped = Mask4::fromInts(wrapFlag);
    // Whether the last step restarted an oscillator: then its wrap flags and times since the
    // wrap are the ones the restarts wrote, else they follow from the last step's phases.
    bool restartedLast = false;
    Noise4 noiseGen(noiseA, noiseB);
    // Each step's four oscillator contributions to the buses; summed after the loop.
    Vec4 toBus1[maxOversampling] = { zero, zero, zero, zero };
    Vec4 toBus2[maxOversampling] = { zero, zero, zero, zero };
    TablePositions at, pulseAt;
    // The virtual master's state stays in registers over the steps.
    float masterPhase = masterOscPhase;
    int32_t masterWrap = masterOscWrap;
    const float masterIncrement = masterOscIncrement;

    // The read positions of every step first: the phases do not depend on the table reads,
    // so all the steps' reads can then be in flight together.
    Vec4 readAt[maxOversampling], pulseReadAt[maxOversampling];
    for (int s = 0; s < os; ++s)
    {
        readAt[s] = wrapBelowOne(ph + fm);
        pulseReadAt[s] = wrapBelowOne(readAt[s] + width);

        // Phases: the virtual master first, then the oscillators.
        masterPhase += masterIncrement;
        masterWrap = 0;
        if (masterPhase >= 1.0f)
        {
            masterPhase -= 1.0f;
            masterWrap = -1;
            if (masterPhase >= 1.0f) // more than a cycle per step at the highest pitches
                masterPhase -= std::floor(masterPhase);
        }

        ph = ph + inc;
        const Mask4 wrapped = ph >= one;
        ph = select(wrapped, ph - one, ph);
        if (any(ph >= one))
            ph = ph - floor(ph);
        lastWrapped = wrapped;
        restartedLast = false;

        // A synced oscillator restarts at the sub-sample instant its master wrapped.
        const int wrapBits = bits(wrapped) | (masterWrap != 0 ? 1 << virtualMaster : 0);
        if ((wrapBits & masterBits) == 0)
            continue;
        const float masterSinceWrap = masterPhase * masterInverseInc;
        wrapped.storeInts(wrapFlag);
        (ph * inverseInc).store(timeSinceWrap);
        ph.store(phase);
        // Masters never sync themselves, so the order of the restarts does not matter.
        for (int k = 0; k < numSynced; ++k)
        {
            const int m = syncedMaster[k];
            if ((wrapBits >> m & 1) == 0)
                continue;
            const int i = syncedLanes[k];
            const float masterSince = m == virtualMaster ? masterSinceWrap : timeSinceWrap[m];
            phase[i] = std::min(masterSince * increment[i], 0.99999994f);
            wrapFlag[i] = -1;
            timeSinceWrap[i] = masterSince;
        }
        ph = Vec4::load(phase);
        lastWrapped = Mask4::fromInts(wrapFlag);
        restartedLast = true;
    }

    for (int s = 0; s < os; ++s)
    {
        const Vec4 r = readAt[s];
        const Vec4 q = pulseReadAt[s];
        tablePositions(r, at);
        tablePositions(q, pulseAt);
        sawValue = readTables(sawTable, at, r);
        waveRead = readTables(waveTable, at, r);
        pulseValue = sawValue - readTables(sawTable, pulseAt, q);

        const Vec4 noise = noiseGen.next() * noiseScale;
        counter = counter + loFiStep;
        const Mask4 take = counter >= one;
        counter = select(take, counter - one, counter);
        held = select(take, noise, held);

        mixed = (held * noiseGain + sawValue * sawGain) + (pulseValue * pulseGain + (waveRead * tableGain + input));
        toBus1[s] = mixed * gain1;
        toBus2[s] = mixed * gain2;
    }
    masterOscPhase = masterPhase;
    masterOscWrap = masterWrap;
    masterOscTimeSinceWrap = masterPhase * masterInverseInc;
    if (!restartedLast)
        (ph * inverseInc).store(timeSinceWrap);
    lastWrapped.storeInts(wrapFlag);
    noiseGen.store(noiseA, noiseB);
    laneSums(toBus1[0], toBus1[1], toBus1[2], toBus1[3]).store(bus1);
    laneSums(toBus2[0], toBus2[1], toBus2[2], toBus2[3]).store(bus2);
    ph.store(phase);

    counter.store(loFiCounter);
    held.store(heldNoise);
    sawValue.store(saw);
    (waveRead * Vec4::load(waveGain) + Vec4::load(inputRightGain) * Vec4::broadcast(inputRight)
     + Vec4::load(inputLeftGain) * Vec4::broadcast(inputLeft))
        .store(wave);
    pulseValue.store(pulse);
    mixed.store(value);
}
} // namespace zor::dsp
