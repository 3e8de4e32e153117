#pragma once

#include "processor/ZorAudioProcessor.h"

#include <array>
#include <atomic>
#include <vector>

// Listens to what the instrument plays: the processor hands every finished block (after the
// effects) to its listeners on the audio thread. The probe keeps the loudest sample of the
// latest block and, when asked, records a stretch of the left channel after letting some
// audio pass, without allocating or locking on the audio thread.
class SoundProbe : public ZorAudioProcessor::Listener
{
public:
    explicit SoundProbe (ZorAudioProcessor& processor);
    ~SoundProbe() override;

    // What a recorded stretch sounds like: its level and its spectrum in third-octave bands
    // from 100 Hz to 10 kHz (dB of the band's mean power).
    struct Print
    {
        static constexpr int numBands = 21;
        float rmsDb = -200.0f;
        std::array<float, numBands> bandDb {};

        bool isSound() const { return rmsDb > -60.0f; }
        juce::String describe() const;
        // The mean difference of the band levels in dB: near 0 for the same sound, large for
        // a different program or a turned knob. Bands below -90 dB in both count as equal.
        static float distance (const Print& a, const Print& b);
        // As text and back, to compare across a restart.
        juce::String toText() const;
        static Print fromText (const juce::String& text);
    };

    // Records `samples` after `skipSamples` have played; waits (message loop, bounded) for it.
    // Returns a silent print when the time ran out.
    Print record (int skipSamples, int samples, int timeoutMs);

    // The peak of the latest block handed over.
    float latestPeak() const { return peak.load(); }
    int blocksHeard() const { return blocks.load(); }
    double sampleRate() const { return rate.load(); }

    void audioBlockProcessed (const juce::AudioBuffer<float>& block) override;

private:
    Print analyse() const;

    ZorAudioProcessor& processor;
    std::vector<float> recording;
    std::atomic<int> skip { 0 };
    std::atomic<int> wanted { 0 };
    std::atomic<int> written { 0 };
    std::atomic<bool> armed { false };
    std::atomic<float> peak { 0.0f };
    std::atomic<int> blocks { 0 };
    std::atomic<double> rate { 44100.0 };
};
