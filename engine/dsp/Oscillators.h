#pragma once

#include "engine/dsp/VoiceTypes.h"

#include <cstdint>

namespace zor::dsp
{
// The four wave-table oscillators of the voice and their two output buses, computed as
// one four-lane vector per oversampled step (lane n = oscillator n + 1), plus the virtual
// master oscillator that follows the played pitch and serves as hard-sync master.
//
// The public settings are written by the engine's parameter setters through the data and
// event rings (value writes and ramps target these fields directly; each field's comment
// names its parameter, unit and how it is applied). Everything under "render state" is
// owned by the audio thread; the output values are the oscillators' modulation sources.
//
// The note-increment and fine-tuning tables live here (`setSampleRate`); the engine core
// does not keep copies of them.
class Oscillators
{
public:
    static constexpr int numOscillators = 4;
    static constexpr int numWaves = 60;   // 0 saw, 1 triangle, 2 sine, 3..59 additive
    static constexpr int numNotes = 192;
    static constexpr int tableSize = 8192;
    static constexpr int maxPitch = 172;  // pitches are held in 0..172
    static constexpr int virtualMaster = 4; // `syncMaster` value naming the virtual master

    Oscillators();

    // ---- settings (written by the setters) ----------------------------------------
    alignas(16) float semitoneOffset[4] = {}; // "OSC n Semi", semitones (integer), ramp 0.05 s
    alignas(16) float tune[4] = {};           // "OSC n Tune", cents × 0.01 = semitones, ramp 0.05 s
    alignas(16) float sawLevel[4] = { 1.0f, 1.0f, 1.0f, 1.0f }; // "OSC n SAW Level" × 0.1, ramp 0.05 s
    alignas(16) float waveLevel[4] = {};      // "OSC n TRI Level" × 0.1 (second waveform), ramp 0.05 s
    alignas(16) float pulseLevel[4] = {};     // "OSC n PWM Level" × 0.1, n = 1..3 (lane 3 stays 0)
    alignas(16) float pulseWidth[4] = {};     // "OSC n PWM Width" × 0.1, n = 1..3, ramp 0.05 s
    alignas(16) float noiseLevel[4] = {};     // lane 3 only: "OSC 4 Noise Level" × 0.1, ramp 0.05 s
    alignas(16) float loFiAmount[4] = {};     // lane 3 only: "OSC 4 Noise Lo-Fi" × 0.1, ramp 0.05 s
    alignas(16) float bus1Gain[4] = {};       // "OSC n Output 1" switch 0/1, ramp 0.02 s
    alignas(16) float bus2Gain[4] = {};       // "OSC n Output 2" switch 0/1, ramp 0.02 s
    alignas(16) int32_t syncFlag[4] = {};     // "OSC n Sync" switch 0/1, value write
    // Sync master of each oscillator: 0..3 another oscillator (always a lower one), or
    // `virtualMaster`. Written (all four) after every Sync change; see `computeSyncMasters`.
    alignas(16) int32_t syncMaster[4] = { virtualMaster, virtualMaster, virtualMaster, virtualMaster };
    // "OSC n Waveform 2", four value writes; see `waveSelection`.
    alignas(16) int32_t waveIndex[4] = { 1, 1, 1, 1 }; // wave table 1..59
    alignas(16) float waveGain[4] = {};       // 1 for a table wave, 0 for the audio input
    alignas(16) float inputLeftGain[4] = {};  // audio input as the second waveform
    alignas(16) float inputRightGain[4] = {};
    float analogAmount = 0.0f;                // "Analog": (x / 10)³, value write

    // What "OSC n Waveform 2" (list item 0..61) writes into waveIndex/waveGain/input gains.
    struct WaveSelection
    {
        int32_t waveIndex;
        float waveGain;
        float inputLeftGain;
        float inputRightGain;
    };
    static WaveSelection waveSelection(int item);

    // The sync masters for a set of Sync flags: each oscillator follows the nearest
    // lower-numbered oscillator whose Sync is off, else the virtual master.
    static void computeSyncMasters(const int32_t flags[4], int32_t masters[4]);

