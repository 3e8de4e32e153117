#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
constexpr int blockSize = 512;

class WrappedVst3Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const juce::File root = juce::File(ZOR_TEST_BINARY_DIR).getChildFile("wrapper-vst3-test");
        // The instrument keeps its wave cache below the build folder, never in a real home.
        const auto home = root.getChildFile("home");
        home.createDirectory();
        ::setenv("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);

        // A VST3 folder of its own holding the instrument, and the wrapper itself, which
        // the wrapper must pass over.
        folder = root.getChildFile("vst3");
        folder.deleteRecursively();
        folder.createDirectory();
        juce::File(ZOR_VST3_BUNDLE).createSymbolicLink(folder.getChildFile("ZOR3.vst3"), true);
        juce::File(ZOR_WRAPPER_VST3_BUNDLE).createSymbolicLink(folder.getChildFile("AAA Wrapped.vst3"), true);
        ::setenv("ZOR_AUDIOUNIT_VST3_PATH", folder.getFullPathName().toRawUTF8(), 1);

        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    static void TearDownTestSuite() { initialiser.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> loadWrapper(juce::PluginDescription& description)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, ZOR_WRAPPER_VST3_BUNDLE);
        if (found.size() != 1)
            return nullptr;
        description = *found[0];
        juce::String error;
        auto instance = format.createInstanceFromDescription(description, 44100.0, blockSize, error);
        EXPECT_TRUE(error.isEmpty()) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay(44100.0, blockSize);
        }
        return instance;
    }

    static void render(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        buffer.clear();
        instance.processBlock(buffer, midi);
    }

    // Plays breath and a note every block until the instrument sounds (it is silent
    // while the wrapper loads it and while it builds its wave tables).
    static bool playUntilSounding(juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline)
        {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 110), 0);
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
            render(instance, buffer, midi);
            if (buffer.getMagnitude(0, 0, blockSize) > 0.0f)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Lets any sounding note die away, then plays one note with breath and returns the
    // RMS of the left channel over the 40 blocks after its start.
    static double noteRms(juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 0), 0);
            render(instance, buffer, midi);
        }
        settle(instance, 400);

        juce::MidiBuffer start;
        start.addEvent(juce::MidiMessage::controllerEvent(1, 2, 110), 0);
        start.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        render(instance, buffer, start);
        // Breath travels to the hosted instrument as a parameter, the note as an event:
        // the breath given with the note-on already sounds at the start of that very block.
        EXPECT_GT(buffer.getMagnitude(0, 0, 128), 5e-4f); // about 1e-5 without breath
        double sum = 0.0;
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            render(instance, buffer, midi);
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = buffer.getSample(0, i);
                EXPECT_TRUE(std::isfinite(x));
                sum += (double) x * x;
            }
        }
        return std::sqrt(sum / (40 * blockSize));
    }

    static void settle(juce::AudioPluginInstance& instance, int blocks)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            render(instance, buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
    }

    static juce::File folder;
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
juce::File WrappedVst3Test::folder;
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> WrappedVst3Test::initialiser;
} // namespace

TEST_F(WrappedVst3Test, PlaysTheInstrumentAndRestoresItsProgramAndSound)
{
    juce::PluginDescription description;
    auto wrapped = loadWrapper(description);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(description.name, "ZOR3 (Wrapped)");
    EXPECT_EQ(description.manufacturerName, "VELMAR");
    EXPECT_EQ(description.version, "0.0.6");
    EXPECT_TRUE(description.isInstrument);
    EXPECT_TRUE(description.category.contains("Synth")) << description.category;
    EXPECT_TRUE(wrapped->acceptsMidi());
    EXPECT_EQ(wrapped->getTotalNumOutputChannels(), 2);

    const auto& parameters = wrapped->getParameters();
    ASSERT_GE(parameters.size(), 229); // the 227, then bypass and program
    EXPECT_EQ(parameters[199]->getName(100), "dummy 199");
    EXPECT_EQ(parameters[222]->getName(100), "Bypass");
    EXPECT_EQ(parameters[201]->getText(parameters[201]->getDefaultValue(), 100), "2.5");

    ASSERT_TRUE(playUntilSounding(*wrapped)) << "the wrapped instrument never sounded";

    // Pick a program and turn its master level down; both must survive a save.
    wrapped->setCurrentProgram(3);
    settle(*wrapped, 5);
    EXPECT_EQ(wrapped->getCurrentProgram(), 3);
    const auto programName = wrapped->getProgramName(3);
    const double fullLevel = noteRms(*wrapped);
    EXPECT_GT(fullLevel, 1e-3);

    parameters[129]->setValueNotifyingHost(0.3f); // Master Level 3 of 10
    const double lowered = noteRms(*wrapped);
    EXPECT_GT(lowered, 1e-4);
    EXPECT_LT(lowered, fullLevel * 0.6);

    juce::MemoryBlock state;
    wrapped->getStateInformation(state);
    ASSERT_GT(state.getSize(), 100u);
    wrapped->releaseResources();
    wrapped.reset();

    // A second wrapper gets the state before its instrument exists.
    juce::PluginDescription again;
    auto restored = loadWrapper(again);
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), (int) state.getSize());
    ASSERT_TRUE(playUntilSounding(*restored));
    settle(*restored, 20);
    EXPECT_EQ(restored->getCurrentProgram(), 3);
    EXPECT_EQ(restored->getProgramName(3), programName);
    const double restoredLevel = noteRms(*restored);
    // The free-running modulation starts elsewhere in a new instance: the level agrees
    // within a quarter, far from the program's full level.
    EXPECT_NEAR(restoredLevel, lowered, lowered * 0.25) << "full level " << fullLevel;
    EXPECT_LT(restoredLevel, fullLevel * 0.5);
    restored->releaseResources();
}
