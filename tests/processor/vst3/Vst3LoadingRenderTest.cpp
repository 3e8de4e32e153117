// The first blocks of an instrument whose wave tables are still loading, as a DAW's
// export of a session it has just opened meets them.
#include "processor/vst3/BuiltPlugIn.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int blockSize = 512;

class Vst3LoadingRenderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initialiser = built_plugin::startSuite("vst3-loading-test-home"); }
    static void TearDownTestSuite() { initialiser.reset(); }

    // A new instance, its tables not loaded (no other instance exists), prepared.
    static std::unique_ptr<juce::AudioPluginInstance> create(bool nonRealtime)
    {
        auto instance = built_plugin::load(blockSize);
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setNonRealtime(nonRealtime);
            instance->prepareToPlay(44100.0, blockSize);
        }
        return instance;
    }

    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> Vst3LoadingRenderTest::initialiser;
} // namespace

TEST_F(Vst3LoadingRenderTest, AnOfflineRenderStartsWithTheNoteInItsFirstBlock)
{
    std::vector<float> firstRun;
    for (int run = 0; run < 10; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        auto instance = create(true);
        ASSERT_NE(instance, nullptr);

        juce::AudioBuffer<float> buffer(built_plugin::channelsOf(*instance), blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        built_plugin::addBreathAndNote(midi, 110);
        instance->processBlock(buffer, midi);

        EXPECT_GT(buffer.getRMSLevel(0, 0, blockSize), 1e-3f) << "the first block holds the note";
        const std::vector<float> samples(buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
        if (run == 0)
            firstRun = samples;
        else
            for (int i = 0; i < blockSize; i += 37)
                ASSERT_NEAR(samples[(size_t) i], firstRun[(size_t) i], 1e-4f) << "sample " << i;
        instance->releaseResources();
    }
}

TEST_F(Vst3LoadingRenderTest, InRealTimeANoteHeldWhileTheTablesLoadSoundsWhenTheyAreReady)
{
    // Described first (the framework creates an instance for that), then the data folder
    // changes to an empty one: the instance's tables are built afresh, which takes far
    // longer than a block.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, ZOR_VST3_BUNDLE);
    ASSERT_EQ(found.size(), 1);
    // A data folder of its own: no other test process can write a cache into it.
    const auto home = juce::File(ZOR_TEST_BINARY_DIR).getChildFile("vst3-loading-realtime-home");
    home.deleteRecursively();
    home.createDirectory();
    ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], 44100.0, blockSize, error);
    ASSERT_NE(instance, nullptr) << error;
    instance->enableAllBuses();
    instance->prepareToPlay(44100.0, blockSize);
    juce::AudioBuffer<float> buffer(built_plugin::channelsOf(*instance), blockSize);

    // Breath and the note, once, in the first block.
    buffer.clear();
    juce::MidiBuffer midi;
    built_plugin::addBreathAndNote(midi, 110);
    instance->processBlock(buffer, midi);
    if (buffer.getMagnitude(0, 0, blockSize) > 0.0f)
        GTEST_SKIP() << "the tables were ready before the first block: nothing was held";

    bool sounded = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (! sounded && std::chrono::steady_clock::now() < deadline)
    {
        buffer.clear();
        juce::MidiBuffer none;
        instance->processBlock(buffer, none);
        sounded = buffer.getRMSLevel(0, 0, blockSize) > 1e-3f;
        if (! sounded)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    EXPECT_TRUE(sounded) << "the note held while loading sounds";
}
