#pragma once

// The built ZOR3 VST3 loaded through the framework's VST3 hosting, for the test programs
// that play host (their CMakeLists define ZOR_VST3_BUNDLE).

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace built_plugin
{
// For a suite's set-up: the instrument keeps its files below the build folder (never in a
// real home), then the framework starts.
inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> startSuite(const char* homeFolderName)
{
    const juce::File home = juce::File(ZOR_TEST_BINARY_DIR).getChildFile(homeFolderName);
    home.createDirectory();
    ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    return std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

// A new instance at 44.1 kHz (null when the bundle is not found); its description in
// *description when asked for.
inline std::unique_ptr<juce::AudioPluginInstance> load(int blockSize, juce::PluginDescription* description = nullptr)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, ZOR_VST3_BUNDLE);
    if (found.size() != 1)
        return nullptr;
    if (description != nullptr)
        *description = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], 44100.0, blockSize, error);
    EXPECT_TRUE(error.isEmpty()) << error;
    return instance;
}

inline int channelsOf(juce::AudioPluginInstance& p)
{
    return std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
}

// A new instance with every bus on, prepared at 44.1 kHz (null when the bundle is not found).
inline std::unique_ptr<juce::AudioPluginInstance> loadPrepared(int blockSize, juce::PluginDescription* description = nullptr)
{
    auto instance = load(blockSize, description);
    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->prepareToPlay(44100.0, blockSize);
    }
    return instance;
}

// Breath (controller 2) at `breath` and middle C, channel 1, at the start of the block.
inline void addBreathAndNote(juce::MidiBuffer& midi, int breath)
{
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, breath), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
}

// The instrument is silent (and reads no MIDI) until its wave tables are ready: plays the
// note with breath, block after block through `buffer`, until it sounds or 90 seconds pass.
// Returns whether it sounded; the note is still held and `buffer` holds the sounding block.
inline bool playUntilSounding(juce::AudioPluginInstance& p, juce::AudioBuffer<float>& buffer, int breath)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        addBreathAndNote(midi, breath);
        p.processBlock(buffer, midi);
        if (buffer.getMagnitude(0, 0, buffer.getNumSamples()) > 0.0f)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Lets the note go and the breath fall to 0, in one block.
inline void releaseNote(juce::AudioPluginInstance& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    off.addEvent(juce::MidiMessage::controllerEvent(1, 2, 0), 0);
    buffer.clear();
    p.processBlock(buffer, off);
}
} // namespace built_plugin
