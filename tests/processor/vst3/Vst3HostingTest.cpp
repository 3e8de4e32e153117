/*
 * Loads the built VST3 bundle as a plug-in instance and checks it from the host's side: first what
 * it reports of itself, then what it plays. The playing test is one continuous session on a single
 * instance, so its steps depend on their order: the note is started, measured, muted through the
 * master level, unmuted and finally released. The level measured while the note sounds is the
 * reference for the muted one.
 */
#include "processor/vst3/BuiltPlugIn.h"

#include <gtest/gtest.h>

namespace
{
class Vst3HostingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initialiser = built_plugin::startSuite("vst3-test-home"); }
    // Done here and not left to static destruction, so that the framework shuts down while the
    // test program is still running.
    static void TearDownTestSuite() { initialiser.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> load(juce::PluginDescription& description)
    {
        return built_plugin::load(512, &description);
    }

    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> Vst3HostingTest::initialiser;
} // namespace

TEST_F(Vst3HostingTest, TheBuiltPlugInDescribesItself)
{
    ASSERT_TRUE(juce::File(ZOR_VST3_BUNDLE).exists()) << ZOR_VST3_BUNDLE;
    juce::PluginDescription description;
    auto instance = load(description);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(description.name, "ZOR3");
    EXPECT_EQ(description.manufacturerName, "VELMAR");
    EXPECT_TRUE(description.isInstrument);
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());

    const auto& params = instance->getParameters();
    // Fatal, because an index past the end of a juce::Array gives a null pointer, which the lines
    // below would dereference.
    ASSERT_GE(params.size(), 227);
    EXPECT_EQ(params[0]->getName(100), "OSC 1 Sync");
    EXPECT_EQ(params[199]->getName(100), "dummy 199");
    EXPECT_EQ(params[222]->getName(100), "Bypass");
    EXPECT_EQ(params[201]->getText(params[201]->getDefaultValue(), 100), "2.5");
    EXPECT_EQ(params[213]->getText(params[213]->getDefaultValue(), 100), "20000");
}

TEST_F(Vst3HostingTest, ANoteWithBreathSoundsInStereoWithinLimits)
{
    auto instance = built_plugin::loadPrepared(512);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->getTotalNumOutputChannels(), 2);

    juce::AudioBuffer<float> buffer(built_plugin::channelsOf(*instance), 512);
    ASSERT_TRUE(built_plugin::playUntilSounding(*instance, buffer, 110)) << "the instrument never sounded";

    double sumLeft = 0.0, sumRight = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        // Output is read from the same buffer that goes in, so the last block's sound is cleared
        // first. No MIDI is sent: the note already held must keep sounding.
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const float x = buffer.getSample(ch, i);
                ASSERT_TRUE(std::isfinite(x));
                ASSERT_LE(std::abs(x), 1.0f);
                (ch == 0 ? sumLeft : sumRight) += (double) x * x;
            }
    }
    const double rmsLeft = std::sqrt(sumLeft / (40 * 512));
    const double rmsRight = std::sqrt(sumRight / (40 * 512));
    EXPECT_GT(rmsLeft, 1e-3);
    EXPECT_GT(rmsRight, 1e-3);

    // Host automation reaches the engine: the master level at 0 silences the held note
    // (apart from the effects' tails, which die away).
    instance->getParameters()[129]->setValueNotifyingHost(0.0f);
    // Only blocks 300 to 399 are summed, 51,200 samples of the left channel. The 300 before them
    // give the tails time to fade.
    double sumMuted = 0.0;
    for (int block = 0; block < 400; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock(buffer, midi);
        if (block >= 300)
            for (int i = 0; i < 512; ++i)
                sumMuted += (double) buffer.getSample(0, i) * buffer.getSample(0, i);
    }
    EXPECT_LT(std::sqrt(sumMuted / (100 * 512)), rmsLeft * 0.05);
    // Without this the silence checked at the end would come from the muted master, and a hanging
    // note would pass.
    instance->getParameters()[129]->setValueNotifyingHost(1.0f);

    // A note-off lets the voice fall silent.
    {
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 0), 0);
        instance->processBlock(buffer, midi);
    }
    // Overwritten by each block, so only the peak of the 400th counts.
    float last = 1.0f;
    for (int block = 0; block < 400; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock(buffer, midi);
        last = buffer.getMagnitude(0, 0, 512);
    }
    EXPECT_LT(last, 1e-3f);
    instance->releaseResources();
}
