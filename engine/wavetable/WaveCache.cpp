#include "engine/wavetable/WaveCache.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "readers/RegularFile.h"

namespace WaveCache
{
namespace
{
    // Large transfers go in slices so that a stop request is noticed quickly.
    constexpr size_t sliceFloats = (size_t) 1 << 20;

    bool hostIsLittleEndian() noexcept
    {
        const uint32_t probe = 1;
        unsigned char first;
        std::memcpy (&first, &probe, 1);
        return first == 1;
    }

    uint32_t swapped (uint32_t v) noexcept
    {
        return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    }

    uint32_t fromLittleEndian (uint32_t v) noexcept { return hostIsLittleEndian() ? v : swapped (v); }

    void swapWords (void* data, size_t count) noexcept
    {
        if (hostIsLittleEndian())
            return;
        auto* words = static_cast<uint32_t*> (data);
        for (size_t i = 0; i < count; ++i)
            words[i] = swapped (words[i]);
    }

    struct FileCloser
    {
        void operator() (FILE* f) const noexcept { if (f != nullptr) std::fclose (f); }
    };

    bool readWord (FILE* f, uint32_t& value)
    {
        uint32_t raw;
        if (std::fread (&raw, 4, 1, f) != 1)
            return false;
        value = fromLittleEndian (raw);
        return true;
    }

    bool writeWord (FILE* f, uint32_t value)
    {
        const uint32_t raw = fromLittleEndian (value);
        return std::fwrite (&raw, 4, 1, f) == 1;
    }

    bool fail (std::string& error, const char* text)
    {
        error = text;
        return false;
    }
}

bool valuesFit (const float* values, size_t count) noexcept
{
    // Compared as bit patterns without the sign: for numbers their order is the order of
    // the magnitudes, and NaN and the infinities lie above every finite limit. Both are
    // below 2^31, so limit - magnitude turns negative (sets the top bit) exactly when a
    // value is too large. Eight independent lanes let the compiler do this in vector
    // registers, so the check costs little next to reading the file.
    uint32_t limit;
    std::memcpy (&limit, &maxMagnitude, 4);
    constexpr size_t lanes = 8;
    uint32_t over[lanes] = {};
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
    {
        for (size_t j = 0; j < lanes; ++j)
        {
            uint32_t bits;
            std::memcpy (&bits, values + i + j, 4);
            over[j] |= limit - (bits & 0x7fffffffu);
        }
    }
    for (; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, values + i, 4);
        over[0] |= limit - (bits & 0x7fffffffu);
    }
    uint32_t any = 0;
    for (uint32_t lane : over)
        any |= lane;
    return (any >> 31) == 0;
}

bool read (const std::string& filePath, int tableCount, float* buffer, const float** tables,
           std::string& error, const std::function<bool()>& shouldExit)
{
    struct stat info {};
    RegularFile::Failure failure;
    const int descriptor = RegularFile::openForReading (filePath.c_str(), info, failure);
    if (descriptor < 0)
        return fail (error, failure == RegularFile::Failure::notRegular ? "The file is not a regular file." : "Failed to open file.");

    std::unique_ptr<FILE, FileCloser> file (::fdopen (descriptor, "rb"));
    FILE* f = file.get();
    if (f == nullptr)
    {
        ::close (descriptor);
        return fail (error, "Failed to open file.");
    }

    uint32_t value = 0;
    if (! readWord (f, value))
        return fail (error, "Failed to read header.");
    if (value != magic)
        return fail (error, "The file is not wave cache.");

    if (! readWord (f, value))
        return fail (error, "Failed to read size.");
    if (value != sizeField (tableCount))
        return fail (error, "size is not valid");

    if (! readWord (f, value))
        return fail (error, "Failed to read version.");

    if (! readWord (f, value))
        return fail (error, "Failed to read # of waveforms.");
    if (value != (uint32_t) numWaves)
        return fail (error, "# of waveform mismatch.");

    if (! readWord (f, value))
        return fail (error, "Failed to read # of notes.");
    if (value != (uint32_t) numNotes)
        return fail (error, "# of notes mismatch.");

    if (! readWord (f, value))
        return fail (error, "Failed to read size of waveform data.");
    if (value != bufferBytes (tableCount))
        return fail (error, "wave buffer size mismatch.");

    std::vector<uint32_t> offsets ((size_t) numOffsets);
    if (std::fread (offsets.data(), 4, offsets.size(), f) != offsets.size())
        return fail (error, "Failed to read offset.");
    swapWords (offsets.data(), offsets.size());

    // An offset must leave a whole table inside the buffer; anything else would make
    // the oscillators read outside it.
    const uint64_t bufferFloats = (uint64_t) tableCount * tableSize;
    for (uint32_t offset : offsets)
        if ((uint64_t) offset + tableSize > bufferFloats)
            return fail (error, "Failed to read offset.");

    // A header can be intact over damaged data (or data that was never a table): such
    // values would play as silence or noise at every start, so they make the cache
    // unusable like a short file does. Each slice is checked while it is still in the
    // processor's cache.
    for (size_t done = 0; done < bufferFloats;)
    {
        if (shouldExit && shouldExit())
            return fail (error, "Loading was cancelled.");
        const size_t slice = std::min<size_t> (sliceFloats, (size_t) bufferFloats - done);
        if (std::fread (buffer + done, sizeof (float), slice, f) != slice)
            return fail (error, "Failed to read wave data.");
        swapWords (buffer + done, slice);
        if (! valuesFit (buffer + done, slice))
            return fail (error, "Wave data out of range.");
        done += slice;
    }

    for (int i = 0; i < numOffsets; ++i)
        tables[i] = buffer + offsets[(size_t) i];
    return true;
}

