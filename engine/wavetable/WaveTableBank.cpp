#include "engine/wavetable/WaveTableBank.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <thread>


#include "engine/wavetable/TableMemory.h"
#include "engine/wavetable/WaveCache.h"
#include "engine/wavetable/WaveTableGenerator.h"
#include "platform/UserDataFolder.h"

// Builds the bank away from the engines' own loading threads, so that an engine can be
// destroyed (and its loading thread stopped) while another one still waits for the tables.
// Destroying it asks the build to stop and joins the thread; the build checks the request
// every few hundred microseconds.
class WaveTableBuilder
{
public:
    explicit WaveTableBuilder (WaveTableBank& bank)
        : thread ([this, &bank] { bank.build ([this] { return exitRequested.load (std::memory_order_relaxed); }); })
    {
    }

    ~WaveTableBuilder()
    {
        exitRequested.store (true);
        thread.join();
    }

private:
    std::atomic<bool> exitRequested { false };
    std::thread thread; // last: starts once the flag exists
};

namespace
{
    // The longest name ever appended to the cache folder: the cache file's temporary twin.
    constexpr size_t longestFileNameInFolder = 1 + std::char_traits<char>::length (WaveTableBank::cacheFileName) + 7;

    std::string cacheFilePath (const char* folder)
    {
        std::string path (folder);
        if (path.empty() || path.back() != '/')
            path += '/';
        return path + WaveTableBank::cacheFileName;
    }
}

WaveTableBank& WaveTableBank::getInstance() noexcept
{
    static WaveTableBank bank;
    return bank;
}

WaveTableBank::~WaveTableBank()
{
    std::lock_guard<std::mutex> lock (lifetimeMutex);
    builder.reset();
    freeLocked();
}

int WaveTableBank::computeHarmonicCounts (double sampleRate, int* counts) noexcept
{
    int distinct = 0;
    int previous = -1;
    for (int n = 0; n < numNotes; ++n)
    {
        const double frequency = 440.0 * std::pow (2.0, (n - 69) / 12.0);
        const double harmonics = (sampleRate / 2.0) / frequency;
        int count = harmonics >= 2147483647.0 ? 2147483647 : (int) harmonics;
        count = count < 1 ? 1 : count;
        counts[n] = count;
        if (count != previous)
            ++distinct;
        previous = count;
    }
    return distinct;
}

int WaveTableBank::getWaveCacheDirectory (char* buffer)
{
    const std::string base = zor::platform::UserDataFolder::getPath();
    if (base.empty())
        return 0;

    std::string folder = base;
    if (folder.back() != '/')
        folder += '/';
    folder += "ZOR";

    // The folder is only useful when every path built from it fits the same buffer.
    if (folder.size() + longestFileNameInFolder + 1 > (size_t) cacheDirectoryBufferSize)
        return 0;

    std::memcpy (buffer, folder.c_str(), folder.size() + 1);
    return (int) folder.size();
}

bool WaveTableBank::loadWave (std::string& error)
{
    return loadWave (error, {});
}

bool WaveTableBank::loadWave (std::string& error, const std::function<bool()>& shouldExit)
{
    if (buffer == nullptr || tables == nullptr)
    {
        error = "No wave buffer to load into.";
        return false;
    }
    char folder[cacheDirectoryBufferSize];
    if (getWaveCacheDirectory (folder) == 0)
    {
        error = "path not found.";
        return false;
    }
    return WaveCache::read (cacheFilePath (folder), tableCount, buffer, tables, error, shouldExit);
}

bool WaveTableBank::saveWaveCache (std::string& error)
{
    return saveWaveCache (error, {});
}

bool WaveTableBank::saveWaveCache (std::string& error, const std::function<bool()>& shouldExit)
{
    char folder[cacheDirectoryBufferSize];
    if (getWaveCacheDirectory (folder) == 0)
    {
        error = "Failed to obtain path.";
        return false;
    }
    if (buffer == nullptr || tables == nullptr)
    {
        error = "No wave tables to save.";
        return false;
    }
    return WaveCache::write (folder, cacheFileName, tableCount, buffer, tables, error, shouldExit);
}

bool WaveTableBank::acquire (User& user, double sampleRate)
{
    std::lock_guard<std::mutex> lock (lifetimeMutex);
    if (user.acquired.load())
        return false;

    user.acquired.store (true, std::memory_order_release);
    if (userCount.fetch_add (1, std::memory_order_acq_rel) != 0)
        return false; // another engine has loaded or is loading the bank

    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        sampleRate = 44100.0;

    harmonicCounts = new int[numNotes];
    distinctCount = computeHarmonicCounts (sampleRate, harmonicCounts);
    tableCount = 59 * distinctCount + 1;
    tables = new const float*[(size_t) numWaves * numNotes]();
    buffer = TableMemory::allocate ((size_t) tableCount * tableSize);
    if (buffer == nullptr)
    {
        std::printf ("WaveTableBank: not enough memory for the wave tables\n");
        std::fflush (stdout);
        return false;
    }

    lastSource.store (Source::none);
    building.store (true, std::memory_order_release);
    builder = std::make_unique<WaveTableBuilder> (*this);
    return true;
}

void WaveTableBank::build (const std::function<bool()>& shouldExit)
{
    std::string error;
    if (loadWave (error, shouldExit))
    {
        lastSource.store (Source::cache);
        ready.store (true, std::memory_order_release);
        building.store (false, std::memory_order_release);
        return;
    }
    if (shouldExit())
    {
        building.store (false, std::memory_order_release);
        return;
    }

    std::printf ("ZorCore::loadWave()- Unabled to load wave cache: %s\n", error.c_str());
    std::fflush (stdout);

    if (! WaveTableGenerator::generate (harmonicCounts, buffer, tables, shouldExit))
    {
        building.store (false, std::memory_order_release);
        return;
    }

    // The tables are complete: engines may play while the cache is written.
    lastSource.store (Source::generated);
    ready.store (true, std::memory_order_release);

    // The save is not cut short when the last engine goes: it takes about a second, the
    // sync to the disk included, and without it every later launch would build the tables
    // again.
    if (! saveWaveCache (error, {}))
    {
        std::printf ("ZorCore::saveWaveCache() - %s\n", error.c_str());
        std::fflush (stdout);
    }
    building.store (false, std::memory_order_release);
}

bool WaveTableBank::waitUntilReady (const std::function<bool()>& shouldExit) const
{
    while (! isReady() && building.load (std::memory_order_acquire))
    {
        if (shouldExit && shouldExit())
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return isReady();
}

void WaveTableBank::waitForBuildToEnd() const
{
    while (building.load (std::memory_order_acquire))
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
}

void WaveTableBank::User::release()
{
    if (acquired.exchange (false, std::memory_order_acq_rel))
        getInstance().releaseReference();
}

void WaveTableBank::releaseReference()
{
    std::lock_guard<std::mutex> lock (lifetimeMutex);
    if (userCount.fetch_sub (1, std::memory_order_acq_rel) != 1)
        return;

    // Last user: stop a build still running (it checks for this every few hundred
    // microseconds; a cache save under way is finished), then take the tables away.
    builder.reset();
    freeLocked();
}

void WaveTableBank::freeLocked()
{
    ready.store (false, std::memory_order_release);
    building.store (false, std::memory_order_release);
    TableMemory::release (buffer, (size_t) tableCount * tableSize);
    buffer = nullptr;
    delete[] tables;
    tables = nullptr;
    delete[] harmonicCounts;
    harmonicCounts = nullptr;
    distinctCount = 0;
    tableCount = 0;
}
