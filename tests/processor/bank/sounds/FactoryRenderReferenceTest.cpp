// Every factory sound, played through the engine and the five effects, against a reference
// rendered by a trusted build. A rewrite that is meant to leave the sound alone (a faster
// loop, another memory layout, fused multiply-adds) must stay within -90 dB of it, sample by
// sample: the energy of the difference against the energy of the reference, over six
// stretches of the phrase and both channels. In sounds where feedback (a resonant ladder, a
// delay's repeats) lets rounding differences grow over seconds the samples drift apart; those
// sounds keep the reference's third-octave band levels instead.
//
// The reference holds the stretches and the band levels only, to keep it small. Write it
// again only after a deliberate change of the sound:
//   ZOR_WRITE_FACTORY_REFERENCE=1 processor_factory_sound_tests --gtest_filter='FactoryRender*'
// For the whole phrase, sample by sample, keep full renders outside the repository:
// ZOR_FACTORY_FULL_RENDERS=<folder> writes them there with the reference and compares
// against them otherwise.

#include "RenderedFactorySounds.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int windowLength = 1024;
// Onset, the held note, the legato step, the soft and the strong phrase, the release tail.
constexpr double windowStarts[] = { 0.10, 0.80, 1.45, 2.00, 2.80, 3.50 };
constexpr int numWindows = (int) std::size (windowStarts);
constexpr int numBands = 31; // third octaves from 20 Hz to 20 kHz
constexpr uint32_t magic = 0x5246525a; // "ZRFR"
constexpr int numChannels = 2;

// Sounds whose feedback paths let rounding differences grow beyond -90 dB; they are held to
// their band levels.
const std::vector<std::string>& bandLevelSounds()
{
    static const std::vector<std::string> names {};
    return names;
}

constexpr double sampleLimitDb = -90.0;
constexpr double bandToleranceDb = 0.1;
// Band levels this far below a sound's strongest band are rounding noise, not sound.
constexpr double bandFloorDb = 70.0;

struct Reference
{
    std::vector<float> samples; // [window][channel][sample]
    std::vector<float> bands;   // [channel][band], dB
};

std::string referencePath() { return std::string (ZOR_TEST_DATA_DIR) + "/sounds/factory_reference.bin"; }

size_t windowStart (int w) { return (size_t) (windowStarts[w] * rate); }

const std::vector<float>& channel (const AuditionResult& r, int c) { return c == 0 ? r.left : r.right; }

// Third-octave levels of a whole channel: Hann-windowed 8192-point spectra, half overlapped,
// averaged; each band sums the bins from fc·2^-1/6 up to fc·2^1/6.
std::vector<float> bandLevels (const std::vector<float>& x)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<float> data (2 * size);
    int frames = 0;
    for (size_t start = 0; start + size <= x.size(); start += size / 2, ++frames)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            data[(size_t) i] = x[start + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / size));
        fft.performFrequencyOnlyForwardTransform (data.data());
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += (double) data[k] * data[k];
    }
    std::vector<float> levels (numBands);
    for (int b = 0; b < numBands; ++b)
    {
        const double centre = 1000.0 * std::pow (2.0, (b - 17) / 3.0);
        const double lo = centre * std::pow (2.0, -1.0 / 6.0), hi = centre * std::pow (2.0, 1.0 / 6.0);
        double sum = 0.0;
        for (size_t k = 1; k < power.size(); ++k)
        {
            const double hz = (double) k * rate / size;
            if (hz >= lo && hz < hi)
                sum += power[k];
        }
        levels[(size_t) b] = (float) (10.0 * std::log10 (sum / std::max (frames, 1) + 1e-30));
    }
    return levels;
}

Reference referenceOf (const AuditionResult& r)
{
    Reference ref;
    for (int w = 0; w < numWindows; ++w)
        for (int c = 0; c < numChannels; ++c)
        {
            const auto& x = channel (r, c);
            ref.samples.insert (ref.samples.end(), x.begin() + (long) windowStart (w), x.begin() + (long) (windowStart (w) + windowLength));
        }
    for (int c = 0; c < numChannels; ++c)
    {
        const auto levels = bandLevels (channel (r, c));
        ref.bands.insert (ref.bands.end(), levels.begin(), levels.end());
    }
    return ref;
}

size_t samplesPerSound() { return (size_t) numWindows * numChannels * windowLength; }
size_t bandsPerSound() { return (size_t) numChannels * numBands; }

bool writeReferences (const std::vector<Reference>& refs)
{
    std::ofstream out (referencePath(), std::ios::binary);
    const uint32_t header[] = { magic, (uint32_t) refs.size(), numWindows, windowLength, numBands };
    out.write (reinterpret_cast<const char*> (header), sizeof header);
    for (const auto& ref : refs)
    {
        out.write (reinterpret_cast<const char*> (ref.bands.data()), (std::streamsize) (ref.bands.size() * sizeof (float)));
        out.write (reinterpret_cast<const char*> (ref.samples.data()), (std::streamsize) (ref.samples.size() * sizeof (float)));
    }
    return out.good();
}