    // ---- wave tables -----------------------------------------------------------------
    // The oscillators read tables through a pointer index, filled once the process-wide
    // bank is ready (11,520 look-ups, no allocation). Until then they output silence.
    // `Bank` needs `const float* getTable(int wave, int note) const`.
    template <class Bank>
    void bindWaveTables(const Bank& bank)
    {
        for (int w = 0; w < numWaves; ++w)
            for (int n = 0; n < numNotes; ++n)
                tables[w][n] = bank.getTable(w, n);
        tablesBound = true;
        tablesChosen = false;
    }
    // The same from a wave-major pointer array ([wave × numNotes + note]), e.g. the bank's.
    void bindTablePointers(const float* const* pointers)
    {
        for (int w = 0; w < numWaves; ++w)
            for (int n = 0; n < numNotes; ++n)
                tables[w][n] = pointers[w * numNotes + n];
        tablesBound = true;
        tablesChosen = false;
    }
    void setTable(int wave, int note, const float* table)
    {
        tables[wave][note] = table;
        tablesChosen = false;
    }
    void markTablesBound(bool bound) { tablesBound = bound; }
    bool hasTables() const { return tablesBound; }

    // ---- life cycle --------------------------------------------------------------------
    // Rate tables for a base rate and its oversampling factor (1, 2 or 4).
    void setSampleRate(double rate, int oversampling);
    // Phases, lo-fi counters and output values to 0; the first noise word to its seed
    // (the second keeps its value). Settings are untouched.
    void reset();

    // One base-rate sample: pitches and increments, then `oversampling` steps that fill
    // bus1[0..os-1] and bus2[0..os-1]. `mod` holds the 45 destination accumulators;
    // the input samples feed the "Ext.In" waveforms.
    void process(const float* mod, float masterPitch, float inputLeft, float inputRight);

    // ---- render state (audio thread) ------------------------------------------------
    alignas(16) float pitch[4] = {};          // semitones, 0..172
    alignas(16) int32_t note[4] = {};
    alignas(16) float increment[4] = {};      // cycles per oversampled step
    alignas(16) float phase[4] = {};          // 0 <= phase < 1
    alignas(16) int32_t wrapFlag[4] = {};     // all bits set in the step whose phase wrapped
    alignas(16) float timeSinceWrap[4] = {};  // phase / increment, oversampled steps
    alignas(16) uint32_t noiseA[4] = {};
    alignas(16) uint32_t noiseB[4] = {};
    alignas(16) float loFiCounter[4] = {};
    // Modulation sources (values of the last oversampled step).
    alignas(16) float heldNoise[4] = {};
    alignas(16) float saw[4] = {};
    alignas(16) float wave[4] = {};           // second waveform
    alignas(16) float pulse[4] = {};
    alignas(16) float value[4] = {};          // the oscillator's mixed output

    // Virtual master oscillator.
    float masterOscPitch = 0.0f;
    int32_t masterOscNote = 0;
    float masterOscIncrement = 0.0f;
    float masterOscPhase = 0.0f;
    int32_t masterOscWrap = 0;
    float masterOscTimeSinceWrap = 0.0f;

    // Output buses of the current base-rate sample, one value per oversampled step.
    alignas(16) float bus1[maxOversampling] = {};
    alignas(16) float bus2[maxOversampling] = {};

    // ---- rate tables -------------------------------------------------------------------
    int oversampling = 4;
    float noteIncrement[numNotes] = {}; // cycles per base-rate sample
    float fine[128] = {};               // 2^(j / 1536)

    static constexpr uint32_t noiseSeed = 0xEFCDAB89u;
    static constexpr float analogDetune[4] = { 0.01f, -0.5f, 0.9f, -0.8f };

private:
    // The synced oscillators in lane order, their masters (bit 4 of the wrap bits is the
    // virtual master) and all their masters' bits, for the Sync settings in `chosenSync*`.
    struct SyncPlan
    {
        int count = 0;
        int lanes[4] = {};
        int masters[4] = {};
        int masterBits = 0;
    };
    void chooseSync();

    const float* tables[numWaves][numNotes] = {};
    bool tablesBound = false;

    // Set-up kept between samples while its inputs stay the same.
    alignas(16) int32_t chosenNote[4] = {};
    alignas(16) int32_t chosenWave[4] = {};
    const float* sawTable[4] = {};
    const float* waveTable[4] = {};
    bool tablesChosen = false; // cleared whenever a table pointer changes
    alignas(16) int32_t chosenSyncFlag[4] = {};
    alignas(16) int32_t chosenSyncMaster[4] = {};
    SyncPlan sync;
    bool syncChosen = false;
};
} // namespace zor::dsp
