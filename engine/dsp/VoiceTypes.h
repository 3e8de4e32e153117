#pragma once

#include <cstdint>

// Shared vocabulary of the voice's signal blocks: destination numbers of the modulation
// accumulators, the control values a sample needs from the engine, and the sizes of the
// per-sample buffers.
namespace zor::dsp
{
// Number of modulation destination accumulators handed to every per-sample call
// (`const float* mod`, indexed by destination number).
constexpr int numModDestinations = 45;

// Destination numbers (index into the `mod` accumulator array).
namespace dest
{
    constexpr int none = 0;
    constexpr int oscMasterPitch = 1;    // semitones, all four oscillators
    constexpr int oscMasterPwmWidth = 2; // pulse width, all four oscillators

    // Oscillator n = 0..3 (lane): six destinations from 3 + 6n.
    constexpr int oscPitch(int n) { return 3 + 6 * n; }     // semitones
    constexpr int oscFm(int n) { return 4 + 6 * n; }        // phase offset, cycles
    constexpr int oscSawLevel(int n) { return 5 + 6 * n; }
    constexpr int oscTriLevel(int n) { return 6 + 6 * n; }  // second-waveform level
    constexpr int oscPwmLevel(int n) { return 7 + 6 * n; }  // n = 0..2 only
    constexpr int oscPwmPhase(int n) { return 8 + 6 * n; }  // pulse width, n = 0..2
    constexpr int osc4NoiseLevel = 25;
    constexpr int osc4PwmPhase = 26; // moves oscillator 4's lo-fi amount

    constexpr int filter1Frequency = 27; // semitones
    constexpr int filter1Resonance = 28;
    constexpr int filter2Frequency = 29;
    constexpr int filter2Resonance = 30;
    constexpr int filter3Frequency = 31;
    constexpr int filter3Resonance = 32;
    constexpr int filter3Mix = 33;
    constexpr int ampMasterLevel = 34;
    constexpr int amp1Level = 35;
    constexpr int amp2Level = 36;
    constexpr int egRate(int e) { return 37 + e; } // e = 0..3, read by the engine core
    constexpr int exciterFrequency = 41;
    constexpr int exciterMix = 42;
    constexpr int enhancerDelay = 43; // seconds, both sides
    constexpr int enhancerMix = 44;
} // namespace dest

// Largest oversampling factor: the per-sample bus and routing buffers have this many slots.
constexpr int maxOversampling = 4;

// Breath multiplier sources ("Breath Sub Mod" lists): 0 the smoothed gate,
// 1..4 the output of envelope 1..4.
constexpr int numBreathSources = 5;

// Control values of the current base-rate sample that the filters and amplifiers read,
// filled by the engine core before it calls the signal blocks.
struct VoiceControls
{
    float masterPitch = 60.0f;    // semitones, MIDI note scale (key tracking)
    float smoothedBreath = 0.0f;  // 0..1
    // Value of each breath multiplier source: [0] the smoothed gate, [1..4] envelope outputs.
    float breathSource[numBreathSources] = {};
};

// Oversampling factor for a base sample rate: 4 below 50 kHz, 2 below 100 kHz, else 1.
constexpr int oversamplingForRate(double rate)
{
    return rate < 50000.0 ? 4 : (rate < 100000.0 ? 2 : 1);
}

// Highest corner a fixed-frequency filter design is given at a base rate: the share of the
// rate that the decimation low-pass's 20 kHz corner has at 44.1 kHz (0.907 of Nyquist).
// No design passes it at 44.1 kHz or above (where the limit is computed exactly), so
// there every corner keeps its exact frequency and the sound its exact samples; at lower
// rates a corner near or above Nyquist would put a design's poles on or outside the unit
// circle (a runaway burst, then non-finite output), so it is held at this share instead.
constexpr double limitedCorner(double hz, double rate)
{
    const double limit = 20000.0 * rate / 44100.0;
    return hz < limit ? hz : limit;
}
} // namespace zor::dsp
