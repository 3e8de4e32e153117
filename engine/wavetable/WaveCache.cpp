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

#include <xxhash.h>
#if defined (__x86_64__)
    #include <xxh_x86dispatch.h>
#endif

#include "readers/RegularFile.h"

namespace WaveCache
{
namespace
{
    // Large transfers go in slices so that a stop request is noticed quickly.
    constexpr size_t sliceFloats = (size_t) 1 << 20;

    // A slice is checked in parts that fit the processor's second-level cache.
    constexpr size_t checkFloats = (size_t) 1 << 16;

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

    // The checksum of the bytes as they are in the file, taken as they pass.
    struct Checksum
    {
        Checksum() : state (XXH3_createState())
        {
            if (state != nullptr)
                XXH3_64bits_reset (state.get());
        }

        bool valid() const noexcept { return state != nullptr; }
        void add (const void* bytes, size_t count) noexcept
        {
#if defined (__x86_64__)
            // The library picks the widest vector unit the processor has: about four times
            // its portable speed, which keeps a load close to the time the reading takes.
            XXH3_64bits_update_dispatch (state.get(), bytes, count);
#else
            XXH3_64bits_update (state.get(), bytes, count);
#endif
        }
        uint64_t value() const noexcept { return XXH3_64bits_digest (state.get()); }

    private:
        struct Free
        {
            void operator() (XXH3_state_t* s) const noexcept { XXH3_freeState (s); }
        };
        std::unique_ptr<XXH3_state_t, Free> state;
    };

    bool readWord (FILE* f, uint32_t& value, Checksum& checksum)
    {
        uint32_t raw;
        if (std::fread (&raw, 4, 1, f) != 1)
            return false;
        checksum.add (&raw, 4);
        value = fromLittleEndian (raw);
        return true;
    }

    bool writeWord (FILE* f, uint32_t value, Checksum& checksum)
    {
        const uint32_t raw = fromLittleEndian (value);
        checksum.add (&raw, 4);
        return std::fwrite (&raw, 4, 1, f) == 1;
    }

    void checksumToBytes (uint64_t value, unsigned char* bytes) noexcept
    {
        for (int i = 0; i < checksumBytes; ++i)
            bytes[i] = (unsigned char) (value >> (8 * i));
    }

