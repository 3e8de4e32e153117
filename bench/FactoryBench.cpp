// Real-time factors of the factory sounds: the engine with the real wave tables on a held,
// breath-controlled note, alone and followed by the five effects with every Bypass off, in
// 64-sample blocks. The "realtime" counter is rendered seconds per second of CPU.
//
//   BM_FactorySound/<n>    sound n (0..31) with every effect, 44.1 kHz: shows the heaviest
//   BM_Heaviest<...>       the heaviest sound alone / with effects, at 44.1 and 96 kHz

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"
#include "engine/wavetable/WaveTableBank.h"
#include "processor/ProgramBank.h"
#include "processor/ProgramXml.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 64;
constexpr int numFactorySounds = 32;
// The most expensive factory sound with every effect on (see BM_FactorySound).
constexpr int heaviestSound = 29;

bool waveTablesReady()
{
    static const bool ready = [] {
        // The wave cache goes to a scratch folder, not the user's home.
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zor-bench-home");
        home.createDirectory();
        ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        static WaveTableBank::User keeper;
        auto& bank = WaveTableBank::getInstance();
        bank.acquire(keeper, 44100.0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        return bank.waitUntilReady([deadline] { return std::chrono::steady_clock::now() > deadline; });
    }();
    return ready;
}

const juce::XmlElement& factoryProgram(int index)
{
    static const auto bank = ProgramBank::parseFactoryPrograms();
    return *bank->getChildElement(index);
}

// One factory sound sounding a held note at a steady breath, past its attack.
struct Player
{
    std::unique_ptr<ZorCore> core = std::make_unique<ZorCore>();
    zor::fx::EffectChain chain;
    std::vector<Q7fxCore*> effects = chain.inOrder();
    double rate;

    Player(int sound, double sampleRate) : rate(sampleRate)
    {
        core->setSampleRate(rate);
        WaveTableBank::getInstance().acquire(core->waveBankUser, rate);
        ZorCore::Program program;
        ProgramXml::readEngineProgram(factoryProgram(sound), program);
        core->setProgram(program);
        ProgramXml::loadEffectPart(factoryProgram(sound), effects, {}, [](const juce::String&) {});
        for (auto* e : effects)
        {
            e->setParameterValue("Bypass", 0.0f);
            e->setSampleRate(rate);
        }
        core->handleMidiMessage(0xB0, 2, 100, 0);
        core->handleMidiMessage(0x90, 62, 100, 0);
        for (int i = 0; i < static_cast<int>(0.5 * rate) / blockSize; ++i)
            render(true);
    }

    void render(bool withEffects)
    {
        core->renderBlock(nullptr, nullptr, left, right, blockSize);
        if (withEffects)
            for (auto* e : effects)
                e->processInPlace(left, right, blockSize);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }

    float left[blockSize] {}, right[blockSize] {};
};

void run(benchmark::State& state, int sound, double rate, bool withEffects)
{
    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (!waveTablesReady())
    {
        state.SkipWithError("the wave tables could not be prepared");
        return;
    }
    Player player(sound, rate);
    for (auto _ : state)
        player.render(withEffects);
    const double samples = static_cast<double>(state.iterations()) * blockSize;
    state.counters["realtime"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
    state.SetLabel(player.core->program.name);
}

void BM_FactorySound(benchmark::State& state) { run(state, static_cast<int>(state.range(0)), 44100.0, true); }
void BM_HeaviestEngine44k(benchmark::State& state) { run(state, heaviestSound, 44100.0, false); }
void BM_HeaviestWithEffects44k(benchmark::State& state) { run(state, heaviestSound, 44100.0, true); }
void BM_HeaviestEngine96k(benchmark::State& state) { run(state, heaviestSound, 96000.0, false); }
void BM_HeaviestWithEffects96k(benchmark::State& state) { run(state, heaviestSound, 96000.0, true); }
} // namespace

BENCHMARK(BM_FactorySound)->DenseRange(0, numFactorySounds - 1);
BENCHMARK(BM_HeaviestEngine44k);
BENCHMARK(BM_HeaviestWithEffects44k);
BENCHMARK(BM_HeaviestEngine96k);
BENCHMARK(BM_HeaviestWithEffects96k);
