#pragma once

#include "processor/ZorAudioProcessor.h"

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"
#include "engine/wavetable/WaveTableBank.h"

#include "support/WaitUntil.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace processor_test
{

// The test thread is the message thread; user data (the wave cache) goes below the build
// folder, never into a real home. The framework is shut down by the test environment,
// before static destruction begins.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Every test process starts from a fresh home (no bank, settings or presets left
        // by an earlier run or a parallel test); only the wave cache folder is shared, so
        // the tables are generated once for the whole suite.
        const juce::File shared = juce::File(ZOR_TEST_BINARY_DIR).getChildFile("processor-test-home");
        const juce::File sharedCache = shared.getChildFile("ZOR");
        sharedCache.createDirectory();
        home = shared.getChildFile("run-" + juce::String(static_cast<int>(::getpid())));
        home.deleteRecursively();
        home.createDirectory();
        sharedCache.createSymbolicLink(home.getChildFile("ZOR"), true);
        ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        initialiser.reset();
        home.deleteRecursively(false);
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

inline ::testing::Environment* const juceEnvironment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

// Kept for the tests' set-up code: the environment above has done the work.
inline void initialiseEnvironment() {}

// Waits (at most a minute) until the shared wave tables are ready and the processor's
// loading thread has ended.
inline bool waitForWaveTables(ZorAudioProcessor& p)
{
    return zor::test::waitUntil([&] { return ! p.isLoadingWaveTables(); }, 60000);
}

// Waits for the wave tables, then prepares `p` at 44.1 kHz for blocks of up to `blockSize`
// with the given buses; false when the tables never came.
inline bool prepareWhenReady(ZorAudioProcessor& p, int numInputs, int numOutputs, int blockSize)
{
    if (!waitForWaveTables(p))
        return false;
    p.setPlayConfigDetails(numInputs, numOutputs, 44100.0, blockSize);
    p.prepareToPlay(44100.0, blockSize);
    return true;
}

// A new processor, prepared as above; null when the tables never came.
inline std::unique_ptr<ZorAudioProcessor> makeReadyProcessor(int numInputs, int numOutputs, int blockSize = 512)
{
    auto p = std::make_unique<ZorAudioProcessor>();
    if (!prepareWhenReady(*p, numInputs, numOutputs, blockSize))
        return nullptr;
    return p;
}

// Records every listener call as a line of text, in order.
struct RecordingListener : ZorAudioProcessor::Listener
{
    juce::StringArray calls;
    int blocks = 0;

    void audioBlockProcessed(const juce::AudioBuffer<float>&) override { ++blocks; }
    void currentProgramChanged(int32_t i) override { calls.add("currentProgramChanged " + juce::String(i)); }
    void programOrderChanged() override { calls.add("programOrderChanged"); }
    void programNameChanged(int32_t i) override { calls.add("programNameChanged " + juce::String(i)); }
    void currentProgramDataChanged() override { calls.add("currentProgramDataChanged"); }
    void knobModeChanged(int32_t m) override { calls.add("knobModeChanged " + juce::String(m)); }
    void editedStateChanged(bool e) override { calls.add(juce::String("editedStateChanged ") + (e ? "true" : "false")); }
    void functionKeyPressed(int32_t k) override { calls.add("functionKeyPressed " + juce::String(k)); }
    void fxBypassChanged(int32_t i, bool b) override
    {
        calls.add("fxBypassChanged " + juce::String(i) + (b ? " true" : " false"));
    }

    juce::String last() const { return calls.isEmpty() ? juce::String() : calls[calls.size() - 1]; }
};

inline void addMidi(juce::MidiBuffer& midi, int position, int status, int data1, int data2 = -1)
{
    if (data2 < 0)
    {
        const juce::uint8 bytes[2] = { (juce::uint8) status, (juce::uint8) data1 };
        midi.addEvent(bytes, 2, position);
    }
    else
    {
        const juce::uint8 bytes[3] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
        midi.addEvent(bytes, 3, position);
    }
}

// Breath (controller 2) at 100 and `note` at velocity 100, both at the start of the block.
inline void addNoteWithBreath(juce::MidiBuffer& midi, int note = 60)
{
    addMidi(midi, 0, 0xb0, 2, 100);
    addMidi(midi, 0, 0x90, note, 100);
}

// Renders `numBlocks` blocks; `first` goes with the first block. Returns every output sample.
inline std::vector<std::vector<float>> renderBlocks(ZorAudioProcessor& p, int numChannels, int blockSize, int numBlocks,
                                                    const juce::MidiBuffer& first)
{
    std::vector<std::vector<float>> out((size_t) numChannels);
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 0)
            midi = first;
        p.processBlock(buffer, midi);
        for (int ch = 0; ch < numChannels; ++ch)
            out[(size_t) ch].insert(out[(size_t) ch].end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + blockSize);
    }
    return out;
}

inline float rms(const float* data, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) data[i] * data[i];
    return n > 0 ? (float) std::sqrt(sum / n) : 0.0f;
}

} // namespace processor_test
