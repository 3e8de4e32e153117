// The first blocks of an instrument whose wave tables are still loading, as a DAW's
// export of a session it has just opened meets them.
#include "processor/vst3/BuiltPlugIn.h"
#include "support/FirstBlock.h"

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

        ASSERT_NO_FATAL_FAILURE(zor::test::checkFirstBlock(buffer, blockSize, run, firstRun));
        instance->releaseResources();
    }
}
