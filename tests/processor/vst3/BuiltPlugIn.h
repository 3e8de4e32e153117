#pragma once

// The built ZOR3 VST3 loaded through the framework's VST3 hosting, for the test programs
// that play host (their CMakeLists define ZOR_VST3_BUNDLE).

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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
} // namespace built_plugin
