// Real-time factors of the voice's signal path and of the whole engine at 44.1 kHz in
// 64-sample blocks. The "realtime" counter is rendered seconds per second of CPU.

#include "engine/dsp/VoiceDsp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zor::dsp;

namespace
{
constexpr double benchRate = 44100.0;
constexpr int blockSize = 64;

// One band-limited saw for every note: the cost of a table read does not depend on its contents.
const float* benchTable()
{
    static std::vector<float> table = [] {
        std::vector<float> t(Oscillators::tableSize, 0.0f);
        for (int k = 1; k <= 40; ++k)
            for (int p = 0; p < Oscillators::tableSize; ++p)
                t[p] += static_cast<float>(std::sin(2.0 * M_PI * k * p / Oscillators::tableSize) / k * 0.5);
        return t;
    }();
    return table.data();
}

// Every block on: four oscillators with all four signals on both buses, both filters
// resonant, parallel routing, filter 3 with 24 stages and feedback, shelves, exciter,
// enhancer.
std::unique_ptr<VoiceDsp> makeBusyVoice()
{
    auto v = std::make_unique<VoiceDsp>();
    v->setSampleRate(benchRate);
    v->reset();
    for (int w = 0; w < Oscillators::numWaves; ++w)
        for (int n = 0; n < Oscillators::numNotes; ++n)
            v->oscillators.setTable(w, n, benchTable());
    v->oscillators.markTablesBound(true);
    auto& o = v->oscillators;
    for (int i = 0; i < 4; ++i)
    {
        o.semitoneOffset[i] = static_cast<float>(i * 7 - 12);
        o.sawLevel[i] = o.waveLevel[i] = 0.5f;
        o.pulseLevel[i] = i < 3 ? 0.5f : 0.0f;
        o.pulseWidth[i] = 0.3f;
        o.bus1Gain[i] = o.bus2Gain[i] = 1.0f;
        o.waveIndex[i] = 3 + i;
        o.waveGain[i] = 1.0f;
    }
    o.noiseLevel[3] = 0.2f;
    o.loFiAmount[3] = 0.3f;
    o.syncFlag[1] = 1;
    Oscillators::computeSyncMasters(o.syncFlag, o.syncMaster);
    o.analogAmount = 0.1f;
    auto& f = v->filters;
    f.type[0] = VoiceFilters::lpf24;
    f.type[1] = VoiceFilters::bpf12;
    f.baseCutoff[0] = 60.0f;
    f.baseCutoff[1] = 80.0f;
    f.resonance[0] = 0.7f;
    f.resonance[1] = 0.4f;
    f.breathAmount[0] = 60.0f;
    f.connection = VoiceFilters::parallel2;
    auto& f3 = v->filter3;
    f3.enable = 1.0f;
    f3.stages = 24;
    f3.frequency = 0.7f;
    f3.feedback = 0.5f;
    f3.mix = 0.5f;
    auto& out = v->output;
    out.ampLevel[0] = out.ampLevel[1] = 1.0f;
    out.ampBreathAmount[0] = out.ampBreathAmount[1] = 1.0f;
    out.setShelves(4.0, -3.0, benchRate);
    out.exciterFrequency = 0.9f;
    out.exciterMix = 0.5f;
    out.enhancerDelayLeft = 0.01f;
    out.enhancerDelayRight = 0.02f;
    out.enhancerMix = 0.5f;
    out.masterLevel = 1.0f;
    return v;
}

void setRealtime(benchmark::State& state)
{
    const double samples = static_cast<double>(state.iterations()) * blockSize;
    state.counters["realtime"] = benchmark::Counter(samples / benchRate, benchmark::Counter::kIsRate);
}

void BM_VoiceSignalPath(benchmark::State& state)
{
    auto v = makeBusyVoice();
    float mod[numModDestinations] = {};
    VoiceControls controls;
    controls.smoothedBreath = 0.7f;
    controls.breathSource[0] = 1.0f;
    float left[blockSize], right[blockSize];
    float pitch = 60.0f;
    for (auto _ : state)
    {
        pitch = pitch > 70.0f ? 50.0f : pitch + 0.01f;
        controls.masterPitch = pitch;
        for (int i = 0; i < blockSize; ++i)
            v->renderSample(mod, controls, 0.0f, 0.0f, left[i], right[i]);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    setRealtime(state);
}
BENCHMARK(BM_VoiceSignalPath);

void BM_Oscillators(benchmark::State& state)
{
    auto v = makeBusyVoice();
    float mod[numModDestinations] = {};
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            v->oscillators.process(mod, 60.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(v->oscillators.bus1);
    }
    setRealtime(state);
}
BENCHMARK(BM_Oscillators);

void BM_VoiceFilters(benchmark::State& state)
{
    auto v = makeBusyVoice();
    float mod[numModDestinations] = {};
    VoiceControls controls;
    controls.smoothedBreath = 0.7f;
    controls.breathSource[0] = 1.0f;
    float bus1[4] = { 0.3f, -0.2f, 0.1f, 0.25f }, bus2[4] = { -0.1f, 0.2f, 0.3f, -0.3f };
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            bus1[i & 3] = -bus1[i & 3];
            v->filters.process(mod, bus1, bus2, controls);
        }
        benchmark::DoNotOptimize(v->filters.path1Value);
    }
    setRealtime(state);
}
BENCHMARK(BM_VoiceFilters);

