#pragma once

#include "engine/dsp/VoiceTypes.h"

#include <cstdint>

namespace zor::dsp
{
// Filter 3: a chain of 24 first-order all-pass stages on path 1 with feedback from the
// selected stage and a wet/dry mix. All stages run every sample; the stage count only
// picks the tap that is mixed and fed back.
//
// Settings are written by the engine's parameter setters.
class Filter3
{
public:
    static constexpr int maxStages = 24;

    // ---- settings (written by the setters) ----------------------------------------
    float enable = 0.0f;    // "Filter 3 Enabled" switch 0/1, ramp 0.02 s
    int32_t stages = 4;     // "Filter 3 Stage" 2..24, value write
    float frequency = 0.0f; // "Filter 3 Frequency" × 0.1, 0..1, ramp 0.05 s
    float feedback = 0.0f;  // "Filter 3 Resonance" × 0.1, -1..1, ramp 0.05 s
    float mix = 0.0f;       // "Filter 3 Mix" × 0.1, -1..1, ramp 0.05 s

    // All-pass states to 0. Settings are untouched.
    void reset();

    // One base-rate sample of path 1; returns (and stores in `output`) the filtered value.
    float process(const float* mod, float x);

    // ---- render state (audio thread) ------------------------------------------------
    float t[maxStages + 1] = {}; // t0 (feedback input) .. t24
    float output = 0.0f;

    // With feedback ±1 the loop sits on the unit circle; the loop input is held to this
    // magnitude so the states stay finite while the output (clipped to ±1) keeps sounding.
    static constexpr float stateLimit = 16.0f;
};
} // namespace zor::dsp
