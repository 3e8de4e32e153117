// The built wrapper VST3, hosted as a DAW hosts it, given state chunks made by someone else:
// texts the framework's plain XML parser never comes back from or overflows the stack on.
// The host's call returns and the wrapper keeps playing the instrument as it was.

#include "WrappedVst3Support.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
using wrapped_vst3::blockSize;
using wrapped_vst3::playUntilSounding;

// The framework's state container: "VC2!", the text's length (32-bit little-endian), the text.
juce::MemoryBlock stateContainer(const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.write("VC2!", 4);
    out.writeInt((int) text.getNumBytesAsUTF8() + 1);
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return block;
}

// What a host hands the plug-in's setState: the framework's hosting side takes its own
// state document (the plug-in's bytes as "IComponent") and passes those bytes on unread.
juce::MemoryBlock asHostState(const juce::MemoryBlock& pluginBytes)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(pluginBytes.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(state, block);
    return block;
}

class HostileWrapperState : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = wrapped_vst3::prepareFolders(juce::File(ZOR_TEST_BINARY_DIR).getChildFile("wrapper-vst3-hostile-test"));

        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    static void TearDownTestSuite()
    {
        initialiser.reset();
        wrapped_vst3::removeFolder(folder);
    }

    static std::unique_ptr<juce::AudioPluginInstance> loadWrapper()
    {
        juce::PluginDescription description;
        return wrapped_vst3::loadBundle(ZOR_WRAPPER_VST3_BUNDLE, description);
    }

    static void silence(juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 0), 0);
        instance.processBlock(buffer, midi);
    }

    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    static juce::File folder;
};
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> HostileWrapperState::initialiser;
juce::File HostileWrapperState::folder;
} // namespace

TEST_F(HostileWrapperState, AHostileChunkIsRefusedAndTheWrapperKeepsPlaying)
{
    auto wrapped = loadWrapper();
    ASSERT_NE(wrapped, nullptr);
    ASSERT_TRUE(playUntilSounding(*wrapped)) << "the wrapped instrument never sounded";
    wrapped->setCurrentProgram(5);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(wrapped->getCurrentProgram(), 5);
    const auto programName = wrapped->getProgramName(5);

    struct Row
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    const Row rows[] = {
        // 22 bytes: a processing instruction followed by text inside an element, on which
        // the framework's parser never comes back.
        { "processing instruction before text", stateContainer("<a><?x?>y</a>") },
        // About 150 KB: 50,000 nested elements below the wrapper's own root.
        { "deep nesting", stateContainer("<WrapperState>" + juce::String::repeatedString("<a>", 50000)) },
        { "deep nesting without a root", stateContainer(juce::String::repeatedString("<a>", 50000)) },
    };
    EXPECT_EQ(rows[0].chunk.getSize(), 22u);
    EXPECT_GT(rows[1].chunk.getSize(), 150000u);

    for (const auto& row : rows)
    {
        // A hang or a stack overflow here ends the test program (bounded by the test's time
        // limit); a refusal returns.
        const auto hostState = asHostState(row.chunk);
        wrapped->setStateInformation(hostState.getData(), (int) hostState.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

        silence(*wrapped);
        EXPECT_TRUE(playUntilSounding(*wrapped)) << row.name;
        EXPECT_EQ(wrapped->getCurrentProgram(), 5) << row.name;
        EXPECT_EQ(wrapped->getProgramName(5), programName) << row.name;
    }

    // The wrapper still saves a state of its own, which a new instance reads back.
    juce::MemoryBlock state;
    wrapped->getStateInformation(state);
    EXPECT_EQ(juce::String::fromUTF8((const char*) state.getData(), 4), "VC2!");
    wrapped->releaseResources();
}