void BM_Filter3AndOutputStage(benchmark::State& state)
{
    auto v = makeBusyVoice();
    float mod[numModDestinations] = {};
    VoiceControls controls;
    controls.smoothedBreath = 0.7f;
    controls.breathSource[0] = 1.0f;
    float l = 0.0f, r = 0.0f, x = 0.3f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            x = -x;
            const float p = v->filter3.process(mod, x);
            v->output.process(mod, p, x, controls, l, r);
        }
        benchmark::DoNotOptimize(l);
    }
    setRealtime(state);
}
BENCHMARK(BM_Filter3AndOutputStage);
} // namespace

// ---- The whole engine, alone and with the effects chain --------------------------------

#include "engine/ZorCore.h"
#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"

namespace
{
// A sounding note on a program with every block on: four oscillators with all their
// signals, parallel filters with resonance, filter 3 at 24 stages, EQ, exciter, enhancer.
std::unique_ptr<ZorCore> makeBusyEngine()
{
    auto core = std::make_unique<ZorCore>();
    core->waitForWaveTables = false;
    core->setSampleRate(benchRate);
    for (int w = 0; w < Oscillators::numWaves; ++w)
        for (int n = 0; n < Oscillators::numNotes; ++n)
            core->voice.oscillators.setTable(w, n, benchTable());
    core->voice.oscillators.markTablesBound(true);
    const std::pair<unsigned, float> settings[] = {
        { 4, 5 }, { 5, 5 }, { 13, 5 }, { 14, 5 }, { 17, 1 },                     // osc 1, 2 second waveform and pulse
        { 21, 6 }, { 22, 4 }, { 23, 5 }, { 25, 1 }, { 19, 7 },                    // osc 3
        { 30, 6 }, { 31, 4 }, { 32, 3 }, { 33, 4 }, { 34, 1 }, { 35, 1 }, { 28, -12 }, // osc 4
        { 36, 0 }, { 38, 6 }, { 41, 3 }, { 43, 4 }, { 46, 2 },                   // filters, parallel 2
        { 47, 1 }, { 48, 24 }, { 50, 5 }, { 51, 5 },                              // filter 3
        { 121, 3 }, { 122, -3 }, { 124, 5 }, { 127, 5 }, { 151, 3 },               // output stage, analog
    };
    for (const auto& [index, value] : settings)
        core->setParameterValue(index, value);
    core->handleMidiMessage(0xB0, 2, 100, 0);
    core->handleMidiMessage(0x90, 60, 100, 0);
    float l[blockSize], r[blockSize];
    for (int i = 0; i < 200; ++i) // past the ramps and the attack
        core->renderBlock(nullptr, nullptr, l, r, blockSize);
    return core;
}

void BM_Engine(benchmark::State& state)
{
    auto core = makeBusyEngine();
    float l[blockSize], r[blockSize];
    for (auto _ : state)
    {
        core->renderBlock(nullptr, nullptr, l, r, blockSize);
        benchmark::DoNotOptimize(l);
    }
    setRealtime(state);
}
BENCHMARK(BM_Engine);

void BM_EngineWithEffects(benchmark::State& state)
{
    auto core = makeBusyEngine();
    std::vector<std::unique_ptr<Q7fxCore>> chain;
    chain.push_back(std::make_unique<ZorPhaser>());
    chain.push_back(std::make_unique<ZorChorus>());
    chain.push_back(std::make_unique<ZorDelay>());
    chain.push_back(std::make_unique<ZorDelay>());
    chain.push_back(std::make_unique<ZorReverb>());
    for (auto& fx : chain)
        fx->setSampleRate(benchRate);
    float l[blockSize], r[blockSize];
    for (auto _ : state)
    {
        core->renderBlock(nullptr, nullptr, l, r, blockSize);
        for (auto& fx : chain)
            fx->processInPlace(l, r, blockSize);
        benchmark::DoNotOptimize(l);
    }
    setRealtime(state);
}
BENCHMARK(BM_EngineWithEffects);

void BM_EffectsChain(benchmark::State& state)
{
    std::vector<std::unique_ptr<Q7fxCore>> chain;
    chain.push_back(std::make_unique<ZorPhaser>());
    chain.push_back(std::make_unique<ZorChorus>());
    chain.push_back(std::make_unique<ZorDelay>());
    chain.push_back(std::make_unique<ZorDelay>());
    chain.push_back(std::make_unique<ZorReverb>());
    for (auto& fx : chain)
        fx->setSampleRate(benchRate);
    float l[blockSize], r[blockSize];
    float phase = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, phase += 0.03f)
            l[i] = r[i] = 0.3f * std::sin(phase);
        for (auto& fx : chain)
            fx->processInPlace(l, r, blockSize);
        benchmark::DoNotOptimize(l);
    }
    setRealtime(state);
}
BENCHMARK(BM_EffectsChain);
} // namespace
