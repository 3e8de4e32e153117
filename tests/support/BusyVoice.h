#pragma once

// Voices that play without the shared wave-table bank: plain harmonic tables bound in place
// of it, and a program with every block of the signal path on. The reference renders check
// their sound and the benchmarks time them.

#include "engine/dsp/VoiceDsp.h"

#include <cmath>
#include <memory>
#include <vector>

namespace zor::test
{
// A wave of `harmonics` sine partials, partial k at 0.5 / k^tilt, kept for the life of the
// program.
inline const float* harmonicTable(int harmonics, double tilt)
{
    using zor::dsp::Oscillators;
    static std::vector<std::unique_ptr<std::vector<float>>> keep;
    auto t = std::make_unique<std::vector<float>>(Oscillators::tableSize, 0.0f);
    for (int k = 1; k <= harmonics; ++k)
        for (int p = 0; p < Oscillators::tableSize; ++p)
            (*t)[p] += static_cast<float>(std::sin(2.0 * M_PI * k * p / Oscillators::tableSize) / std::pow(k, tilt) * 0.5);
    keep.push_back(std::move(t));
    return keep.back()->data();
}

// Binds one table to every wave and note.
inline void bindEverywhere(zor::dsp::Oscillators& o, const float* table)
{
    for (int w = 0; w < zor::dsp::Oscillators::numWaves; ++w)
        for (int n = 0; n < zor::dsp::Oscillators::numNotes; ++n)
            o.setTable(w, n, table);
    o.markTablesBound(true);
}

// Every block on, parallel filters into both paths, a synced oscillator: four oscillators
// with all four signals, both filters resonant, filter 3 with 24 stages and feedback,
// shelves, exciter, enhancer. Call after setSampleRate.
inline void busyProgram(zor::dsp::VoiceDsp& v)
{
    using namespace zor::dsp;
    auto& o = v.oscillators;
    for (int i = 0; i < 4; ++i)
    {
        o.semitoneOffset[i] = static_cast<float>(i * 7 - 12);
        o.tune[i] = 0.03f * static_cast<float>(i);
        o.sawLevel[i] = o.waveLevel[i] = 0.5f;
        o.pulseLevel[i] = i < 3 ? 0.5f : 0.0f;
        o.pulseWidth[i] = 0.3f + 0.1f * static_cast<float>(i);
        o.bus1Gain[i] = 1.0f;
        o.bus2Gain[i] = i % 2 == 0 ? 1.0f : 0.0f;
        o.waveIndex[i] = 3 + i;
        o.waveGain[i] = 1.0f;
    }
    o.noiseLevel[3] = 0.2f;
    o.loFiAmount[3] = 0.3f;
    o.syncFlag[1] = 1;
    Oscillators::computeSyncMasters(o.syncFlag, o.syncMaster);
    o.analogAmount = 0.1f;
    auto& f = v.filters;
    f.type[0] = VoiceFilters::lpf24;
    f.type[1] = VoiceFilters::bpf12;
    f.baseCutoff[0] = 60.0f;
    f.baseCutoff[1] = 80.0f;
    f.resonance[0] = 0.7f;
    f.resonance[1] = 0.4f;
    f.keyTrack[0] = 0.5f;
    f.breathAmount[0] = 60.0f;
    f.connection = VoiceFilters::parallel2;
    auto& f3 = v.filter3;
    f3.enable = 1.0f;
    f3.stages = 24;
    f3.frequency = 0.7f;
    f3.feedback = 0.5f;
    f3.mix = 0.5f;
    auto& out = v.output;
    out.ampLevel[0] = out.ampLevel[1] = 1.0f;
    out.ampBreathAmount[0] = out.ampBreathAmount[1] = 1.0f;
    out.setShelves(4.0, -3.0, v.output.sampleRate);
    out.exciterFrequency = 0.9f;
    out.exciterMix = 0.5f;
    out.enhancerDelayLeft = 0.001f;
    out.enhancerDelayRight = 0.0023f;
    out.enhancerMix = 0.5f;
    out.masterLevel = 0.9f;
}
} // namespace zor::test
