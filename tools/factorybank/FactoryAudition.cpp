/*
 * Plays a scripted wind phrase on a fresh engine and effect chain and measures what comes out. The
 * wave tables belong to the whole process, so prepareAuditionWaveTables has to succeed before
 * auditionProgram is called. auditionProgram loads the program tree, sends MIDI and renders in
 * 64-sample blocks, then takes level and spectrum from two stretches where the breath is held
 * steady. Its result carries both samples and measurements; writeAuditionWav needs only the
 * samples.
 */
#include "FactoryAudition.h"

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"
#include "engine/wavetable/WaveTableBank.h"
#include "processor/ProgramXml.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
constexpr double rate = 44100.0;

// Keeps the shared tables alive for the rest of the process.
WaveTableBank::User& keeper()
{
    static WaveTableBank::User user;
    return user;
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

// Power spectrum of a Hann-windowed stretch of 2^13 samples.
std::vector<double> powerSpectrum (const std::vector<float>& x, size_t from)
{
    constexpr int order = 13;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    // The transform works in place and needs room for twice its size: samples go into the first
    // half, magnitudes come back from index 0. A stretch that runs past the end of x is padded
    // with zeros.
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size && from + (size_t) i < x.size(); ++i)
        data[(size_t) i] = x[from + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1)));
    fft.performFrequencyOnlyForwardTransform (data.data());

    std::vector<double> power ((size_t) size / 2);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = (double) data[k] * data[k];
    return power;
}

// Power-weighted mean frequency, 0 for silence. The vector holds half the FFT's size, so 4096
// entries give 44100 / 8192 = about 5.38 Hz a bin. Bin 0 is skipped so that a DC offset doesn't
// count.
double centroid (const std::vector<double>& power)
{
    double weighted = 0, total = 0;
    const double binHz = rate / (2.0 * (double) power.size());
    for (size_t k = 1; k < power.size(); ++k)
    {
        weighted += power[k] * (double) k * binHz;
        total += power[k];
    }
    return total > 0 ? weighted / total : 0.0;
}

std::vector<double> bands (const std::vector<double>& power)
{
    constexpr int numBands = 48;
    std::vector<double> result (numBands, 0.0);
    const double binHz = rate / (2.0 * (double) power.size());
    const double lo = 60.0, hi = 16000.0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        const double hz = (double) k * binHz;
        if (hz < lo || hz >= hi)
            continue;
        // Equal frequency ratios get equal widths: 1000 Hz gives log (16.67) / log (266.7) * 48 =
        // 24.2, so band 24. The clamp below catches a value just under 16 kHz that rounds up to
        // 48.
        const auto band = (size_t) (std::log (hz / lo) / std::log (hi / lo) * numBands);
        result[std::min (band, (size_t) numBands - 1)] += power[k];
    }
    return result;
}
} // namespace

bool prepareAuditionWaveTables (int timeoutSeconds)
{
    auto& bank = WaveTableBank::getInstance();
    bank.acquire (keeper(), rate);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutSeconds);
    return bank.waitUntilReady ([deadline] { return std::chrono::steady_clock::now() > deadline; });
}

