// zor_harmonics: look at and listen to the wave tables.
//
//   zor_harmonics wav <folder> [note] [sampleRate] [wave names...]
//       renders two seconds of each wave (all 60 when no names are given; "Saw",
//       "Triangle", "Sine" or an additive wave's name) at the note, as 16-bit WAV files
//   zor_harmonics data <file>
//       writes the 57 additive waves' harmonic data: 8192 entries of 12 bytes per wave
//       (harmonic number, sine amplitude, cosine amplitude; little-endian)
//   zor_harmonics time [sampleRate]
//       times one build of the whole bank

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/wavetable/HarmonicData.h"
#include "engine/wavetable/WaveCache.h"
#include "engine/wavetable/WaveTableBank.h"
#include "engine/wavetable/WaveTableGenerator.h"

namespace
{
    // The pointers in `tables` lead into `buffer`. Moving a Bank keeps them valid because a moved
    // vector keeps its storage, but a copy's pointers would still lead into the buffer of the Bank
    // it was copied from.
    struct Bank
    {
        int counts[WaveTableGenerator::numNotes];
        int tableCount = 0;
        std::vector<float> buffer;
        std::vector<const float*> tables;
        double seconds = 0;
    };

    Bank buildBank (double sampleRate)
    {
        Bank bank;
        const int distinct = WaveTableBank::computeHarmonicCounts (sampleRate, bank.counts);
        // Notes with the same harmonic count share tables, so the size follows the distinct
        // counts: 100 of them would give 59 * 100 + 1 = 5901 tables.
        bank.tableCount = 59 * distinct + 1;
        bank.buffer.assign ((size_t) bank.tableCount * WaveTableBank::tableSize, 0.0f);
        bank.tables.assign ((size_t) WaveTableBank::numWaves * WaveTableBank::numNotes, nullptr);
        // The clock starts after the buffers are allocated and filled, so `seconds` covers the
        // generator alone.
        const auto start = std::chrono::steady_clock::now();
        WaveTableGenerator::generate (bank.counts, bank.buffer.data(), bank.tables.data());
        bank.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        return bank;
    }

    // Waves 0 to 2 are the basic ones and the additive waves follow, so wave 3 is additive wave 0
    // and wave 59 is additive wave 56.
    const char* waveName (int wave)
    {
        static const char* const basic[] = { "Saw", "Triangle", "Sine" };
        return wave < 3 ? basic[wave] : HarmonicData::getName (wave - 3);
    }

    // Low byte first whatever the machine's byte order; a negative sample comes out in two's
    // complement, -32767 as 01 80.
    void put16 (std::FILE* f, int v) { std::fputc (v & 0xff, f); std::fputc ((v >> 8) & 0xff, f); }
    void put32 (std::FILE* f, uint32_t v) { put16 (f, (int) (v & 0xffff)); put16 (f, (int) (v >> 16)); }

    bool writeWav (const std::string& path, const std::vector<float>& samples, int rate)
    {
        std::FILE* f = std::fopen (path.c_str(), "wb");
        if (f == nullptr)
            return false;
        // The sizes go into the header before the samples, so the file is written in one pass. For
        // 88200 samples this is 176400 bytes, and the RIFF size is 36 more for the header fields
        // that follow it.
        const uint32_t dataBytes = (uint32_t) samples.size() * 2;
        std::fwrite ("RIFF", 1, 4, f); put32 (f, 36 + dataBytes); std::fwrite ("WAVEfmt ", 1, 8, f);
        put32 (f, 16); put16 (f, 1); put16 (f, 1); put32 (f, (uint32_t) rate); put32 (f, (uint32_t) rate * 2);
        put16 (f, 2); put16 (f, 16); std::fwrite ("data", 1, 4, f); put32 (f, dataBytes);
        // Clamping comes before scaling, since a value beyond 1 would wrap round in 16 bits; 0.8
        // becomes 26214.
        for (float s : samples)
            put16 (f, (int) std::lround (std::fmax (-1.0f, std::fmin (1.0f, s)) * 32767.0f));
        return std::fclose (f) == 0;
    }