std::vector<Reference> readReferences()
{
    std::ifstream in (referencePath(), std::ios::binary);
    uint32_t header[5] = {};
    in.read (reinterpret_cast<char*> (header), sizeof header);
    if (! in || header[0] != magic || header[2] != numWindows || header[3] != windowLength || header[4] != numBands)
        return {};
    std::vector<Reference> refs (header[1]);
    for (auto& ref : refs)
    {
        ref.bands.resize (bandsPerSound());
        ref.samples.resize (samplesPerSound());
        in.read (reinterpret_cast<char*> (ref.bands.data()), (std::streamsize) (ref.bands.size() * sizeof (float)));
        in.read (reinterpret_cast<char*> (ref.samples.data()), (std::streamsize) (ref.samples.size() * sizeof (float)));
    }
    return in ? refs : std::vector<Reference> {};
}

// Energy of the difference against the energy of the reference, in dB.
double differenceDb (const float* x, const float* ref, size_t n)
{
    double difference = 0.0, energy = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double d = (double) x[i] - ref[i];
        difference += d * d;
        energy += (double) ref[i] * ref[i];
    }
    if (difference == 0.0)
        return -400.0;
    return 10.0 * std::log10 (difference / std::max (energy, 1e-30));
}

// The largest deviation of a band level among the bands that carry sound.
double worstBandDeviationDb (const std::vector<float>& levels, const std::vector<float>& ref)
{
    const float strongest = *std::max_element (ref.begin(), ref.end());
    double worst = 0.0;
    for (size_t b = 0; b < ref.size(); ++b)
        if (ref[b] > strongest - bandFloorDb)
            worst = std::max (worst, std::fabs ((double) levels[b] - ref[b]));
    return worst;
}

bool heldToBandLevels (const std::string& name)
{
    const auto& names = bandLevelSounds();
    return std::find (names.begin(), names.end(), name) != names.end();
}

juce::File fullRenderFile (const char* folder, int sound)
{
    return juce::File (folder).getChildFile ("factory_" + juce::String (sound) + ".f32");
}

// Left then right, the whole phrase.
void writeFullRender (const AuditionResult& r, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    for (int c = 0; c < numChannels; ++c)
        out.write (channel (r, c).data(), channel (r, c).size() * sizeof (float));
}

std::vector<float> readFullRender (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return {};
    std::vector<float> samples (block.getSize() / sizeof (float));
    std::memcpy (samples.data(), block.getData(), samples.size() * sizeof (float));
    return samples;
}
} // namespace

TEST (FactoryRender, EverySoundKeepsTheReferenceSound)
{
    const auto& sounds = renderedFactorySounds();
    ASSERT_EQ ((int) sounds.size(), numFactorySounds) << "the wave tables could not be prepared";
    const char* fullFolder = std::getenv ("ZOR_FACTORY_FULL_RENDERS");

    if (std::getenv ("ZOR_WRITE_FACTORY_REFERENCE") != nullptr)
    {
        std::vector<Reference> refs;
        for (int i = 0; i < numFactorySounds; ++i)
        {
            refs.push_back (referenceOf (sounds[(size_t) i]));
            if (fullFolder != nullptr)
                writeFullRender (sounds[(size_t) i], fullRenderFile (fullFolder, i));
        }
        ASSERT_TRUE (writeReferences (refs)) << referencePath();
        GTEST_SKIP() << "wrote " << referencePath();
    }

    const auto refs = readReferences();
    ASSERT_EQ ((int) refs.size(), numFactorySounds) << "missing or damaged " << referencePath();

    for (int i = 0; i < numFactorySounds; ++i)
    {
        const std::string name = factorySoundName (i);
        SCOPED_TRACE (name);
        const auto& ref = refs[(size_t) i];
        const auto now = referenceOf (sounds[(size_t) i]);

        const double sampleDb = differenceDb (now.samples.data(), ref.samples.data(), ref.samples.size());
        const double bandDb = worstBandDeviationDb (now.bands, ref.bands);
        std::printf ("%-24s difference %7.1f dB, band levels within %.4f dB\n", name.c_str(), sampleDb, bandDb);

        if (fullFolder != nullptr)
        {
            const auto full = readFullRender (fullRenderFile (fullFolder, i));
            const auto& r = sounds[(size_t) i];
            ASSERT_EQ (full.size(), r.left.size() + r.right.size());
            const double leftDb = differenceDb (r.left.data(), full.data(), r.left.size());
            const double rightDb = differenceDb (r.right.data(), full.data() + r.left.size(), r.right.size());
            std::printf ("%-24s whole phrase: left %7.1f dB, right %7.1f dB\n", "", leftDb, rightDb);
            if (! heldToBandLevels (name))
                EXPECT_LE (std::max (leftDb, rightDb), sampleLimitDb) << "the whole phrase";
        }

        if (heldToBandLevels (name))
            EXPECT_LE (bandDb, bandToleranceDb) << "third-octave band levels";
        else
            EXPECT_LE (sampleDb, sampleLimitDb) << "sample by sample";
    }
}
