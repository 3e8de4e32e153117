#pragma once

#include "engine/dsp/VoiceTypes.h"

#include <cstdint>
#include <memory>

namespace zor::dsp
{
// From the two decimated paths to the engine's stereo output: the two breath-shaped
// amplifiers mixed to mono, the high and low shelves, the exciter, the enhancer (mono to
// stereo), the DC blocker and the squared master level.
//
// Settings are written by the engine's parameter setters (lane a = 0 for amplifier 1,
// 1 for amplifier 2). The DC blocker coefficient lives here (`setSampleRate`); the shelf
// coefficients are computed by the "EQ Low Gain" / "EQ High Gain" setters with
// `lowShelf` / `highShelf` and written as three values each.
//
// The three delay lines are allocated by the constructor (message thread).
class OutputStage
{
public:
    static constexpr int delaySize = 65536;
    static constexpr int delayMask = delaySize - 1;

    OutputStage();

    // ---- settings (written by the setters) ----------------------------------------
    float ampLevel[2] = {};          // "AMP a Level" × 0.1, ramp 0.05 s
    float ampBreathAmount[2] = {};   // "AMP a Breath" × 0.1, ramp 0.05 s
    int32_t ampBreathSource[2] = {}; // "Amp a Breath Sub Mod" 0..4 (index into VoiceControls::breathSource)

    // Shelves: y = b0·x + b1·x₋₁ + a·y₋₁. Identity until a setter writes them.
    float highB0 = 1.0f, highB1 = 0.0f, highA = 0.0f; // "EQ High Gain", three value writes
    float lowB0 = 1.0f, lowB1 = 0.0f, lowA = 0.0f;    // "EQ Low Gain", three value writes

    float exciterFrequency = 0.0f;   // "Exciter Frequency" × 0.1, 0..1, ramp 0.05 s
    float exciterMix = 0.0f;         // "Exciter Mix" × 0.1, -1..1, ramp 0.05 s
    float enhancerDelayLeft = 0.0f;  // "Enhancer Delay L" × 0.001, seconds, ramp 0.05 s
    float enhancerDelayRight = 0.0f; // "Enhancer Delay R" × 0.001, seconds, ramp 0.05 s
    float enhancerMix = 0.0f;        // "Enhancer Mix" × 0.1, -1..1, ramp 0.05 s
    float masterLevel = 0.0f;        // "Master Level" × 0.1 (the output uses its square), ramp 0.05 s

    struct ShelfCoefficients
    {
        float b0, b1, a;
    };
    // Gain in dB (clamped to -18..18), computed in double precision.
    static ShelfCoefficients lowShelf(double gainDb, double sampleRate);  // corner 250 Hz
    static ShelfCoefficients highShelf(double gainDb, double sampleRate); // corner 5000 Hz
    // Both shelves at once, straight into the state (tests and benchmarks; the engine's
    // setters queue the coefficients for the audio thread instead).
    void setShelves(double lowGainDb, double highGainDb, double sampleRate);

    // ---- life cycle --------------------------------------------------------------------
    void setSampleRate(double rate);
    // Shelf, DC and delay-line states to 0, write positions to 0, and the smoothed
    // exciter/enhancer values and the master level to 0 (their setters ramp them back).
    void reset();

    // One base-rate sample: path1 is filter 3's output, path2 the decimated path 2.
    void process(const float* mod, float path1, float path2, const VoiceControls& controls,
                 float& left, float& right);

    // ---- render state (audio thread) ------------------------------------------------
    float amp[2] = {};               // amplifier gains of the last sample
    float mono = 0.0f;               // amplifier mix of the last sample
    float previousMono = 0.0f;
    float previousHigh = 0.0f;
    float previousLow = 0.0f;
    int32_t exciterPosition = 0;
    float exciterOutput = 0.0f;
    int32_t enhancerPosition = 0;
    float dcPreviousIn[2] = {};
    float dcPreviousOut[2] = {};

    // ---- rate tables -------------------------------------------------------------------
    double sampleRate = 44100.0;
    float dcCoefficient = 1.0f - 16.0f / 44100.0f;

private:
    std::unique_ptr<float[]> exciterA;
    std::unique_ptr<float[]> exciterB;
    std::unique_ptr<float[]> enhancerLine;
};
} // namespace zor::dsp