    int renderWavs (int argc, char** argv)
    {
        if (argc < 3)
            return 2;
        const std::string folder = argv[2];
        const int note = argc > 3 ? std::atoi (argv[3]) : 48;
        const int rate = argc > 4 ? std::atoi (argv[4]) : 44100;
        const Bank bank = buildBank (rate);

        std::vector<int> waves;
        // Names start at the fifth argument, so giving any requires a note and a rate before them.
        // A name that matches no wave adds nothing.
        for (int i = 5; i < argc; ++i)
            for (int w = 0; w < WaveTableBank::numWaves; ++w)
                if (std::strcmp (argv[i], waveName (w)) == 0)
                    waves.push_back (w);
        if (argc <= 5)
            for (int w = 0; w < WaveTableBank::numWaves; ++w)
                waves.push_back (w);

        // Cycles per output sample, with note 69 at 440 Hz: note 48 is about 130.81 Hz, which at
        // 44100 Hz gives about 0.002966.
        const double increment = 440.0 * std::pow (2.0, (note - 69) / 12.0) / rate;
        for (int w : waves)
        {
            // The pointers lie wave by wave, one for each note.
            const float* table = bank.tables[(size_t) (w * WaveTableBank::numNotes + note)];
            std::vector<float> samples ((size_t) rate * 2);
            double phase = 0;
            for (auto& s : samples)
            {
                const double x = phase * WaveTableBank::tableSize;
                const int j = (int) x;
                const double t = x - j;
                // Linear interpolation between neighbouring entries. The mask takes the entry
                // after the last back to the first, which works only while the table size is a
                // power of two.
                s = 0.8f * (float) (table[j] + (table[(j + 1) & (WaveTableBank::tableSize - 1)] - table[j]) * t);
                phase += increment;
                // Keeps the phase from 0 up to but not including 1, so `j` stays inside the table.
                phase -= std::floor (phase);
            }
            const std::string path = folder + "/" + waveName (w) + ".wav";
            if (! writeWav (path, samples, rate))
            {
                std::fprintf (stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        std::printf ("%zu waves at note %d, %d Hz\n", waves.size(), note, rate);
        return 0;
    }

    int writeData (int argc, char** argv)
    {
        if (argc < 3)
            return 2;
        std::FILE* f = std::fopen (argv[2], "wb");
        if (f == nullptr)
            return 1;
        std::vector<float> sine (HarmonicData::numEntries), cosine (HarmonicData::numEntries);
        bool ok = true;
        for (int w = 0; w < HarmonicData::numWaves; ++w)
        {
            HarmonicData::fill (w, sine.data(), cosine.data());
            for (int k = 0; k < HarmonicData::numEntries; ++k)
            {
                // The floats' bits are copied unchanged into integers so that put32 fixes their
                // byte order: 1.0 is written as 00 00 80 3F.
                uint32_t words[3] = { (uint32_t) k, 0, 0 };
                std::memcpy (&words[1], &sine[(size_t) k], 4);
                std::memcpy (&words[2], &cosine[(size_t) k], 4);
                for (uint32_t word : words)
                    put32 (f, word);
            }
        }
        // Closing flushes what is still buffered, so a full disk may show only here.
        ok = std::fclose (f) == 0 && ok;
        return ok ? 0 : 1;
    }

    int timeBuild (int argc, char** argv)
    {
        const double rate = argc > 2 ? std::atof (argv[2]) : 44100.0;
        const Bank bank = buildBank (rate);
        std::printf ("%d tables (%.1f MB) built in %.3f s\n", bank.tableCount,
                     (double) WaveCache::bufferBytes (bank.tableCount) / 1e6, bank.seconds);
        return 0;
    }
}

int main (int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // Starting at 2 makes an unknown or absent command print the usage; the commands return 2
    // themselves when a required argument is absent, and 1 when a file can't be written.
    int result = 2;
    if (command == "wav")       result = renderWavs (argc, argv);
    else if (command == "data") result = writeData (argc, argv);
    else if (command == "time") result = timeBuild (argc, argv);
    if (result == 2)
        std::fprintf (stderr, "usage: zor_harmonics wav <folder> [note] [rate] [names...] | data <file> | time [rate]\n");
    return result;
}
