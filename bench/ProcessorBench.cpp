// Real-time factors of the instrument processor's block callback (engine, effects chain,
// output limit) at 44.1 kHz with one breath-controlled note sounding. The "realtime"
// counter is rendered seconds per second of CPU.

#include "processor/ZorAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
// Times processBlock on one processor that is built on first use and shared by all runs. Each run
// prepares it for its channel count and block size, starts a note in an untimed block, then times
// further blocks with no MIDI, so no note-off is ever sent.
constexpr double benchRate = 44100.0;

struct Instrument
{
    Instrument()
    {
        // Settings, bank and wave cache go to a scratch folder, not the user's home.
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zor-bench-home");
        home.createDirectory();
        ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // Comes after the environment variable and JUCE are set up, since construction may already
        // use both.
        processor = std::make_unique<ZorAudioProcessor>();
        // Loading outlasts the constructor; without this wait it could overlap the timed blocks.
        while (processor->isLoadingWaveTables())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    void play(int numOutputs, int blockSize)
    {
        processor->setPlayConfigDetails(0, numOutputs, benchRate, blockSize);
        processor->prepareToPlay(benchRate, blockSize);
        juce::AudioBuffer<float> buffer(numOutputs, blockSize);
        juce::MidiBuffer midi;
        // Both events sit at sample 0, and the buffer keeps insertion order, so breath is up
        // before the note starts.
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 100), 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        processor->processBlock(buffer, midi);
    }

    // Declared before the processor so that it is destroyed after it.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<ZorAudioProcessor> processor;
};

Instrument& instrument()
{
    static Instrument i;
    return i;
}

void runBlocks(benchmark::State& state, int numOutputs)
{
    const int blockSize = static_cast<int>(state.range(0));
    auto& inst = instrument();
    inst.play(numOutputs, blockSize);
    juce::AudioBuffer<float> buffer(numOutputs, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        inst.processor->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    // For example, 1000 blocks of 512 are 512000 samples, about 11.6 s of audio; in 0.1 s of CPU
    // that reads about 116.
    const double samples = static_cast<double>(state.iterations()) * blockSize;
    state.counters["realtime"] = benchmark::Counter(samples / benchRate, benchmark::Counter::kIsRate);
}

void BM_ProcessorStereo(benchmark::State& state) { runBlocks(state, 2); }
void BM_ProcessorMono(benchmark::State& state) { runBlocks(state, 1); }
} // namespace

BENCHMARK(BM_ProcessorStereo)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessorMono)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);
