#pragma once

// What the wrapped-VST3 suites share: a data home and a VST3 folder of their own holding the
// instrument (each suite its own, so suites running side by side never meet), and the
// framework's VST3 hosting loading a built bundle as a DAW does.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace wrapped_vst3
{
constexpr int blockSize = 512;

// Makes `root`/home the instrument's data home (its wave cache stays below the build folder,
// never in a real home) and `root`/vst3, holding the instrument, the folder the wrapper
// searches. Returns that folder, for a suite that puts more into it.
inline juce::File prepareFolders(const juce::File& root)
{
    const auto home = root.getChildFile("home");
    home.createDirectory();
    ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto folder = root.getChildFile("vst3");
    folder.deleteRecursively();
    folder.createDirectory();
    juce::File(ZOR_VST3_BUNDLE).createSymbolicLink(folder.getChildFile("ZOR3.vst3"), true);
    ::setenv("ZOR_AUDIOUNIT_VST3_PATH", folder.getFullPathName().toRawUTF8(), 1);
    return folder;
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
} // namespace wrapped_vst3
