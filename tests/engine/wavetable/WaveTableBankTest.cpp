/*
 * Exercises the process-wide table bank as engines use it: a user takes a reference on a loading
 * thread, the bank reads its cache or generates the tables, and the last release frees them. The
 * fixture points the data folder at a folder of the test's own and checks before and after that no
 * user is left. The tables become ready before the cache is saved, so tests that look at the file
 * first wait for the build to end. Damaged caches, a pipe in the cache's place, unusable folders
 * and engines leaving mid-build are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SharedBank.h"
#include "TestFolders.h"
#include "support/WaitUntil.h"
#include "engine/wavetable/LoadingThread.h"
#include "engine/wavetable/WaveCache.h"
#include "engine/wavetable/WaveTableBank.h"

namespace
{
    constexpr int N = WaveTableBank::tableSize;

    // Every test gets its own data folder, so that tests running side by side never
    // share (or damage) each other's cache.
    class WaveTableBankTest : public ::testing::Test
    {
    protected:
        // The bank outlives each test, so a user left over from an earlier one is caught here,
        // before it can confuse the counts.
        void SetUp() override
        {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string ("bank-") + info->test_suite_name() + "-" + info->name();
            // Names of parameterised tests contain slashes, as in "Cases/DamagedCache", which
            // would turn into nested folders.
            for (char& c : name)
                if (c == '/')
                    c = '-';
            dataHome = freshTestFolder (name);
            environment = std::make_unique<ScopedEnvironment> ("ZOR_DATA_HOME", dataHome.getFullPathName().toRawUTF8());
            ASSERT_EQ (bank().getUserCount(), 0);
        }

        // Runs after the test body's locals are gone, so users declared there must have given back
        // their references by now. The variable is restored before the folder it names is deleted.
        void TearDown() override
        {
            EXPECT_EQ (bank().getUserCount(), 0);
            EXPECT_FALSE (bank().isReady());
            environment.reset();
            dataHome.deleteRecursively();
        }

        static WaveTableBank& bank() { return WaveTableBank::getInstance(); }

        // The bank adds the "ZOR" folder itself; the environment variable names only its parent.
        juce::File cacheFile() const { return dataHome.getChildFile ("ZOR/wavecache.dat"); }

        // Writes the file directly and leaves the bank alone, so neither its user count nor its
        // last source changes.
        void putSharedBankIntoCache()
        {
            const auto& shared = sharedBank();
            std::string error;
            ASSERT_TRUE (WaveCache::write (dataHome.getChildFile ("ZOR").getFullPathName().toStdString(), "wavecache.dat",
                                           shared.tableCount, shared.buffer.data(), shared.tables.data(), error)) << error;
        }

        // Runs one engine's loading step to its end.
        static void load (WaveTableBank::User& user, double sampleRate = 44100.0)
        {
            LoadingThread thread (user, sampleRate);
            thread.startThread();
            // Done means this user's step has ended, not that the tables are ready: if another
            // engine is building them, the step ends at once.
            while (! thread.isDone())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            // A negative timeout makes JUCE wait for as long as the thread needs.
            thread.stopThread (-1);
        }

        // Compares the contents for all 60 * 192 pairs of wave and note, so tables at other
        // addresses still match. Call it only while the tables are ready.
        static bool sameTablesAsSharedBank()
        {
            const auto& shared = sharedBank();
            for (int w = 0; w < WaveTableBank::numWaves; ++w)
                for (int n = 0; n < WaveTableBank::numNotes; ++n)
                    if (std::memcmp (bank().getTable (w, n), shared.table (w, n), N * sizeof (float)) != 0)
                        return false;
            return true;
        }

        juce::File dataHome;
        // A pointer, so that the variable can be set in SetUp() and restored in TearDown() before
        // the folder goes.
        std::unique_ptr<ScopedEnvironment> environment;
    };
}

// Tries the sources in order of rank: ZOR_DATA_HOME, then an absolute XDG_DATA_HOME, then HOME.
// Each block overrides the fixture's setting and restores it on leaving.
TEST_F (WaveTableBankTest, CacheFolderFollowsTheDataFolder)
{
    char buffer[WaveTableBank::cacheDirectoryBufferSize];
    {
        ScopedEnvironment home ("ZOR_DATA_HOME", "/tmp/zor-data/");
        // The trailing slash is not doubled: 13 characters of "/tmp/zor-data" and 4 of "/ZOR" make
        // 17, without the terminating zero.
        ASSERT_EQ (WaveTableBank::getWaveCacheDirectory (buffer), 17);
        EXPECT_STREQ (buffer, "/tmp/zor-data/ZOR");
    }
    {
        ScopedEnvironment home ("ZOR_DATA_HOME", nullptr);
        ScopedEnvironment xdg ("XDG_DATA_HOME", "/srv/data");
        ASSERT_GT (WaveTableBank::getWaveCacheDirectory (buffer), 0);
        EXPECT_STREQ (buffer, "/srv/data/ZOR");
    }
    {
        ScopedEnvironment home ("ZOR_DATA_HOME", nullptr);
        ScopedEnvironment relative ("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
        ScopedEnvironment user ("HOME", "/home/player");
        ASSERT_GT (WaveTableBank::getWaveCacheDirectory (buffer), 0);
        EXPECT_STREQ (buffer, "/home/player/.local/share/ZOR");
    }
}

TEST_F (WaveTableBankTest, CacheFolderNeverOverflowsThePathBuffer)
{
    // The cache file's temporary twin is the longest path: folder + "/wavecache.dat.XXXXXX".
    const size_t extra = std::strlen ("/ZOR") + std::strlen ("/wavecache.dat.XXXXXX") + 1;
    // `extra` is 4 + 21 + 1 = 26, the last one for the terminating zero. The lengths are the
    // longest base that fits, one character more, the whole buffer size and one far beyond it.
    for (size_t baseLength : { WaveTableBank::cacheDirectoryBufferSize - extra, WaveTableBank::cacheDirectoryBufferSize - extra + 1,
                               (size_t) WaveTableBank::cacheDirectoryBufferSize, (size_t) 5000 })
    {
        const std::string base = "/" + std::string (baseLength - 1, 'd');
        ScopedEnvironment home ("ZOR_DATA_HOME", base.c_str());
        // Sixteen bytes longer than the function may use and filled with 'x', so a write past the
        // permitted size becomes visible.
        char buffer[WaveTableBank::cacheDirectoryBufferSize + 16];
        std::memset (buffer, 'x', sizeof (buffer));
        const int length = WaveTableBank::getWaveCacheDirectory (buffer);
        if (baseLength + extra <= WaveTableBank::cacheDirectoryBufferSize)
        {
            EXPECT_EQ (length, (int) baseLength + 4) << baseLength;
            EXPECT_EQ (std::string (buffer), base + "/ZOR");
        }
        else
        {
            EXPECT_EQ (length, 0) << baseLength;
            // A refused path must leave the buffer untouched, not cut short.
            EXPECT_EQ (buffer[0], 'x') << "nothing written";
        }
        // The first byte past the permitted size, checked for lengths that fit and for those that
        // do not.
        EXPECT_EQ (buffer[WaveTableBank::cacheDirectoryBufferSize], 'x');
    }

    // Without a usable folder the bank still builds; it only cannot keep a cache.
    const std::string tooLong = "/" + std::string (2000, 'd');
    ScopedEnvironment home ("ZOR_DATA_HOME", tooLong.c_str());
    std::string error;
    EXPECT_FALSE (bank().saveWaveCache (error));
    EXPECT_EQ (error, "Failed to obtain path.");
}

// Follows the reference count through its whole life: the first user builds, the second shares,
// and the tables go with the last release.
TEST_F (WaveTableBankTest, FirstEngineBuildsAndSavesLaterEnginesShare)
{
    WaveTableBank::User first, second;
    EXPECT_FALSE (first.tablesReady());
    load (first);
    ASSERT_TRUE (bank().isReady());
    EXPECT_TRUE (first.tablesReady());
    EXPECT_EQ (bank().getLastSource(), WaveTableBank::Source::generated);
    EXPECT_EQ (bank().getUserCount(), 1);
    EXPECT_EQ (bank().getDistinctCount(), 104);
    // 59 waves with 104 tables each and one table for the sine: 59 * 104 + 1.
    EXPECT_EQ (bank().getTableCount(), 6137);
    EXPECT_TRUE (sameTablesAsSharedBank());

    // Ready tables do not mean a finished file: the save comes after them, so the size can only be
    // checked once the build has ended.
    bank().waitForBuildToEnd();
    EXPECT_EQ (cacheFile().getSize(), 201143328);
    EXPECT_EQ (dataHome.getChildFile ("ZOR").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A second engine takes its reference and ends at once, without building.
    const float* table = bank().getTable (5, 60);
    // With the file gone, a second save would show itself by bringing it back.
    ASSERT_TRUE (cacheFile().deleteFile());
    load (second);
    EXPECT_FALSE (bank().isBuilding());
    EXPECT_FALSE (cacheFile().exists()) << "the second engine must not build or save";
    EXPECT_EQ (bank().getUserCount(), 2);
    EXPECT_TRUE (second.tablesReady());
    // The same address, not just the same contents: the second engine uses the first one's memory.
    EXPECT_EQ (bank().getTable (5, 60), table);

    // The tables stay while any engine holds them; the last one frees them.
    first.release();
    EXPECT_TRUE (bank().isReady());
    EXPECT_FALSE (first.tablesReady());
    EXPECT_EQ (bank().getUserCount(), 1);
    second.release();
    EXPECT_FALSE (bank().isReady());
    EXPECT_EQ (bank().getUserCount(), 0);
    EXPECT_EQ (bank().getTables(), nullptr);
}

// A good cache must be used as it stands: loaded instead of generated, and not written again.
TEST_F (WaveTableBankTest, LoadsFromTheCacheWithIdenticalTables)
{
    putSharedBankIntoCache();
    const auto before = cacheFile().getLastModificationTime();
    WaveTableBank::User user;
    load (user);
    ASSERT_TRUE (bank().isReady());
    EXPECT_EQ (bank().getLastSource(), WaveTableBank::Source::cache);
    EXPECT_TRUE (sameTablesAsSharedBank());
    // Pointers of notes with equal harmonic counts still share a table.
    EXPECT_EQ (bank().getTable (0, 125), bank().getTable (0, 191));
    // The sine has one table for all 192 notes, so its lowest and highest note share an address.
    EXPECT_EQ (bank().getTable (2, 0), bank().getTable (2, 191));
    bank().waitForBuildToEnd();
    // Compared after the build has ended, because a needless save would come after the tables are
    // ready.
    EXPECT_EQ (cacheFile().getLastModificationTime(), before);
    user.release();
}

// A cache that cannot be used is replaced by a freshly generated one.
class DamagedCache : public WaveTableBankTest, public ::testing::WithParamInterface<int> {};

// Whatever is wrong with the file, the engine must end up with right tables and a whole new cache
// in its place. Each parameter selects one kind of damage.
TEST_P (DamagedCache, IsRegeneratedAndReplaced)
{
    putSharedBankIntoCache();
    const std::string path = cacheFile().getFullPathName().toStdString();
    double sampleRate = 44100.0;
    switch (GetParam())
    {
        case 0: // wrong magic
        {
            juce::FileOutputStream out (cacheFile());
            // JUCE opens an existing file for appending, so the position must go back to 0 to
            // overwrite the first word in place.
            out.setPosition (0);
            out.writeInt (0x12345678);
            break;
        }
        case 1: // one byte short
            // Ends the file one byte before the end of the table data, which also removes the
            // checksum.
            ASSERT_EQ (::truncate (path.c_str(), 201143320 - 1), 0);
            break;
        case 3: // a valid header and offsets over NaN
        case 4: // ... over random bytes
        {
            juce::FileOutputStream out (cacheFile());
            // Starts at the first table, so the header and the offsets stay valid and the values
            // themselves have to give the damage away.
            ASSERT_TRUE (out.setPosition (24 + 46080));
            std::mt19937 random (7);
            std::vector<uint32_t> words ((size_t) 1 << 20);
            for (size_t written = 0; written < sharedBank().buffer.size(); written += words.size())
            {
                for (auto& word : words)
                    word = GetParam() == 3 ? 0x7fc00000u : (uint32_t) random();
                // The last piece is shorter: after 47 full pieces of 1048576 words, 991232 of the
                // 50274304 are left.
                const size_t n = std::min (words.size(), sharedBank().buffer.size() - written);
                ASSERT_TRUE (out.write (words.data(), n * 4));
            }
            break;
        }
        case 5: // everything past the first megabyte lost, as a power cut leaves a fresh file
        {
            juce::FileOutputStream out (cacheFile());
            ASSERT_TRUE (out.setPosition (1 << 20));
            const std::vector<char> zeros ((size_t) 1 << 20, 0);
            // Counts down to the file's end, so the size stays right and the checksum is zeroed
            // too. Zeros lie in the permitted range, which leaves the checksum to reveal the loss.
            for (int64_t left = cacheFile().getSize() - (1 << 20); left > 0; left -= (int64_t) zeros.size())
                ASSERT_TRUE (out.write (zeros.data(), (size_t) std::min<int64_t> (left, (int64_t) zeros.size())));
            break;
        }
        // Takes parameter 2. The file itself is intact, but 48 kHz gives another number of
        // distinct counts, so its size field does not match.
        default: // written at another distinct count
            sampleRate = 48000.0;
            break;
    }

    WaveTableBank::User user;
    load (user, sampleRate);
    ASSERT_TRUE (bank().isReady());
    EXPECT_EQ (bank().getLastSource(), WaveTableBank::Source::generated);
    if (sampleRate == 44100.0)
    {
        EXPECT_TRUE (sameTablesAsSharedBank());
        // A quarter period into the sine lies its peak, which must be exactly 1.
        EXPECT_EQ (bank().getTable (WaveTableBank::sineWave, 60)[N / 4], 1.0f) << "the tables sound";
    }
    else
    {
        int counts[WaveTableBank::numNotes];
        // The shared bank is made for 44.1 kHz and cannot serve here, so the counts are worked out
        // again for the new rate.
        EXPECT_EQ (bank().getDistinctCount(), WaveTableBank::computeHarmonicCounts (48000.0, counts));
        EXPECT_EQ (std::memcmp (bank().getHarmonicCounts(), counts, sizeof (counts)), 0);
    }

    bank().waitForBuildToEnd();
    const auto bytes = readWholeFile (cacheFile());
    // The table count of the bank is used because at 48 kHz the new file has another size than the
    // damaged one.
    EXPECT_EQ ((uint64_t) bytes.getSize(), WaveCache::fileBytes (bank().getTableCount()));
    EXPECT_EQ (wordAt (bytes, 0), WaveCache::magic);
    if (sampleRate == 44100.0) // the replacement holds the generated tables
        EXPECT_EQ (std::memcmp (static_cast<const char*> (bytes.getData()) + 24 + 46080, sharedBank().buffer.data(),
                                sharedBank().buffer.size() * sizeof (float)), 0);
    user.release();
}

// A new case in the switch runs only if its number is added here.
INSTANTIATE_TEST_SUITE_P (Cases, DamagedCache, ::testing::Values (0, 1, 2, 3, 4, 5));

// Opening a pipe waits for a writer; at the cache's place one used to hold the build, and
// with it every engine's going (a host's plug-in scan), for ever.
TEST_F (WaveTableBankTest, APipeAtTheCachePlaceNeitherHoldsTheBuildNorTheEnginesGoing)
{
    // mkfifo() does not create missing folders, so the bank's folder has to be there first.
    ASSERT_TRUE (dataHome.getChildFile ("ZOR").createDirectory());
    const std::string path = cacheFile().getFullPathName().toStdString();
    ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0);

    WaveTableBank::User user;
    auto thread = std::make_unique<LoadingThread> (user, 44100.0);
    thread->startThread();
    // Both conditions are needed: the tables are ready before the save ends, and the save also
    // meets the pipe. The wait is bounded, so a stuck build fails the test instead of hanging it.
    const bool built = zor::test::waitUntil ([] { return bank().isReady() && ! bank().isBuilding(); }, 60000);
    if (! built)
    {
        // A writer that comes and goes lets a reader stuck in the open go on, so the
        // engine can go and the failure is reported rather than the test held.
        const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // A non-blocking open for writing fails when nobody has the pipe open for reading, so
        // there may be nothing to close.
        if (writer >= 0)
            ::close (writer);
    }
    // The thread refers to `user` and has to end first. Both go before the ASSERT below, which
    // would otherwise leave the test with the engine still loaded.
    thread.reset();
    user.release();
    ASSERT_TRUE (built) << "the build is held by the pipe";
    EXPECT_EQ (bank().getLastSource(), WaveTableBank::Source::generated);

    // The new cache took the pipe's place.
    struct stat info {};
    // Looks at the directory entry itself, without opening it or following a link.
    ASSERT_EQ (::lstat (path.c_str(), &info), 0);
    EXPECT_TRUE (S_ISREG (info.st_mode));
    EXPECT_EQ ((uint64_t) info.st_size, WaveCache::fileBytes (6137));
}

TEST_F (WaveTableBankTest, StoppingTheOnlyEngineWhileBuildingEndsCleanly)
{
    WaveTableBank::User user;
    {
        LoadingThread thread (user, 44100.0);
        thread.startThread();
        // Also ends when the thread is done, so a build that starts and finishes between two looks
        // cannot hang the test.
        while (! bank().isBuilding() && ! thread.isDone())
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        // The destructor stops the thread while the tables are being built.
    }
    // Stopping the loading thread does not give the reference back; that takes the release below.
    EXPECT_TRUE (user.holdsReference());
    user.release(); // the engine goes: the build is stopped and the tables freed
    EXPECT_FALSE (bank().isBuilding());
    EXPECT_FALSE (bank().isReady());
    EXPECT_EQ (bank().getUserCount(), 0);
    // No partial cache file is left behind.
    const auto folder = dataHome.getChildFile ("ZOR");
    // The folder may be missing or empty, but a cache that is there must have its full size.
    if (folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            EXPECT_EQ ((uint64_t) f.getSize(), WaveCache::fileBytes (6137)) << f.getFullPathName();
}

// The counterpart of stopping mid-build: once the tables are ready, release() has to let the save
// finish. The file is checked right after it returns, with no further wait.
TEST_F (WaveTableBankTest, EngineGoingRightAfterTheTablesAreReadyStillLeavesTheCache)
{
    WaveTableBank::User user;
    load (user);
    ASSERT_TRUE (bank().isReady());
    user.release(); // possibly while the cache is being written
    EXPECT_FALSE (bank().isBuilding());
    EXPECT_EQ (cacheFile().getSize(), 201143328);
    EXPECT_EQ (dataHome.getChildFile ("ZOR").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (WaveTableBankTest, WithoutAFolderTheTablesAreBuiltAndBothFailuresReported)
{
    // Too long for the bank's path buffer, so neither the load nor the save gets a path.
    const std::string tooLong = "/" + std::string (1500, 'd');
    ScopedEnvironment home ("ZOR_DATA_HOME", tooLong.c_str());
    WaveTableBank::User user;
    ::testing::internal::CaptureStdout();
    load (user);
    // The save reports its failure after the tables are ready, so the capture must stay open until
    // the build has ended.
    bank().waitForBuildToEnd();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE (bank().isReady());
    EXPECT_EQ (bank().getLastSource(), WaveTableBank::Source::generated);
    // Compared letter for letter and in order: the load complains first, the save second.
    EXPECT_EQ (printed, "ZorCore::loadWave()- Unabled to load wave cache: path not found.\n"
                        "ZorCore::saveWaveCache() - Failed to obtain path.\n");
    user.release();
}

TEST_F (WaveTableBankTest, AnotherEngineStillGetsTheTablesWhenTheBuildingOneGoes)
{
    WaveTableBank::User first, second;
    // Held by pointer so that the thread can be destroyed in the middle of the test, before its
    // user.
    auto firstThread = std::make_unique<LoadingThread> (first, 44100.0);
    firstThread->startThread();
    // Makes sure `first` is the engine that starts the build before `second` arrives.
    while (! first.holdsReference())
        std::this_thread::sleep_for (std::chrono::microseconds (200));

    load (second); // ends at once: the first engine's build is under way
    EXPECT_EQ (bank().getUserCount(), 2);

    // The first engine is destroyed (a host replacing an instance) mid-build.
    firstThread.reset();
    // `second` still holds a reference, so this release must not stop the build or free its
    // tables.
    first.release();
    EXPECT_EQ (bank().getUserCount(), 1);

    EXPECT_TRUE (bank().waitUntilReady ({}));
    EXPECT_TRUE (second.tablesReady());
    EXPECT_TRUE (sameTablesAsSharedBank());
    bank().waitForBuildToEnd();
    second.release();
}

// Four threads load and release three times each, so the tables may be freed and loaded anew while
// other threads arrive.
TEST_F (WaveTableBankTest, EnginesComingAndGoingConcurrentlyNeverCorruptTheCount)
{
    // A ready cache lets the rounds load the tables instead of generating them.
    putSharedBankIntoCache();
    std::vector<std::thread> threads;
    std::atomic<int> readyCount { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&readyCount] {
            for (int round = 0; round < 3; ++round)
            {
                WaveTableBank::User user;
                // Declared after `user` and so destroyed before it: the thread has ended by the
                // time the reference is given back.
                LoadingThread thread (user, 44100.0);
                thread.startThread();
                while (! thread.isDone())
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                if (WaveTableBank::getInstance().waitUntilReady ({}) && user.tablesReady())
                {
                    // Reading a table while others come and go must be safe.
                    volatile float sum = 0.0f;
                    // The pointer is good only while `user` holds its reference, so it must not
                    // outlive this round.
                    const float* table = WaveTableBank::getInstance().getTable (0, 60);
                    for (int p = 0; p < N; p += 64)
                        sum = sum + table[p];
                    ++readyCount;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    // Asks for one successful round at least, not all twelve; the count of users afterwards is the
    // real check.
    EXPECT_GT (readyCount.load(), 0);
    // No release() is called in the rounds: the users gave back their references when they went
    // out of scope.
    EXPECT_EQ (bank().getUserCount(), 0);
    EXPECT_FALSE (bank().isReady());
}
