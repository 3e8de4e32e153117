// The built wrapper VST3, hosted as a DAW hosts it, given state chunks made by someone else:
// texts the framework's plain XML parser never comes back from or overflows the stack on, and
// binary blocks whose byte count the framework's decoder would size its memory from. The
// host's call returns and the wrapper keeps playing the instrument as it was.

#include "WrappedVst3Support.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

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

// 97 bytes: a state of the framework's VST3 hosting whose block claims 2^64 - 1 bytes; the
// hosting side's decoder sizes its memory from the count before it reads a character.
juce::MemoryBlock bogusBlockState()
{
    return stateContainer("<?xml version=\"1.0\"?><VST3PluginState><IComponent>-1.AAAA</IComponent></VST3PluginState>");
}

// The wrapper's own state carrying `instrumentState`.
juce::MemoryBlock insideWrapperState(const juce::MemoryBlock& instrumentState)
{
    return stateContainer("<WrapperState><InternalPluginData>"
                          + juce::Base64::toBase64(instrumentState.getData(), instrumentState.getSize())
                          + "</InternalPluginData></WrapperState>");
}

// The lines in which the wrapper says, on standard error, that a state was damaged while `fn`
// ran.
int damagedStateReportsWhile(const std::function<void()>& fn)
{
    const auto file = juce::File::createTempFile("stderr");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    fn();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);

    int reports = 0;
    for (const auto& line : juce::StringArray::fromLines(file.loadFileAsString()))
        if (line.startsWith("ZOR3 (Wrapped):") && line.contains("damaged"))
            ++reports;
    file.deleteFile();
    return reports;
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

    // The wrapper loaded, sounding and on program 5; null, with the failure said, where not.
    static std::unique_ptr<juce::AudioPluginInstance> loadSoundingOnProgramFive()
    {
        auto wrapped = loadWrapper();
        const char* failure = nullptr;
        if (wrapped == nullptr)
            failure = "the wrapper did not load";
        else if (! playUntilSounding(*wrapped))
            failure = "the wrapped instrument never sounded";
        else
        {
            wrapped->setCurrentProgram(5);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            if (wrapped->getCurrentProgram() != 5)
                failure = "the wrapper did not take program 5";
        }
        if (failure == nullptr)
            return wrapped;
        ADD_FAILURE() << failure;
        return nullptr;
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
    auto wrapped = loadSoundingOnProgramFive();
    ASSERT_NE(wrapped, nullptr);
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

TEST_F(HostileWrapperState, AStateWithABogusBlockSizeIsDamagedAndChangesNothing)
{
    const auto bogus = bogusBlockState();
    ASSERT_EQ(bogus.getSize(), 97u);
    struct Row
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    const Row rows[] = {
        { "as the instrument's own state", bogus },
        { "inside the wrapper's own state", insideWrapperState(bogus) },
    };

    auto wrapped = loadSoundingOnProgramFive();
    ASSERT_NE(wrapped, nullptr);
    const auto programName = wrapped->getProgramName(5);

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A call that never returns ends the test program, bounded by the test's time limit.
        const auto hostState = asHostState(row.chunk);
        EXPECT_EQ(damagedStateReportsWhile(
                      [&] { wrapped->setStateInformation(hostState.getData(), (int) hostState.getSize()); }),
                  1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

        silence(*wrapped);
        EXPECT_TRUE(playUntilSounding(*wrapped));
        EXPECT_EQ(wrapped->getCurrentProgram(), 5);
        EXPECT_EQ(wrapped->getProgramName(5), programName);
    }
    wrapped->releaseResources();
}

TEST_F(HostileWrapperState, AStateWithABogusBlockSizeGivenWhileLoadingLeavesTheInstrumentToPlay)
{
    // A project being opened: the state comes before the instrument is there.
    const auto bogus = bogusBlockState();
    for (const auto& chunk : { bogus, insideWrapperState(bogus) })
    {
        SCOPED_TRACE(chunk.getSize());
        auto wrapped = loadWrapper();
        ASSERT_NE(wrapped, nullptr);
        wrapped->setCurrentProgram(5);
        const auto hostState = asHostState(chunk);
        EXPECT_EQ(damagedStateReportsWhile(
                      [&] { wrapped->setStateInformation(hostState.getData(), (int) hostState.getSize()); }),
                  1);

        EXPECT_TRUE(playUntilSounding(*wrapped)) << "the wrapped instrument never sounded";
        EXPECT_EQ(wrapped->getCurrentProgram(), 5);

        // A deletion that never returns ends the test program, bounded by the test's time limit.
        wrapped->releaseResources();
        wrapped.reset();
    }
}