void createFolders (const std::string& path)
{
    for (size_t slash = path.find ('/', 1); ; slash = path.find ('/', slash + 1))
    {
        const std::string prefix = slash == std::string::npos ? path : path.substr (0, slash);
        if (! prefix.empty())
            ::mkdir (prefix.c_str(), 0755);
        if (slash == std::string::npos)
            break;
    }
}

bool write (const std::string& folderPath, const std::string& fileName, int tableCount,
            const float* buffer, const float* const* tables, std::string& error,
            const std::function<bool()>& shouldExit)
{
    createFolders (folderPath);

    const std::string separator = (! folderPath.empty() && folderPath.back() == '/') ? "" : "/";
    const std::string finalPath = folderPath + separator + fileName;

    // A unique temporary name, so two processes saving at once never share a file.
    std::vector<char> temporaryPath (finalPath.begin(), finalPath.end());
    for (char c : std::string (".XXXXXX"))
        temporaryPath.push_back (c);
    temporaryPath.push_back ('\0');

    const int descriptor = ::mkstemp (temporaryPath.data());
    if (descriptor < 0)
        return fail (error, "Failed to open file");
    ::fchmod (descriptor, 0644);

    FILE* f = ::fdopen (descriptor, "wb");
    if (f == nullptr)
    {
        ::close (descriptor);
        ::unlink (temporaryPath.data());
        return fail (error, "Failed to open file");
    }

    auto abandon = [&] (const char* text) {
        std::fclose (f);
        ::unlink (temporaryPath.data());
        return fail (error, text);
    };

    if (! writeWord (f, magic))                            return abandon ("Failed to write header.");
    if (! writeWord (f, (uint32_t) sizeField (tableCount))) return abandon ("Failed to write size.");
    if (! writeWord (f, version))                          return abandon ("Failed to write version.");
    if (! writeWord (f, (uint32_t) numWaves))              return abandon ("Failed to write # of waveforms.");
    if (! writeWord (f, (uint32_t) numNotes))              return abandon ("Failed to write # of notes.");
    if (! writeWord (f, (uint32_t) bufferBytes (tableCount))) return abandon ("Failed to write size of waveform buffer.");

    std::vector<uint32_t> offsets ((size_t) numOffsets);
    for (int i = 0; i < numOffsets; ++i)
        offsets[(size_t) i] = (uint32_t) (tables[i] - buffer);
    swapWords (offsets.data(), offsets.size());
    if (std::fwrite (offsets.data(), 4, offsets.size(), f) != offsets.size())
        return abandon ("Failed to write offset.");

    const size_t bufferFloats = (size_t) tableCount * tableSize;
    std::vector<float> swappedSlice;
    for (size_t done = 0; done < bufferFloats;)
    {
        if (shouldExit && shouldExit())
            return abandon ("Saving was cancelled.");
        const size_t slice = std::min (sliceFloats, bufferFloats - done);
        const float* source = buffer + done;
        if (! hostIsLittleEndian())
        {
            swappedSlice.assign (source, source + slice);
            swapWords (swappedSlice.data(), slice);
            source = swappedSlice.data();
        }
        if (std::fwrite (source, sizeof (float), slice, f) != slice)
            return abandon ("Failed to write wave data.");
        done += slice;
    }

    // Buffered data reaches the disk only here; a full disk shows up at this point.
    const bool flushed = std::fflush (f) == 0;
    const bool closed = std::fclose (f) == 0;
    if (! flushed || ! closed)
    {
        ::unlink (temporaryPath.data());
        return fail (error, "Failed to close file.");
    }

    if (std::rename (temporaryPath.data(), finalPath.c_str()) != 0)
    {
        ::unlink (temporaryPath.data());
        return fail (error, "Failed to replace the cache file.");
    }
    return true;
}

} // namespace WaveCache