    // Makes a rename in the folder last: until the folder is on the disk, a power cut can
    // bring back the old cache, or none.
    void syncFolder (const std::string& folderPath)
    {
        const int descriptor = ::open (folderPath.empty() ? "/" : folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0)
        {
            ::fsync (descriptor);
            ::close (descriptor);
        }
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

    Checksum checksum;
    if (! checksum.valid())
        return fail (error, "Failed to open file.");

    uint32_t value = 0;
    if (! readWord (f, value, checksum))
        return fail (error, "Failed to read header.");
    if (value != magic)
        return fail (error, "The file is not wave cache.");

    if (! readWord (f, value, checksum))
        return fail (error, "Failed to read size.");
    if (value != sizeField (tableCount))
        return fail (error, "size is not valid");

    if (! readWord (f, value, checksum))
        return fail (error, "Failed to read version.");
    if (value != version)
        return fail (error, "version mismatch.");

    if (! readWord (f, value, checksum))
        return fail (error, "Failed to read # of waveforms.");
    if (value != (uint32_t) numWaves)
        return fail (error, "# of waveform mismatch.");

    if (! readWord (f, value, checksum))
        return fail (error, "Failed to read # of notes.");
    if (value != (uint32_t) numNotes)
        return fail (error, "# of notes mismatch.");

    if (! readWord (f, value, checksum))
        return fail (error, "Failed to read size of waveform data.");
    if (value != bufferBytes (tableCount))
        return fail (error, "wave buffer size mismatch.");

    std::vector<uint32_t> offsets ((size_t) numOffsets);
    if (std::fread (offsets.data(), 4, offsets.size(), f) != offsets.size())
        return fail (error, "Failed to read offset.");
    checksum.add (offsets.data(), offsets.size() * 4);
    swapWords (offsets.data(), offsets.size());

    // An offset must leave a whole table inside the buffer; anything else would make
    // the oscillators read outside it.
    const uint64_t bufferFloats = (uint64_t) tableCount * tableSize;
    for (uint32_t offset : offsets)
        if ((uint64_t) offset + tableSize > bufferFloats)
            return fail (error, "Failed to read offset.");

    // A header can be intact over damaged data (or data that was never a table): such
    // values would play as silence or noise at every start, so they make the cache
    // unusable like a short file does. Values no table holds are caught by their range;
    // values a table could hold (zeros where a power cut lost the data) by the checksum.
    // Each slice is checked while it is still in the processor's cache, in parts small
    // enough that the range check leaves them in its nearest caches for the checksum:
    // the checksum then adds about a tenth to the load instead of a quarter.
    for (size_t done = 0; done < bufferFloats;)
    {
        if (shouldExit && shouldExit())
            return fail (error, "Loading was cancelled.");
        const size_t slice = std::min<size_t> (sliceFloats, (size_t) bufferFloats - done);
        if (std::fread (buffer + done, sizeof (float), slice, f) != slice)
            return fail (error, "Failed to read wave data.");
        for (size_t part = 0; part < slice; part += checkFloats)
        {
            float* values = buffer + done + part;
            const size_t count = std::min (checkFloats, slice - part);
            if (! hostIsLittleEndian()) // the checksum is of the bytes as the file has them
            {
                checksum.add (values, count * sizeof (float));
                swapWords (values, count);
            }
            if (! valuesFit (values, count))
                return fail (error, "Wave data out of range.");
            if (hostIsLittleEndian())
                checksum.add (values, count * sizeof (float));
        }
        done += slice;
    }

    unsigned char stored[checksumBytes], expected[checksumBytes];
    if (std::fread (stored, 1, checksumBytes, f) != (size_t) checksumBytes)
        return fail (error, "Failed to read checksum.");
    checksumToBytes (checksum.value(), expected);
    if (std::memcmp (stored, expected, checksumBytes) != 0)
        return fail (error, "Checksum mismatch.");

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

    Checksum checksum;
    if (! checksum.valid())
        return abandon ("Failed to open file");

    if (! writeWord (f, magic, checksum))                            return abandon ("Failed to write header.");
    if (! writeWord (f, (uint32_t) sizeField (tableCount), checksum)) return abandon ("Failed to write size.");
    if (! writeWord (f, version, checksum))                          return abandon ("Failed to write version.");
    if (! writeWord (f, (uint32_t) numWaves, checksum))              return abandon ("Failed to write # of waveforms.");
    if (! writeWord (f, (uint32_t) numNotes, checksum))              return abandon ("Failed to write # of notes.");
    if (! writeWord (f, (uint32_t) bufferBytes (tableCount), checksum)) return abandon ("Failed to write size of waveform buffer.");

    std::vector<uint32_t> offsets ((size_t) numOffsets);
    for (int i = 0; i < numOffsets; ++i)
        offsets[(size_t) i] = (uint32_t) (tables[i] - buffer);
    swapWords (offsets.data(), offsets.size());
    checksum.add (offsets.data(), offsets.size() * 4);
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
        checksum.add (source, slice * sizeof (float));
        if (std::fwrite (source, sizeof (float), slice, f) != slice)
            return abandon ("Failed to write wave data.");
        done += slice;
    }

    unsigned char trailer[checksumBytes];
    checksumToBytes (checksum.value(), trailer);
    if (std::fwrite (trailer, 1, checksumBytes, f) != (size_t) checksumBytes)
        return abandon ("Failed to write checksum.");

    // Buffered data reaches the file only here (a full disk shows up at this point). It
    // must be on the disk before the rename makes the file the cache: a rename that
    // reaches the disk first leaves the cache's name on a header over zeros after a
    // power cut.
    const bool flushed = std::fflush (f) == 0;
    const bool synced = flushed && ::fsync (::fileno (f)) == 0;
    const bool closed = std::fclose (f) == 0;
    if (! synced || ! closed)
    {
        ::unlink (temporaryPath.data());
        return fail (error, "Failed to close file.");
    }

    if (std::rename (temporaryPath.data(), finalPath.c_str()) != 0)
    {
        ::unlink (temporaryPath.data());
        return fail (error, "Failed to replace the cache file.");
    }
    syncFolder (folderPath);
    return true;
}

} // namespace WaveCache
