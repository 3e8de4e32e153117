// Wave-table bank: building all tables and loading them from the cache file.
// Budgets: a full build at 44.1 kHz within 1 s on one core, a cache load within 0.2 s.
// The counter "of_budget" is the measured time as a fraction of its budget.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <juce_core/juce_core.h>

#include "engine/wavetable/TableMemory.h"
#include "engine/wavetable/WaveCache.h"
#include "engine/wavetable/WaveTableBank.h"
#include "engine/wavetable/WaveTableGenerator.h"

namespace
{
    struct Tables
    {
        int counts[WaveTableBank::numNotes] {};
        int tableCount = 0;
        float* buffer = nullptr;
        std::vector<const float*> pointers = std::vector<const float*> ((size_t) WaveTableBank::numWaves * WaveTableBank::numNotes);

        explicit Tables (double sampleRate)
        {
            tableCount = 59 * WaveTableBank::computeHarmonicCounts (sampleRate, counts) + 1;
            buffer = TableMemory::allocate ((size_t) tableCount * WaveTableBank::tableSize);
        }
        ~Tables() { TableMemory::release (buffer, (size_t) tableCount * WaveTableBank::tableSize); }
    };

    juce::File benchFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zor-wavetable-bench");
    }

    void reportBudget (benchmark::State& state, double budgetSeconds, double totalSeconds)
    {
        const double perRun = totalSeconds / (double) state.iterations();
        state.counters["seconds"] = perRun;
        state.counters["of_budget"] = perRun / budgetSeconds;
    }
}

// Generation into a freshly allocated (untouched) buffer, as the bank does it.
static void BM_GenerateBank (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    double total = 0.0;
    for (auto _ : state)
    {
        Tables tables (sampleRate);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (WaveTableGenerator::generate (tables.counts, tables.buffer, tables.pointers.data()));
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::ClobberMemory();
    }
    reportBudget (state, 1.0, total);
}
BENCHMARK (BM_GenerateBank)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();

// Reading "wavecache.dat" (201 MB at 44.1 kHz) into a freshly allocated buffer.
static void BM_LoadCache (benchmark::State& state)
{
    const auto folder = benchFolder();
    folder.createDirectory();
    {
        Tables tables (44100.0);
        WaveTableGenerator::generate (tables.counts, tables.buffer, tables.pointers.data());
        std::string error;
        if (! WaveCache::write (folder.getFullPathName().toStdString(), "wavecache.dat", tables.tableCount,
                                tables.buffer, tables.pointers.data(), error))
        {
            state.SkipWithError (error.c_str());
            return;
        }
    }
    const std::string path = folder.getChildFile ("wavecache.dat").getFullPathName().toStdString();

    double total = 0.0;
    for (auto _ : state)
    {
        Tables tables (44100.0);
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = WaveCache::read (path, tables.tableCount, tables.buffer, tables.pointers.data(), error);
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (! ok)
            state.SkipWithError (error.c_str());
    }
    reportBudget (state, 0.2, total);
    folder.deleteRecursively();
}
BENCHMARK (BM_LoadCache)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();

// The whole loading step of a first engine whose cache is present: allocation, load,
// ready flag; then the engine goes and the tables are freed.
static void BM_LoadingStepFromCache (benchmark::State& state)
{
    const auto folder = benchFolder();
    setenv ("ZOR_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    auto& bank = WaveTableBank::getInstance();
    {
        WaveTableBank::User user; // builds and writes the cache once
        bank.acquire (user, 44100.0);
        bank.waitUntilReady ({});
        bank.waitForBuildToEnd();
    }

    double total = 0.0;
    for (auto _ : state)
    {
        WaveTableBank::User user;
        const auto start = std::chrono::steady_clock::now();
        bank.acquire (user, 44100.0);
        const bool ready = bank.waitUntilReady ({});
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (! ready || bank.getLastSource() != WaveTableBank::Source::cache)
            state.SkipWithError ("the tables did not come from the cache");
        bank.waitForBuildToEnd();
    }
    reportBudget (state, 0.2, total);
    folder.deleteRecursively();
}
BENCHMARK (BM_LoadingStepFromCache)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
