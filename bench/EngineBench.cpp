// Real-time factors of the voice's signal path and of the whole engine at 44.1 kHz in
// 64-sample blocks. The "realtime" counter is rendered seconds per second of CPU.

#include "engine/dsp/LadderKernel.h"
#include "engine/dsp/VoiceDsp.h"
#include "tests/support/BusyVoice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zor::dsp;

namespace
{
constexpr double benchRate = 44100.0;
constexpr int blockSize = 64;

// One band-limited saw for every wave and note: the cost of a table read does not depend on
// its contents.
const float* benchTable()
{
    static const float* saw = zor::test::harmonicTable(40, 1.0);
    return saw;
}

// Every block on (the reference renders' busy program), blown at a steady 0.7, no
// modulation.
struct BusyVoice
{
    std::unique_ptr<VoiceDsp> voice = std::make_unique<VoiceDsp>();
    float mod[numModDestinations] = {};
    VoiceControls controls;

    BusyVoice()
    {
        voice->setSampleRate(benchRate);
        voice->reset();
        zor::test::bindEverywhere(voice->oscillators, benchTable());
        zor::test::busyProgram(*voice);
        controls.smoothedBreath = 0.7f;
        controls.breathSource[0] = 1.0f;
    }
};

void setRealtime(benchmark::State& state)
{
    const double samples = static_cast<double>(state.iterations()) * blockSize;
    state.counters["realtime"] = benchmark::Counter(samples / benchRate, benchmark::Counter::kIsRate);
}

void BM_VoiceSignalPath(benchmark::State& state)
{
    BusyVoice b;
    float left[blockSize], right[blockSize];
    float pitch = 60.0f;
    for (auto _ : state)
    {
        pitch = pitch > 70.0f ? 50.0f : pitch + 0.01f;
        b.controls.masterPitch = pitch;
        for (int i = 0; i < blockSize; ++i)
            b.voice->renderSample(b.mod, b.controls, 0.0f, 0.0f, left[i], right[i]);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    setRealtime(state);
}
BENCHMARK(BM_VoiceSignalPath);

void BM_Oscillators(benchmark::State& state)
{
    BusyVoice b;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            b.voice->oscillators.process(b.mod, 60.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(b.voice->oscillators.bus1);
    }
    setRealtime(state);
}
BENCHMARK(BM_Oscillators);

void BM_VoiceFilters(benchmark::State& state)
{
    BusyVoice b;
    float bus1[4] = { 0.3f, -0.2f, 0.1f, 0.25f }, bus2[4] = { -0.1f, 0.2f, 0.3f, -0.3f };
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            bus1[i & 3] = -bus1[i & 3];
            b.voice->filters.process(b.mod, bus1, bus2, b.controls);
        }
        benchmark::DoNotOptimize(b.voice->filters.path1Value);
    }
    setRealtime(state);
}
BENCHMARK(BM_VoiceFilters);

// The two ladders alone, four steps per sample: one serial chain of multiply-adds and
// saturations per step, the floor under the voice's time at 4x oversampling.
void BM_LaddersAlone(benchmark::State& state)
{
    zor::dsp::LadderBlock block;
    for (int f = 0; f < 2; ++f)
    {
        block.gain[f] = 0.3f;
        block.halfK[f] = 1.5f;
        block.drive[f] = 1.5f;
        block.compensation[f] = 1.2f;
    }
    block.steps = 4;
    const bool fused = zor::dsp::fusedMultiplyAddAvailable();
    float x = 0.3f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            x = -x;
            for (int s = 0; s < 4; ++s)
                block.input[s][0] = block.input[s][1] = x;
            if (fused)
                zor::dsp::runLaddersFused(block);
            else
                zor::dsp::runLadders(block);
        }
        benchmark::DoNotOptimize(block.output);
    }
    setRealtime(state);
}
BENCHMARK(BM_LaddersAlone);

void BM_Filter3AndOutputStage(benchmark::State& state)
{
    BusyVoice b;
    float l = 0.0f, r = 0.0f, x = 0.3f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            x = -x;
            const float p = b.voice->filter3.process(b.mod, x);
            b.voice->output.process(b.mod, p, x, b.controls, l, r);
        }
        benchmark::DoNotOptimize(l);
    }
    setRealtime(state);
}
BENCHMARK(BM_Filter3AndOutputStage);
} // namespace

// ---- The whole engine, alone and with the effects chain --------------------------------

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"

namespace
{
// A sounding note on a program with every block on: four oscillators with all their
// signals, parallel filters with resonance, filter 3 at 24 stages, EQ, exciter, enhancer.
std::unique_ptr<ZorCore> makeBusyEngine()
{
    auto core = std::make_unique<ZorCore>();
    core->waitForWaveTables = false;
    core->setSampleRate(benchRate);
    zor::test::bindEverywhere(core->voice.oscillators, benchTable());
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

// The instrument's five insert effects in chain order, at the bench rate, on their defaults.
std::vector<std::unique_ptr<Q7fxCore>> preparedEffectChain()
{
    auto chain = zor::fx::createEffectChain();
    for (auto& fx : chain)
        fx->setSampleRate(benchRate);
    return chain;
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
    auto chain = preparedEffectChain();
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
    auto chain = preparedEffectChain();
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