AuditionResult auditionProgram (const juce::XmlElement& programTree, int firstNote, int secondNote)
{
    auto core = std::make_unique<ZorCore>();
    core->setSampleRate (rate);
    WaveTableBank::getInstance().acquire (core->waveBankUser, rate);

    const zor::fx::EffectChain chain;
    const auto effects = chain.inOrder();

    ZorCore::Program program;
    if (ProgramXml::readEngineProgram (programTree, program))
        core->setProgram (program);
    ProgramXml::loadEffectPart (programTree, effects, {}, [] (const juce::String&) {});
    for (auto* e : effects)
        e->setSampleRate (rate);

    AuditionResult result;
    const auto total = (size_t) (4.5 * rate);
    result.left.assign (total, 0.0f);
    result.right.assign (total, 0.0f);

    // Breath (controller 2) as a player shapes it, one value per 64-sample block.
    auto breathAt = [] (double t) -> int {
        if (t < 0.15) return (int) (t / 0.15 * 90);
        if (t < 1.4) return 90;
        if (t < 1.5) return 40;
        if (t < 2.3) return 40;   // soft phrase
        if (t < 2.4) return 115;
        if (t < 3.2) return 115;  // strong phrase
        if (t < 3.3) return (int) ((3.3 - t) / 0.1 * 115);
        return 0;
    };

    // -1 matches no breath value, so the first block sends breath 0 ahead of the first note-on.
    // After that a message goes out only when the value changes.
    int lastBreath = -1;
    for (size_t pos = 0; pos < total; pos += 64)
    {
        const double t = (double) pos / rate;
        const int breath = breathAt (t);
        if (breath != lastBreath)
        {
            core->handleMidiMessage (0xB0, 2, (uint8_t) breath, 0);
            lastBreath = breath;
        }
        if (pos == 0)
            core->handleMidiMessage (0x90, (uint8_t) firstNote, 100, 0);
        // pos moves in steps of 64, so the time is rounded down to a block start, or the equality
        // would not hold: 1.45 s is sample 63945, and 63945 / 64 * 64 = 63936.
        if (pos == (size_t) (1.45 * rate) / 64 * 64)
        {
            // Legato: the new note before the old one ends, as a wind controller sends it.
            core->handleMidiMessage (0x90, (uint8_t) secondNote, 100, 0);
            core->handleMidiMessage (0x80, (uint8_t) firstNote, 0, 0);
        }
        if (pos == (size_t) (3.3 * rate) / 64 * 64)
            core->handleMidiMessage (0x80, (uint8_t) secondNote, 0, 0);

        const int n = (int) std::min<size_t> (64, total - pos);
        core->renderBlock (nullptr, nullptr, result.left.data() + pos, result.right.data() + pos, n);
        for (auto* e : effects)
            e->processInPlace (result.left.data() + pos, result.right.data() + pos, (unsigned) n);
    }

    for (size_t i = 0; i < total; ++i)
    {
        // std::max keeps its first argument when the second is NaN, so a NaN would not show in the
        // peak; the flag records it.
        result.finite = result.finite && std::isfinite (result.left[i]) && std::isfinite (result.right[i]);
        result.peak = std::max (result.peak, (double) std::max (std::abs (result.left[i]), std::abs (result.right[i])));
    }

    // Both starts lie about half a second after the breath change (1.4 s to 40, 2.3 s to 115), and
    // both stretches end before the next change.
    const auto soft = (size_t) (1.9 * rate), loud = (size_t) (2.75 * rate);
    const auto stretch = (size_t) (0.3 * rate);
    result.softRms = rms (result.left, soft, soft + stretch);
    result.loudRms = rms (result.left, loud, loud + stretch);
    const auto softPower = powerSpectrum (result.left, soft);
    const auto loudPower = powerSpectrum (result.left, loud);
    result.softCentroid = centroid (softPower);
    result.loudCentroid = centroid (loudPower);
    result.spectrum = bands (loudPower);

    const double binHz = rate / (2.0 * (double) loudPower.size());
    size_t strongest = 1;
    for (size_t k = 1; (double) k * binHz < 2000.0; ++k)
        if (loudPower[k] > loudPower[strongest])
            strongest = k;
    result.loudPeakHz = (double) strongest * binHz;
    return result;
}

bool writeAuditionWav (const AuditionResult& result, const juce::File& file)
{
    // A JUCE output stream on an existing file starts writing at its end, so an old take has to go
    // first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    // Once created, the writer owns the stream and deletes it. Until then the unique_ptr does,
    // which covers the failure above.
    stream.release();

    const float* channels[] = { result.left.data(), result.right.data() };
    return writer->writeFromFloatArrays (channels, 2, (int) result.left.size());
}
