// libFuzzer entry for the wave cache reader: a damaged or foreign "wavecache.dat" must be
// refused with a text, and an accepted one must leave every table pointer on a whole table
// inside the buffer and hold only values a table can hold (numbers within
// WaveCache::maxMagnitude), checked here apart from the reader's own check. A bank of one
// table keeps the files small. A mutation nearly never keeps the checksum in the last eight
// bytes right, so each input is read a second time with the checksum made to match: the
// checks behind it are reached by every mutation.
//
//   ninja -C <build> wave_cache_fuzzer
//   <build>/tools/fuzz/wave_cache_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/wavecache

#include "tools/fuzz/FuzzSupport.h"

#include "engine/wavetable/WaveCache.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
void readAndCheck(const uint8_t* data, size_t size)
{
    constexpr int tableCount = 1;
    static std::vector<float> buffer((size_t) tableCount * WaveCache::tableSize);
    static std::vector<const float*> tables((size_t) WaveCache::numOffsets);

    const auto file = zor::fuzz::writeScratchFile(data, size);
    std::fill(tables.begin(), tables.end(), nullptr);
    std::string error;
    if (!WaveCache::read(file.getFullPathName().toStdString(), tableCount, buffer.data(), tables.data(), error))
    {
        if (error.empty())
            __builtin_trap();
        return;
    }
    for (const float* t : tables)
        if (t < buffer.data() || t + WaveCache::tableSize > buffer.data() + buffer.size())
            __builtin_trap();
    for (float value : buffer)
        if (!std::isfinite(value) || std::fabs(value) > WaveCache::maxMagnitude)
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readAndCheck(data, size);

    if (size >= (size_t) WaveCache::checksumBytes)
    {
        std::vector<uint8_t> matching(data, data + size);
        const size_t covered = size - WaveCache::checksumBytes;
        const uint64_t checksum = XXH3_64bits(matching.data(), covered);
        for (int i = 0; i < WaveCache::checksumBytes; ++i)
            matching[covered + (size_t) i] = (uint8_t) (checksum >> (8 * i));
        if (!std::equal(matching.begin(), matching.end(), data))
            readAndCheck(matching.data(), size);
    }
    return 0;
}
