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

// What an engine plays over the cache in the data folder: where its tables came from and
// half a second of a note, from a fresh engine of the default program.
struct Played
{
    WaveTableBank::Source source = WaveTableBank::Source::none;
    std::vector<float> out;
};

Played playNote()
{
    Played played;
    ZorCore core;
    core.setSampleRate(rate);
    LoadingThread loading(core.waveBankUser, rate);
    loading.startThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(zor::test::hangBound(600000));
    const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
    while (!loading.isDone() && !late())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (WaveTableBank::getInstance().waitUntilReady(late))
    {
        played.source = WaveTableBank::getInstance().getLastSource();
        core.handleMidiMessage(0xb0, 2, 100, 0); // breath
        noteOn(core, 60);
        played.out = renderSamples(core, 22050);
    }

    WaveTableBank::getInstance().waitForBuildToEnd();
    loading.stopThread(-1);
    core.waveBankUser.release();
    return played;
}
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

    const auto played = playNote();
    EXPECT_EQ(played.source, WaveTableBank::Source::generated);
    ASSERT_EQ(played.out.size(), 22050u);
    EXPECT_GT(rms(played.out, 11025), 0.01);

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

// A whole file whose tables are the generator's seven times over (its checksum right) used
// to be taken at every start: the default program then clipped. The values are checked
// against what the generator makes, so it is rebuilt and plays exactly as a fresh build.
TEST(ScaledWaveCache, IsRebuiltAndPlaysAsAFreshBuild)
{
    ASSERT_EQ(WaveTableBank::getInstance().getUserCount(), 0);
    const auto home = freshTestFolder("core-scaled-cache");
    ScopedEnvironment environment("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8());
    const auto cache = home.getChildFile("ZOR").getChildFile(WaveTableBank::cacheFileName);

    const auto fresh = playNote();
    ASSERT_EQ(fresh.source, WaveTableBank::Source::generated);
    ASSERT_EQ(fresh.out.size(), 22050u);

    // The cache that build wrote, scaled and written again with its checksum.
    const int tableCount = tableCountAtRate();
    std::vector<float> buffer((size_t) tableCount * WaveCache::tableSize);
    std::vector<const float*> tables((size_t) WaveCache::numOffsets);
    std::string error;
    ASSERT_TRUE(WaveCache::read(cache.getFullPathName().toStdString(), tableCount, buffer.data(), tables.data(), error)) << error;
    float largest = 0.0f;
    for (auto& value : buffer)
    {
        value *= 7.0f;
        largest = std::max(largest, std::abs(value));
    }
    EXPECT_NEAR(largest, 7.47f, 0.01f);
    ASSERT_TRUE(WaveCache::write(cache.getParentDirectory().getFullPathName().toStdString(), cache.getFileName().toStdString(),
                                 tableCount, buffer.data(), tables.data(), error)) << error;

    const auto played = playNote();
    EXPECT_EQ(played.source, WaveTableBank::Source::generated);
    ASSERT_EQ(played.out.size(), fresh.out.size());
    EXPECT_EQ(std::memcmp(played.out.data(), fresh.out.data(), fresh.out.size() * sizeof(float)), 0);
    float peak = 0.0f;
    for (float x : played.out)
        peak = std::max(peak, std::abs(x));
    EXPECT_LT(peak, 0.5f);
    home.deleteRecursively();
}
