/*
 * Checks the wave cache's file format by writing banks to a test folder, reading them back and
 * comparing bytes, pointers and error texts. The full-size bank proves the real layout, while
 * small banks and hand-built headers keep the damage cases cheap. Reads go through a helper that
 * starts with null table pointers, so a test can see whether a failed read touched them. The other
 * tests cover interrupted and failing writes, stop requests and the range of values a table may
 * hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <random>
#include <sys/resource.h>

#include <xxhash.h>

#include "SharedBank.h"
#include "TestFolders.h"
#include "engine/wavetable/HarmonicData.h"
#include "engine/wavetable/WaveCache.h"
#include "engine/wavetable/WaveTableGenerator.h"

namespace
{
    constexpr int N = WaveTableBank::tableSize;
    // Six 32-bit words come before the offsets: magic, size, version, waves, notes and buffer
    // bytes.
    constexpr size_t offsetsStart = 24;
    // 60 waves times 192 notes make 11520 offsets of four bytes, which is 46080 bytes, so the
    // table data starts at byte 46104.
    constexpr size_t bufferStart = 24 + 46080;

    // A failed write is recorded but does not stop the caller: the path comes back either way.
    std::string writeSharedBankCache (const juce::File& folder)
    {
        const auto& bank = sharedBank();
        std::string error;
        EXPECT_TRUE (WaveCache::write (folder.getFullPathName().toStdString(), "wavecache.dat", bank.tableCount,
                                       bank.buffer.data(), bank.tables.data(), error)) << error;
        return folder.getChildFile ("wavecache.dat").getFullPathName().toStdString();
    }

    struct ReadResult
    {
        bool ok;
        std::string error;
        // Not owned: it points into the one buffer shared by all calls of readCache(), so the next
        // read may overwrite or move what it shows.
        const float* buffer;
        std::vector<const float*> tables;
    };

    // One destination buffer for every read of the process (the damage cases fail
    // before they touch it, so they cost nothing).
    float* readBuffer (int tableCount)
    {
        static std::vector<float> buffer;
        // A resize to the same count leaves the storage where it is, which lets readCache() call
        // this twice and get the same address.
        buffer.resize ((size_t) tableCount * N);
        return buffer.data();
    }

    ReadResult readCache (const std::string& path, int tableCount)
    {
        ReadResult r;
        r.buffer = readBuffer (tableCount);
        // Null marks an entry the read has not set; the tests of failed reads rely on it.
        r.tables.assign ((size_t) WaveCache::numOffsets, nullptr);
        r.ok = WaveCache::read (path, tableCount, readBuffer (tableCount), r.tables.data(), r.error);
        return r;
    }

    // A bank of one table that every note of every wave uses: a small file for the
    // tests that are not about the full size.
    struct TinyBank
    {
        // Every pointer leads to the first table, even when `count` is larger. A test that needs a
        // second table in use has to redirect an entry itself.
        explicit TinyBank (int count = 1) : tableCount (count), buffer ((size_t) count * N, 0.25f),
                                            tables ((size_t) WaveCache::numOffsets, buffer.data()) {}
        int tableCount;
        // Must stay declared before `tables`: members are initialised in this order, and `tables`
        // takes its pointers from the finished buffer.
        std::vector<float> buffer;
        std::vector<const float*> tables;
    };

    // A header and offsets as the bank writes them, without the table data.
    juce::MemoryBlock validHead (int tableCount)
    {
        juce::MemoryOutputStream out;
        // The order of the words is the order in the file, and writeInt() stores each one
        // little-endian.
        for (uint32_t word : { WaveCache::magic, (uint32_t) WaveCache::sizeField (tableCount), WaveCache::version, 60u, 192u,
                               (uint32_t) WaveCache::bufferBytes (tableCount) })
            out.writeInt ((int) word);
        // Offsets count floats, not bytes. Each is a whole number of tables and stays inside the
        // buffer: with two tables they alternate between 0 and 8192.
        for (int i = 0; i < WaveCache::numOffsets; ++i)
            out.writeInt ((i % std::min (tableCount, 192)) * N);
        return out.getMemoryBlock();
    }

    // Overwrites four bytes in place, lowest byte first, as the file stores its words. The block
    // must already reach to `offset` + 4.
    void putWord (juce::MemoryBlock& block, size_t offset, uint32_t value)
    {
        for (int b = 0; b < 4; ++b)
            block[offset + (size_t) b] = (char) ((value >> (8 * b)) & 0xff);
    }
}

// Pins the format with literal numbers instead of the constants of the code under test, so a
// change of layout cannot pass unnoticed by changing both sides.
TEST (WaveCache, FileHasTheExactLayoutAndReadsBackIdentically)
{
    const auto folder = freshTestFolder ("layout");
    const auto& bank = sharedBank();
    const std::string path = writeSharedBankCache (folder);

    const juce::File file (path);
    // 6137 tables of 32768 bytes plus the 46104 bytes before them make 201143320; the checksum
    // adds 8.
    ASSERT_EQ (file.getSize(), 201143320 + 8);
    EXPECT_EQ ((uint64_t) file.getSize(), WaveCache::fileBytes (6137));

    const auto bytes = readWholeFile (file);
    EXPECT_EQ (std::memcmp (bytes.getData(), "wvca", 4), 0);
    EXPECT_EQ (wordAt (bytes, 0), 0x61637677u);
    // The size field leaves out the first two words and the checksum: 201143320 - 8 is 6137 *
    // 32768 + 46096.
    EXPECT_EQ (wordAt (bytes, 4), 6137u * 32768u + 46096u);
    EXPECT_EQ (wordAt (bytes, 8), 1u);
    EXPECT_EQ (wordAt (bytes, 12), 60u);
    EXPECT_EQ (wordAt (bytes, 16), 192u);
    EXPECT_EQ (wordAt (bytes, 20), 6137u * 32768u);

    // Offsets are wave-major, in floats.
    for (int wave : { 0, 1, 2, 3, 59 })
        for (int note : { 0, 60, 191 })
            EXPECT_EQ (wordAt (bytes, offsetsStart + 4 * (size_t) (wave * 192 + note)),
                       (uint32_t) (bank.table (wave, note) - bank.buffer.data())) << wave << " " << note;
    // The 104 saw and 104 triangle tables come first, so the sine's single table is number 208.
    EXPECT_EQ (wordAt (bytes, offsetsStart + 4 * (2 * 192)), (uint32_t) (2 * 104 * N)); // the sine
    EXPECT_EQ (std::memcmp (static_cast<const char*> (bytes.getData()) + bufferStart, bank.buffer.data(),
                            bank.buffer.size() * sizeof (float)), 0);

    // The last eight bytes: the 64-bit XXH3 of every byte before them, little-endian.
    const uint64_t checksum = XXH3_64bits (bytes.getData(), 201143320);
    // The low half of the checksum comes first, then the high half.
    EXPECT_EQ (wordAt (bytes, 201143320), (uint32_t) checksum);
    EXPECT_EQ (wordAt (bytes, 201143324), (uint32_t) (checksum >> 32));

    const auto loaded = readCache (path, bank.tableCount);
    ASSERT_TRUE (loaded.ok) << loaded.error;
    EXPECT_EQ (std::memcmp (loaded.buffer, bank.buffer.data(), bank.buffer.size() * sizeof (float)), 0);
    // The two banks lie at different addresses, so the distances from each buffer's start are
    // compared instead of the pointers.
    for (size_t i = 0; i < loaded.tables.size(); ++i)
        ASSERT_EQ (loaded.tables[i] - loaded.buffer, bank.tables[i] - bank.buffer.data()) << i;

    // One byte short: the data cannot be read, and the pointers stay untouched.
    ASSERT_EQ (::truncate (path.c_str(), 201143320 - 1), 0);
    // The cut takes the checksum away as well, but the table data is read before it, so its error
    // is the one reported.
    const auto shortened = readCache (path, bank.tableCount);
    EXPECT_FALSE (shortened.ok);
    EXPECT_EQ (shortened.error, "Failed to read wave data.");
    EXPECT_EQ (shortened.tables[0], nullptr);

    folder.deleteRecursively();
}

// Each case changes a header and offset block that has no table data behind it. A check that
// missed its damage would therefore end in "Failed to read wave data.", so the expected text shows
// which check caught the case.
TEST (WaveCache, EveryDamageIsReportedWithItsText)
{
    const auto folder = freshTestFolder ("damage");
    const int tableCount = 6137;
    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        const char* error;
    };
    // 6078 is 59 * 103 + 1, the table count for one distinct count fewer. The last start that fits
    // is 6137 * 8192 - 8192, so the offset ending in - 8191 lets a table run one float past the
    // end. Entry 11519 is the last offset. The cuts from "two bytes" to "cut in offsets" each stop
    // halfway through a word.
    const std::vector<Case> cases {
        { "wrong magic", [] (auto& b) { putWord (b, 0, 0x61637678); }, "The file is not wave cache." },
        { "size from another distinct count", [] (auto& b) { putWord (b, 4, 6078u * 32768u + 46096u); }, "size is not valid" },
        { "59 waveforms", [] (auto& b) { putWord (b, 12, 59); }, "# of waveform mismatch." },
        { "128 notes", [] (auto& b) { putWord (b, 16, 128); }, "# of notes mismatch." },
        { "buffer size", [] (auto& b) { putWord (b, 20, 6137u * 32768u - 4); }, "wave buffer size mismatch." },
        { "offset past the buffer", [] (auto& b) { putWord (b, offsetsStart + 40, 6137u * 8192u - 8191u); }, "Failed to read offset." },
        { "huge offset", [] (auto& b) { putWord (b, offsetsStart + 4 * 11519, 0xffffffffu); }, "Failed to read offset." },
        { "empty", [] (auto& b) { b.setSize (0); }, "Failed to read header." },
        { "two bytes", [] (auto& b) { b.setSize (2); }, "Failed to read header." },
        { "cut in size", [] (auto& b) { b.setSize (6); }, "Failed to read size." },
        { "cut in version", [] (auto& b) { b.setSize (10); }, "Failed to read version." },
        { "cut in waveforms", [] (auto& b) { b.setSize (14); }, "Failed to read # of waveforms." },
        { "cut in notes", [] (auto& b) { b.setSize (18); }, "Failed to read # of notes." },
        { "cut in buffer size", [] (auto& b) { b.setSize (22); }, "Failed to read size of waveform data." },
        { "cut in offsets", [] (auto& b) { b.setSize (offsetsStart + 4 * 11519 + 2); }, "Failed to read offset." },
        { "no table data", [] (auto&) {}, "Failed to read wave data." },
        { "version 0, which has no checksum", [] (auto& b) { putWord (b, 8, 0); }, "version mismatch." },
        { "a later version", [] (auto& b) { putWord (b, 8, 2); }, "version mismatch." },
    };

    const auto file = folder.getChildFile ("wavecache.dat");
    for (const auto& c : cases)
    {
        // A fresh block for each case keeps one damage from hiding behind an earlier one.
        auto block = validHead (tableCount);
        c.damage (block);
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()) || block.getSize() == 0);
        // The empty case needs a file that exists with no bytes in it; a missing one would give
        // "Failed to open file." instead.
        if (block.getSize() == 0)
            ASSERT_TRUE (file.replaceWithText (""));
        const auto r = readCache (file.getFullPathName().toStdString(), tableCount);
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_EQ (r.error, c.error) << c.what;
    }

    const auto missing = readCache (folder.getChildFile ("none.dat").getFullPathName().toStdString(), tableCount);
    EXPECT_FALSE (missing.ok);
    EXPECT_EQ (missing.error, "Failed to open file.");

    folder.deleteRecursively();
}

// Damage that leaves every value one a table can hold is only seen by the checksum.
TEST (WaveCache, DataThatDoesNotMatchItsChecksumIsRefused)
{
    const auto folder = freshTestFolder ("checksum");
    const auto file = folder.getChildFile ("wavecache.dat");
    const std::string path = file.getFullPathName().toStdString();
    const int tableCount = 2;
    const size_t fileSize = (size_t) WaveCache::fileBytes (tableCount);
    TinyBank tiny (tableCount);
    // A value whose sign is flipped below; -0.5 and 0.5 are both in range, so the range check
    // cannot tell them apart.
    tiny.buffer[5] = -0.5f;
    // Gives entry 7 the offset 8192. Changing it to 0 later still names a real table and passes
    // the offset check.
    tiny.tables[7] = tiny.buffer.data() + N;
    std::string error;
    ASSERT_TRUE (WaveCache::write (folder.getFullPathName().toStdString(), "wavecache.dat", tableCount,
                                   tiny.buffer.data(), tiny.tables.data(), error)) << error;
    const auto written = readWholeFile (file);
    ASSERT_EQ (written.getSize(), fileSize);

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        const char* error;
    };
    // -0.5 is stored as 00 00 00 bf, so writing 3f to the fourth byte clears the sign. The first
    // case also zeroes the stored checksum, and zeros are values a table can hold. The last two
    // cases leave seven bytes and none of the checksum.
    const std::vector<Case> cases {
        { "data past the first bytes lost (zeros)", [] (auto& b) { std::memset (static_cast<char*> (b.getData()) + bufferStart + 64, 0, b.getSize() - bufferStart - 64); }, "Checksum mismatch." },
        { "one value changed", [] (auto& b) { b[bufferStart + 4 * 5 + 3] = (char) 0x3f; }, "Checksum mismatch." }, // -0.5 -> 0.5
        { "one offset moved to another table", [] (auto& b) { putWord (b, offsetsStart + 4 * 7, 0); }, "Checksum mismatch." },
        { "checksum zeros", [fileSize] (auto& b) { putWord (b, fileSize - 8, 0); putWord (b, fileSize - 4, 0); }, "Checksum mismatch." },
        { "checksum cut", [] (auto& b) { b.setSize (b.getSize() - 1); }, "Failed to read checksum." },
        { "no checksum", [] (auto& b) { b.setSize (b.getSize() - 8); }, "Failed to read checksum." },
    };

    for (const auto& c : cases)
    {
        auto block = written;
        c.damage (block);
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        const auto r = readCache (path, tableCount);
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_EQ (r.error, c.error) << c.what;
        // Pointers may be handed out only after the checksum has matched.
        EXPECT_EQ (r.tables[0], nullptr) << c.what;
    }

    // Putting the untouched bytes back shows that the damage caused the failures, not the
    // rewriting of the file.
    ASSERT_TRUE (file.replaceWithData (written.getData(), written.getSize()));
    const auto intact = readCache (path, tableCount);
    ASSERT_TRUE (intact.ok) << intact.error;
    EXPECT_EQ (intact.buffer[5], -0.5f);
    EXPECT_EQ (intact.tables[7], intact.buffer + N);
    folder.deleteRecursively();
}

// Three folder levels are missing below the test folder, and the write has to make them all.
TEST (WaveCache, WriteCreatesMissingFolders)
{
    const auto folder = freshTestFolder ("folders");
    const auto nested = folder.getChildFile ("a/b/ZOR");
    TinyBank tiny;
    std::string error;
    ASSERT_TRUE (WaveCache::write (nested.getFullPathName().toStdString(), "wavecache.dat", 1, tiny.buffer.data(),
                                   tiny.tables.data(), error)) << error;
    EXPECT_EQ ((uint64_t) nested.getChildFile ("wavecache.dat").getSize(), WaveCache::fileBytes (1));
    // A single entry means that no temporary file stayed beside the cache.
    EXPECT_EQ (nested.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    folder.deleteRecursively();
}

// A write has to leave the cache's name alone until the new data is complete; otherwise a failure
// half-way would cost the user the old cache.
TEST (WaveCache, FailedWriteKeepsTheOldCacheAndLeavesNoPartialFile)
{
    const auto folder = freshTestFolder ("failed-write");
    const auto cache = folder.getChildFile ("wavecache.dat");
    ASSERT_TRUE (cache.replaceWithText ("the previous cache"));
    const auto& bank = sharedBank();

    // A file size limit makes the writes fail part-way, as a full disk would.
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
    // write call fails with an error instead.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // One megabyte is far below the 201 MB of the bank. Only the soft limit is lowered, because an
    // ordinary process can raise that again.
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    std::string error;
    const bool written = WaveCache::write (folder.getFullPathName().toStdString(), "wavecache.dat", bank.tableCount,
                                           bank.buffer.data(), bank.tables.data(), error);
    // Restored before anything is checked, and the limit before the handler, so no later write can
    // meet the limit with the default signal action back in place.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written);
    // Buffered output may notice the failure while writing or only when closing, so both texts
    // count.
    EXPECT_TRUE (error == "Failed to write wave data." || error == "Failed to close file.") << error;
    EXPECT_EQ (cache.loadFileAsString(), "the previous cache");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder that is a file cannot take the cache.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_FALSE (WaveCache::write (blocker.getFullPathName().toStdString(), "wavecache.dat", bank.tableCount,
                                    bank.buffer.data(), bank.tables.data(), error));
    // The write's text has no full stop, unlike the "Failed to open file." of a read.
    EXPECT_EQ (error, "Failed to open file");

    folder.deleteRecursively();
}

// A stop request must leave nothing half-done: no file from a write, no pointers from a read.
TEST (WaveCache, StopRequestEndsReadAndWrite)
{
    const auto folder = freshTestFolder ("stop");
    TinyBank bank (300); // more than two transfer slices
    const std::string folderPath = folder.getFullPathName().toStdString();
    std::string error;
    int asked = 0;
    // The callback answers true on its third call. A count of exactly 3 shows that the transfer
    // asked between slices and did not go on after the yes.
    EXPECT_FALSE (WaveCache::write (folderPath, "wavecache.dat", bank.tableCount, bank.buffer.data(), bank.tables.data(),
                                    error, [&] { return ++asked > 2; }));
    EXPECT_EQ (asked, 3);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    ASSERT_TRUE (WaveCache::write (folderPath, "wavecache.dat", bank.tableCount, bank.buffer.data(), bank.tables.data(), error));
    // Own buffers instead of readCache(), which has no parameter for a stop callback.
    std::vector<float> buffer ((size_t) bank.tableCount * N);
    std::vector<const float*> tables ((size_t) WaveCache::numOffsets, nullptr);
    const std::string path = folderPath + "/wavecache.dat";
    asked = 0;
    EXPECT_FALSE (WaveCache::read (path, bank.tableCount, buffer.data(), tables.data(), error, [&] { return ++asked > 2; }));
    EXPECT_EQ (asked, 3);
    EXPECT_EQ (tables[0], nullptr);
    // The same buffers are used again, so a stopped read must not spoil its destination for the
    // next one.
    EXPECT_TRUE (WaveCache::read (path, bank.tableCount, buffer.data(), tables.data(), error));
    EXPECT_EQ (tables[0], buffer.data());
    // The last float of the last table shows that the data was read through to its end.
    EXPECT_EQ (buffer.back(), 0.25f);
    folder.deleteRecursively();
}

// The write accepts these values and gives them a matching checksum, so the range check of the
// read is what has to refuse them.
TEST (WaveCache, ValuesNoTableCanHoldAreRefusedAndTheEdgesAccepted)
{
    const auto folder = freshTestFolder ("values");
    const auto file = folder.getChildFile ("wavecache.dat");
    const std::string path = file.getFullPathName().toStdString();
    const int tableCount = 2;
    const size_t floats = (size_t) tableCount * N;
    const float limit = WaveCache::maxMagnitude;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        size_t at;    // position of the one odd value
        float value;
        bool accepted;
    };
    // The positions cover both ends of the data, the last float of the first table (8191) and
    // places inside the second. nextafter() gives the closest float beyond the limit, so the
    // comparison is tested at its exact edge.
    const Case cases[] {
        { "NaN first", 0, nan, false },
        { "NaN last", floats - 1, nan, false },
        { "negative NaN", 100, -nan, false },
        { "signalling NaN", 8191, std::numeric_limits<float>::signaling_NaN(), false },
        { "infinity", N + 3, inf, false },
        { "minus infinity", N + 4, -inf, false },
        { "huge", 77, 1.0e30f, false },
        { "just above the limit", 9000, std::nextafter (limit, inf), false },
        { "just below minus the limit", 9001, -std::nextafter (limit, inf), false },
        { "the limit", 9002, limit, true },
        { "minus the limit", 9003, -limit, true },
        { "minus zero", 5, -0.0f, true },
        { "smallest subnormal", 6, std::numeric_limits<float>::denorm_min(), true },
    };

    for (const auto& c : cases)
    {
        TinyBank tiny (tableCount);
        tiny.buffer[c.at] = c.value;
        std::string error;
        ASSERT_TRUE (WaveCache::write (folder.getFullPathName().toStdString(), "wavecache.dat", tableCount,
                                       tiny.buffer.data(), tiny.tables.data(), error)) << error;
        const auto r = readCache (path, tableCount);
        EXPECT_EQ (r.ok, c.accepted) << c.what;
        if (c.accepted)
        {
            // Bytes are compared because -0.0f equals 0.0f as a number, and a lost sign would go
            // unseen.
            EXPECT_EQ (std::memcmp (r.buffer, tiny.buffer.data(), floats * sizeof (float)), 0) << c.what;
        }
        else
        {
            EXPECT_EQ (r.error, "Wave data out of range.") << c.what;
            EXPECT_EQ (r.tables[0], nullptr) << c.what;
        }
    }

    // Random bytes behind a valid header and offsets: about every other one reads as a
    // float too large for a table, so a cache of them is never taken.
    std::mt19937 random (42);
    for (int round = 0; round < 4; ++round)
    {
        auto block = validHead (tableCount);
        for (size_t i = 0; i < floats; ++i)
        {
            const uint32_t word = random();
            block.append (&word, 4);
        }
        // No checksum follows the data, yet the range error is expected: the values are judged
        // before the checksum is read.
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        const auto r = readCache (path, tableCount);
        EXPECT_FALSE (r.ok) << round;
        EXPECT_EQ (r.error, "Wave data out of range.") << round;
    }

    folder.deleteRecursively();
}

TEST (WaveCache, EveryValueTheGeneratorCanWritePassesTheCheck)
{
    // An additive table is its wave's harmonics summed up to the note's count (read where the
    // generator reads them), and some sample rate gives any count. The largest value over
    // every wave and count must stay under the limit, or a cache the program wrote itself
    // would be refused and rebuilt at every start at that rate.
    constexpr int mask = N - 1;
    std::vector<double> sine ((size_t) N);
    for (int p = 0; p < N; ++p)
        sine[(size_t) p] = std::sin (2.0 * M_PI * p / N);
    std::vector<float> a ((size_t) HarmonicData::numEntries), b ((size_t) HarmonicData::numEntries);
    std::vector<double> sum ((size_t) N);
    double largest = 0.0;
    // Harmonics are added in rising order and the peak is taken after each one, so every partial
    // sum is seen, and with it every harmonic count a note can have.
    for (int wave = 0; wave < HarmonicData::numWaves; ++wave)
    {
        HarmonicData::fill (wave, a.data(), b.data());
        std::fill (sum.begin(), sum.end(), 0.0);
        for (int k = 1; k < HarmonicData::numEntries; ++k)
        {
            // A harmonic with two zero coefficients leaves the sum as it was, so its peak has
            // already been counted.
            if (a[(size_t) k] == 0.0f && b[(size_t) k] == 0.0f)
                continue;
            for (int p = 0; p < N; ++p)
            {
                const auto at = WaveTableGenerator::singlePrecisionProduct (p, k);
                // The cosine is read from the sine table a quarter period ahead: N / 4 = 2048
                // entries.
                sum[(size_t) p] += a[(size_t) k] * sine[(size_t) (at & mask)] + b[(size_t) k] * sine[(size_t) ((at + N / 4) & mask)];
                largest = std::max (largest, std::abs (sum[(size_t) p]));
            }
        }
    }
    // Pins the measured peak, so a change in the harmonic data shows up here even if it stays
    // under the limit.
    EXPECT_NEAR (largest, 1.0668, 0.0001);
    // Asks for five percent of headroom: 1.0668 * 1.05 is about 1.120, and the limit must lie
    // above that.
    EXPECT_LT (largest * 1.05, WaveCache::maxMagnitude);

    const auto& bank = sharedBank();
    // The sum above covers the additive waves alone; the finished bank brings waves 0 to 2 through
    // the real check as well.
    EXPECT_TRUE (WaveCache::valuesFit (bank.buffer.data(), bank.buffer.size()));
}
