#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The wave cache file: a little-endian header, the 60 x 192 table offsets, the whole
// table buffer and a checksum of all of it.
//
//   0   magic 0x61637677 ("wvca")
//   4   size: bytes from the next field to the buffer's end = table count * 32768 + 46096
//   8   version 1
//   12  waveforms 60
//   16  notes 192
//   20  buffer size = table count * 32768
//   24  offsets, wave-major: the table's position in the buffer, in floats
//   24 + 46080  the buffer, table count * 8192 floats
//   then        checksum: the 64-bit XXH3 (seed 0) of every byte before it, 8 bytes
//
// Up to the buffer's end the layout is that of version 0, which had no checksum, so a
// reader of version 0 still takes these files. A version 0 file is refused and rebuilt:
// a power cut can leave a freshly written file as its header over zeros, and zeros are
// values a table can hold, so without a checksum such a file cannot be told from a good one.
namespace WaveCache
{
    constexpr uint32_t magic = 0x61637677;
    constexpr uint32_t version = 1;
    constexpr int numWaves = 60;
    constexpr int numNotes = 192;
    constexpr int tableSize = 8192;
    constexpr int numOffsets = numWaves * numNotes;
    constexpr int headerBytes = 24;
    constexpr int checksumBytes = 8;

    inline uint64_t bufferBytes (int tableCount) noexcept { return (uint64_t) tableCount * tableSize * 4; }
    inline uint64_t sizeField (int tableCount) noexcept { return bufferBytes (tableCount) + 46096; }
    inline uint64_t fileBytes (int tableCount) noexcept { return sizeField (tableCount) + 8 + checksumBytes; }

    // No table value the generator writes is larger in magnitude. The saw, triangle and
    // sine tables are scaled to a peak of exactly 1. An additive table is its wave's
    // harmonics summed up to the note's count, and over every count a sample rate can give
    // (1 to 8191) the largest value any of the 57 waves reaches is 1.0668 (LC_TC_MH_T8 at
    // 16 harmonics). The margin covers the rounding of the transform that sums them. A
    // checksum only shows that a file is whole, so a cache the generator did not make
    // (values scaled up, foreign tables) is caught here and rebuilt: it would play louder
    // than the program's sounds are made for and clip. Random bytes read as floats exceed
    // it about half the time, so a table of them never passes.
    constexpr float maxMagnitude = 1.125f;

    // True when each of the `count` values is a number (not NaN, not infinite) no larger
    // in magnitude than maxMagnitude.
    bool valuesFit (const float* values, size_t count) noexcept;

    // Reads `filePath` into buffer (tableCount * tableSize floats) and sets the table
    // pointers from its offsets. Only a regular file is read (a pipe or a device at the
    // path is refused without waiting for it). The pointers are only touched when the
    // whole file was read, every value fits (valuesFit) and the checksum matches. On
    // failure returns false with a one-line text in `error`.
    bool read (const std::string& filePath, int tableCount, float* buffer, const float** tables,
               std::string& error, const std::function<bool()>& shouldExit = {});

    // Writes the cache as `fileName` in `folderPath`, creating missing folders (0755).
    // The data goes to a temporary file in the same folder first, which replaces the
    // cache only after every write, the sync to the disk and the close have succeeded
    // (the folder is synced after the rename); on any failure the temporary file is
    // removed and the old cache (if any) stays as it was.
    bool write (const std::string& folderPath, const std::string& fileName, int tableCount,
                const float* buffer, const float* const* tables, std::string& error,
                const std::function<bool()>& shouldExit = {});

    // Creates every missing folder along `path` with permissions 0755; failures ignored.
    void createFolders (const std::string& path);
}
