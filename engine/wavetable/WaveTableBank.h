#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class WaveTableBuilder;

// The band-limited single-period tables shared by every engine of the process:
// 60 waves x 192 notes, each a table of 8192 floats holding only the harmonics that
// fit below half the sample rate at that note.
//
// Audio thread: check isReady() once per block, then read tables with getTable().
// Nothing on the audio thread ever locks; allocation, loading and freeing happen on
// the loading and message threads under the bank's own mutex.
class WaveTableBank
{
public:
    static constexpr int numWaves = 60;
    static constexpr int numNotes = 192;
    static constexpr int tableSize = 8192;
    static constexpr int numAdditiveWaves = 57;

    // Wave numbers: 0 saw, 1 triangle, 2 sine, 3..59 the additive waves in name order.
    static constexpr int sawWave = 0;
    static constexpr int triangleWave = 1;
    static constexpr int sineWave = 2;
    static constexpr int firstAdditiveWave = 3;

    // Cache file format.
    static constexpr uint32_t cacheMagic = 0x61637677; // "wvca"
    static constexpr int cacheDirectoryBufferSize = 1024;
    static constexpr const char* cacheFileName = "wavecache.dat";

    static WaveTableBank& getInstance() noexcept;

    // True once every table and pointer is valid. Acquire load: pairs with the release
    // store made after the last table is written.
    bool isReady() const noexcept { return ready.load(std::memory_order_acquire); }

    // The table of `wave` (0..59) for `note` (0..191): tableSize floats, one period.
    // Valid only after isReady() has answered true and while the caller's engine holds
    // its reference (an engine's tables are never freed while it exists).
    const float* getTable(int wave, int note) const noexcept { return tables[wave * numNotes + note]; }

    // All 60 x 192 table pointers, wave-major ([wave * numNotes + note]); same validity.
    const float* const* getTables() const noexcept { return tables; }

    // Engines whose loading step has run and that still exist.
    int getUserCount() const noexcept { return userCount.load(std::memory_order_acquire); }

    // Harmonic counts and distinct count of the current bank (valid while ready).
    const int* getHarmonicCounts() const noexcept { return harmonicCounts; }
    int getDistinctCount() const noexcept { return distinctCount; }
    int getTableCount() const noexcept { return tableCount; }

    // Harmonics per note at `sampleRate` into counts[numNotes]; returns the number of
    // distinct counts D (the bank then holds 59 D + 1 tables).
    static int computeHarmonicCounts(double sampleRate, int* counts) noexcept;

    // Writes the cache folder (user data folder + "/ZOR") into a buffer of
    // cacheDirectoryBufferSize bytes and returns its length; returns 0 and writes nothing
    // when no folder is known or when the full path of a file in it would not fit.
    static int getWaveCacheDirectory(char* buffer);

    // Reads the cache file into the bank's buffer and pointers. On failure returns false
    // and sets `error` to a one-line text. Loading-thread use only (the bank must be
    // allocated and not ready).
    bool loadWave(std::string& error);

    // Writes the bank to the cache file (through a temporary file that replaces the old
    // cache only when every byte was written). On failure returns false with a one-line
    // text; a partly written file never stays behind.
    bool saveWaveCache(std::string& error);

    // One engine's share of the bank. The engine owns one; its loading thread takes the
    // reference, and destroying it (with the engine) gives the reference back. The last
    // reference frees the tables.
    class User
    {
    public:
        User() = default;
        ~User() { release(); }
        User(const User&) = delete;
        User& operator=(const User&) = delete;

        bool holdsReference() const noexcept { return acquired.load(std::memory_order_acquire); }

        // What an engine's render checks once per block: this engine holds its reference
        // and the bank's tables are valid.
        bool tablesReady() const noexcept { return holdsReference() && getInstance().isReady(); }

        // Gives the reference back (message thread, never while a block renders). The
        // engine's loading thread must have been stopped first.
        void release();

    private:
        friend class WaveTableBank;
        std::atomic<bool> acquired { false };
    };

    // The loading step for one engine, run on its loading thread: takes the reference and,
    // when it is the first user, allocates the bank and loads it from the cache or
    // generates it (on the bank's own builder thread). Returns at once for later users.
    // Returns true when this call started the build. A user takes one reference at most.
    bool acquire(User& user, double sampleRate);

    // Waits until the bank is ready, the build has ended without success, or `shouldExit`
    // answers true. Returns isReady().
    bool waitUntilReady(const std::function<bool()>& shouldExit) const;

    // True from the first user's loading step until its build (loading or generating,
    // then writing the cache) has ended.
    bool isBuilding() const noexcept { return building.load (std::memory_order_acquire); }

    // Blocks until no build runs (tests and tools: the cache file is complete after it).
    void waitForBuildToEnd() const;

    // Where the last build got its tables from (for tests and diagnostics).
    enum class Source { none, cache, generated };
    Source getLastSource() const noexcept { return lastSource.load(); }

    ~WaveTableBank();

private:
    WaveTableBank() = default;
    void releaseReference();
    void build (const std::function<bool()>& shouldExit);
    bool loadWave (std::string& error, const std::function<bool()>& shouldExit);
    bool saveWaveCache (std::string& error, const std::function<bool()>& shouldExit);
    void freeLocked();

    friend class WaveTableBuilder;

    std::atomic<bool> ready { false };
    std::atomic<int> userCount { 0 };
    std::atomic<bool> building { false };
    std::atomic<Source> lastSource { Source::none };

    const float** tables = nullptr;    // numWaves * numNotes pointers into buffer
    float* buffer = nullptr;           // tableCount * tableSize floats
    int* harmonicCounts = nullptr;     // numNotes
    int distinctCount = 0;
    int tableCount = 0;

    std::mutex lifetimeMutex; // count, allocation, builder start/stop and free
    std::unique_ptr<WaveTableBuilder> builder;
};
