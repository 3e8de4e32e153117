#include "CoreTestHelpers.h"

#include "engine/wavetable/LoadingThread.h"
#include "engine/wavetable/TestFolders.h"
#include "engine/wavetable/WaveCache.h"
#include "engine/wavetable/WaveTableBank.h"
#include "support/HangBound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <thread>

namespace
{
constexpr double rate = 44100.0;

// A cache file as the bank writes it for 44.1 kHz (its checksum matches), whose table data
// is whatever `nextWord` gives.
int tableCountAtRate()
{
    int counts[WaveTableBank::numNotes];
    return 59 * WaveTableBank::computeHarmonicCounts(rate, counts) + 1;
}

template <typename NextWord>
void writeCache(const juce::File& file, NextWord&& nextWord)
{
    const int tableCount = tableCountAtRate();
    std::vector<float> buffer((size_t) tableCount * WaveCache::tableSize);
    for (auto& value : buffer)
    {
        const uint32_t word = nextWord();
        std::memcpy(&value, &word, 4);
    }
    std::vector<const float*> tables((size_t) WaveCache::numOffsets);
    for (int i = 0; i < WaveCache::numOffsets; ++i)
        tables[(size_t) i] = buffer.data() + (i % 192) * WaveCache::tableSize;
    std::string error;
    ASSERT_TRUE(WaveCache::write(file.getParentDirectory().getFullPathName().toStdString(), file.getFileName().toStdString(),
                                 tableCount, buffer.data(), tables.data(), error)) << error;
    ASSERT_EQ((uint64_t) file.getSize(), WaveCache::fileBytes(tableCount));
}

double rms(const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt(sum / (double) (x.size() - from));
}

struct Damage
{
    const char* name;
    uint32_t (*word)(std::mt19937&);
};

void PrintTo(const Damage& damage, std::ostream* os)
{
    *os << damage.name;
}

class DamagedWaveCache : public ::testing::TestWithParam<Damage>
{
};
} // namespace

// A cache with a valid header over values no table holds used to be taken, and the
// instrument then played silence at every start. It is rebuilt instead, and a note sounds.
TEST_P(DamagedWaveCache, IsRebuiltAndTheEngineSounds)
{
    ASSERT_EQ(WaveTableBank::getInstance().getUserCount(), 0);
    const auto home = freshTestFolder(std::string("core-damaged-cache-") + GetParam().name);
    ScopedEnvironment environment("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8());
    const auto cache = home.getChildFile("ZOR").getChildFile(WaveTableBank::cacheFileName);
    std::mt19937 random(11);
    writeCache(cache, [&] { return GetParam().word(random); });

    {
        ZorCore core;
        core.setSampleRate(rate);
        LoadingThread loading(core.waveBankUser, rate);
        loading.startThread();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(zor::test::hangBound(600000));
        const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
        while (!loading.isDone() && !late())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(WaveTableBank::getInstance().waitUntilReady(late));
        EXPECT_EQ(WaveTableBank::getInstance().getLastSource(), WaveTableBank::Source::generated);

        core.handleMidiMessage(0xb0, 2, 100, 0); // breath
        noteOn(core, 60);
        const auto out = renderSamples(core, 22050);
        EXPECT_GT(rms(out, 11025), 0.01);

        WaveTableBank::getInstance().waitForBuildToEnd();
        loading.stopThread(-1);
        core.waveBankUser.release();
    }

    // The rebuilt cache replaced the damaged one and is taken as it is.
    const int tableCount = tableCountAtRate();
    std::vector<float> buffer((size_t) tableCount * WaveCache::tableSize);
    std::vector<const float*> tables((size_t) WaveCache::numOffsets);
    std::string error;
    EXPECT_TRUE(WaveCache::read(cache.getFullPathName().toStdString(), tableCount, buffer.data(), tables.data(), error)) << error;
    home.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedWaveCache,
                         ::testing::Values(Damage { "nan", [](std::mt19937&) { return 0x7fc00000u; } },
                                           Damage { "random", [](std::mt19937& r) { return (uint32_t) r(); } }),
                         [](const auto& info) { return std::string(info.param.name); });
