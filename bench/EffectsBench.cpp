// Cost of the insert effects at 44.1 kHz: each effect alone and the whole chain in
// chain order, processed in place in blocks as the processor does, with denormals
// flushed as in its block callback.
#include "engine/fx/EffectChain.h"
#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

// A sawtooth with a little noise, about -12 dB: something for every effect to chew on.
void fillInput(std::vector<float>& left, std::vector<float>& right)
{
    uint32_t state = 1;
    float phase = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
    {
        phase += 220.0f / static_cast<float>(rate);
        if (phase >= 1.0f)
            phase -= 1.0f;
        state = state * 1664525u + 1013904223u;
        const float n = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        left[i] = 0.25f * (2.0f * phase - 1.0f) + 0.01f * n;
        right[i] = 0.25f * (1.0f - 2.0f * phase) + 0.01f * n;
    }
}

void runChain(benchmark::State& state, std::vector<std::unique_ptr<Q7fxCore>>& chain)
{
    const unsigned block = static_cast<unsigned>(state.range(0));
    std::vector<float> left(block), right(block), sourceLeft(block), sourceRight(block);
    fillInput(sourceLeft, sourceRight);
    for (auto& fx : chain)
        fx->setSampleRate(rate);

    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        for (auto& fx : chain)
            fx->processInPlace(left.data(), right.data(), block);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }

    const double samples = static_cast<double>(state.iterations()) * block;
    // Shown as time per stereo sample frame ("62.1ns") and as seconds of audio per
    // second of processing ("realtime_factor=366/s" is 366 times faster than real time).
    state.counters["per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
}

template <typename Effect>
void BM_Effect(benchmark::State& state)
{
    std::vector<std::unique_ptr<Q7fxCore>> chain;
    chain.push_back(std::make_unique<Effect>());
    runChain(state, chain);
}

void BM_Chain(benchmark::State& state)
{
    auto chain = zor::fx::createEffectChain();
    runChain(state, chain);
}
} // namespace

BENCHMARK_TEMPLATE(BM_Effect, ZorPhaser)->Arg(64)->Arg(512);
BENCHMARK_TEMPLATE(BM_Effect, ZorChorus)->Arg(64)->Arg(512);
BENCHMARK_TEMPLATE(BM_Effect, ZorDelay)->Arg(64)->Arg(512);
BENCHMARK_TEMPLATE(BM_Effect, ZorReverb)->Arg(64)->Arg(512);
BENCHMARK(BM_Chain)->Arg(64)->Arg(512);
