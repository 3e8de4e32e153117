#pragma once

#include "engine/dsp/Filter3.h"
#include "engine/dsp/Oscillators.h"
#include "engine/dsp/OutputStage.h"
#include "engine/dsp/VoiceFilters.h"
#include "engine/dsp/VoiceTypes.h"

namespace zor::dsp
{
// The signal path of the voice, in per-sample order: oscillators and buses, filters 1
// and 2 with routing and decimation, filter 3, amplifiers and output stage.
//
// The engine core owns one, points its setters' value writes and ramps at the members'
// settings, and per base-rate sample (after the modulation matrix, envelopes and LFOs)
// calls `renderSample`. All rate tables of the signal path live in the members and are
// computed by `setSampleRate`.
struct VoiceDsp
{
    Oscillators oscillators;
    VoiceFilters filters;
    Filter3 filter3;
    OutputStage output;

    int oversampling = 4;

    // Base rate in Hz; picks the oversampling factor (4 below 50 kHz, 2 below 100 kHz, else 1).
    void setSampleRate(double rate);
    // Render state to silence; settings untouched.
    void reset();

    // One base-rate sample. `mod` holds the 45 destination accumulators of this sample.
    void renderSample(const float* mod, const VoiceControls& controls, float inputLeft, float inputRight,
                      float& left, float& right);
};
} // namespace zor::dsp
