#pragma once

// What the wrapped-VST3 suites share: a data home and a VST3 folder of their own holding the
// instrument (each suite its own, so suites running side by side never meet), and the
// framework's VST3 hosting loading a built bundle as a DAW does.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace wrapped_vst3
{
constexpr int blockSize = 512;

// Makes `root`/home the instrument's data home (its wave cache stays below the build folder,
// never in a real home, and is shared by the suite's processes) and a VST3 folder holding the
// instrument, the folder the wrapper searches. ctest runs every test in a process of its own,
// side by side: each process has its own VST3 folder, so one process setting up never
// removes the folder another one's wrapper is searching. Returns that folder, for a suite that
// puts more into it; removeFolder takes it away at the end.
inline juce::File prepareFolders(const juce::File& root)
{
    const auto home = root.getChildFile("home");
    home.createDirectory();
    ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto folder = root.getChildFile("vst3-" + juce::String((int) ::getpid()));
    folder.deleteRecursively();
    folder.createDirectory();
    juce::File(ZOR_VST3_BUNDLE).createSymbolicLink(folder.getChildFile("ZOR3.vst3"), true);
    ::setenv("ZOR_AUDIOUNIT_VST3_PATH", folder.getFullPathName().toRawUTF8(), 1);
    return folder;
}

inline void removeFolder(const juce::File& folder)
{
    folder.deleteRecursively(false); // the links, never what they point at
}

// The bundle described and created by the framework's hosting, buses enabled and prepared.
inline std::unique_ptr<juce::AudioPluginInstance> loadBundle(const char* bundle, juce::PluginDescription& description,
                                                             bool nonRealtime = false)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle);
    if (found.size() != 1)
        return nullptr;
    description = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription(description, 44100.0, blockSize, error);
    EXPECT_TRUE(error.isEmpty()) << error;
    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->setNonRealtime(nonRealtime);
        instance->prepareToPlay(44100.0, blockSize);
    }
    return instance;
}
// Plays breath and a note every block, keeping the message loop going, until the instrument
// sounds, for at most two minutes: it is silent while the wrapper loads it and while it builds
// its wave tables.
inline bool playUntilSounding(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 110), 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        buffer.clear();
        instance.processBlock(buffer, midi);
        if (buffer.getMagnitude(0, 0, blockSize) > 0.0f)
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return false;
}
} // namespace wrapped_vst3
