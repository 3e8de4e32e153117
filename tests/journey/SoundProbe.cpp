/*
 * Captures a stretch of the processor's left channel and reduces it to a level plus band spectrum
 * that can be compared or stored as text. The audio callback and record() share a preallocated
 * buffer and a set of atomics: record() sets the counters and arms, the callback skips and then
 * copies samples, and analyse() runs once the written count reaches the wanted count.
 */
#include "journey/SoundProbe.h"

#include "journey/Player.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

SoundProbe::SoundProbe (ZorAudioProcessor& p) : processor (p)
{
    // Sized before the listener is registered, so the callback never has to allocate. It holds
    // 176400 samples, four seconds at 44.1 kHz, and record() clamps requests to that.
    recording.resize ((size_t) (4 * 44100));
    processor.addListener (this);
}

SoundProbe::~SoundProbe()
{
    processor.removeListener (this);
}

juce::String SoundProbe::Print::describe() const
{
    return juce::String (rmsDb, 1) + " dB [" + toText() + "]";
}

juce::String SoundProbe::Print::toText() const
{
    juce::StringArray parts;
    parts.add (juce::String (rmsDb, 2));
    for (auto band : bandDb)
        parts.add (juce::String (band, 2));
    return parts.joinIntoString (" ");
}

SoundProbe::Print SoundProbe::Print::fromText (const juce::String& text)
{
    // Needs exactly 22 tokens, the level and then 21 bands. Any other count gives the default
    // print, whose -200 dB level fails isSound().
    auto parts = juce::StringArray::fromTokens (text, " ", {});
    Print print;
    if (parts.size() != numBands + 1)
        return print;
    print.rmsDb = parts[0].getFloatValue();
    for (int b = 0; b < numBands; ++b)
        print.bandDb[(size_t) b] = parts[b + 1].getFloatValue();
    return print;
}

float SoundProbe::Print::distance (const Print& a, const Print& b)
{
    float sum = 0.0f;
    for (int i = 0; i < numBands; ++i)
        sum += std::abs (std::max (a.bandDb[(size_t) i], -90.0f) - std::max (b.bandDb[(size_t) i], -90.0f));
    return sum / numBands;
}

void SoundProbe::audioBlockProcessed (const juce::AudioBuffer<float>& block)
{
    const int n = block.getNumSamples();
    if (n <= 0 || block.getNumChannels() < 1)
        return;
    const float* left = block.getReadPointer (0);
    peak.store (block.getMagnitude (0, n));
    blocks.fetch_add (1);
    rate.store (processor.getSampleRate() > 0 ? processor.getSampleRate() : 44100.0);

    if (! armed.load (std::memory_order_acquire))
        return;
    int start = 0;
    // The skip can span blocks: with 700 to skip and blocks of 512, the first block is passed over
    // whole and the second starts copying at sample 188.
    if (const int toSkip = skip.load(); toSkip > 0)
    {
        start = std::min (toSkip, n);
        skip.store (toSkip - start);
    }
    int pos = written.load();
    const int total = wanted.load();
    for (int i = start; i < n && pos < total; ++i)
        recording[(size_t) pos++] = left[i];
    written.store (pos);
    if (pos >= total)
        armed.store (false, std::memory_order_release);
}

SoundProbe::Print SoundProbe::record (int skipSamples, int samples, int timeoutMs)
{
    samples = juce::jlimit (1, (int) recording.size(), samples);
    armed.store (false);
    skip.store (skipSamples);
    written.store (0);
    wanted.store (samples);
    // Arming comes last, with release order paired with the callback's acquire load, so a callback
    // that sees the flag also sees the new counters.
    armed.store (true, std::memory_order_release);
    if (! Player::waitUntil ([this] { return written.load() >= wanted.load(); }, timeoutMs))
    {
        armed.store (false);
        return {};
    }
    return analyse();
}

SoundProbe::Print SoundProbe::analyse() const
{
    const int n = wanted.load();
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) recording[(size_t) i] * recording[(size_t) i];
    Print print;
    print.rmsDb = (float) juce::Decibels::gainToDecibels (std::sqrt (sum / n), -200.0);

    // The spectrum: power averaged over Hann-windowed frames, summed into bands.
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    // The frequency-only transform works in place and needs twice the FFT size; each frame is
    // cleared first because the previous result is still there.
    std::vector<float> frame ((size_t) size * 2);
    std::vector<double> power ((size_t) size / 2, 0.0);
    int frames = 0;
    // Frames overlap by half, so 8192 samples give three. Under 4096 samples there are none, and
    // every band falls to the -200 dB floor set by the 1.0e-20 term.
    for (int start = 0; start + size <= n; start += size / 2, ++frames)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        std::copy_n (recording.begin() + start, size, frame.begin());
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int bin = 0; bin < size / 2; ++bin)
            power[(size_t) bin] += (double) frame[(size_t) bin] * frame[(size_t) bin];
    }
    const double binHz = rate.load() / size;
    for (int b = 0; b < Print::numBands; ++b)
    {
        const double centre = 100.0 * std::pow (2.0, b / 3.0);
        const double low = centre / std::pow (2.0, 1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);
        double sum = 0.0;
        // At 44.1 kHz a bin is about 10.77 Hz wide, so band 0 (89.1 to 112.2 Hz) sums bins 9 and
        // 10. The exclusive upper edge keeps neighbouring bands from sharing a bin.
        for (int bin = (int) std::ceil (low / binHz); bin < size / 2 && bin * binHz < high; ++bin)
            sum += power[(size_t) bin];
        print.bandDb[(size_t) b] = (float) (10.0 * std::log10 (sum / std::max (1, frames) / ((double) size * size) + 1.0e-20));
    }
    return print;
}

