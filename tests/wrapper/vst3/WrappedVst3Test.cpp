#include "WrappedVst3Support.h"
#include "support/FirstBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using wrapped_vst3::blockSize;
using wrapped_vst3::playUntilSounding;

class WrappedVst3Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const juce::File root = juce::File(ZOR_TEST_BINARY_DIR).getChildFile("wrapper-vst3-test");
        // The instrument's folder also holds the wrapper itself, which the wrapper must pass
        // over, and a third-party module sorting first that nobody may load: loading it
        // leaves a marker file.
        folder = wrapped_vst3::prepareFolders(root);
        juce::File(ZOR_WRAPPER_VST3_BUNDLE).createSymbolicLink(folder.getChildFile("AAA Wrapped.vst3"), true);
        const auto fakeModule = folder.getChildFile("AAA.vst3/Contents/x86_64-linux/AAA.so");
        fakeModule.getParentDirectory().createDirectory();
        juce::File(ZOR_FAKE_VST3_MODULE).createSymbolicLink(fakeModule, true);
        fakeModuleMarker = folder.getSiblingFile(folder.getFileName() + "-fake-module-loaded");
        fakeModuleMarker.deleteFile();
        ::setenv("ZOR_TEST_FAKE_MODULE_MARKER", fakeModuleMarker.getFullPathName().toRawUTF8(), 1);

        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    static void TearDownTestSuite()
    {
        initialiser.reset();
        wrapped_vst3::removeFolder(folder);
        fakeModuleMarker.deleteFile();
    }

    // Whatever the test did, looking for the instrument never loaded another module.
    void TearDown() override
    {
        EXPECT_FALSE(fakeModuleMarker.exists()) << "the wrapper loaded a third-party module";
    }

    static std::unique_ptr<juce::AudioPluginInstance> loadWrapper(juce::PluginDescription& description,
                                                                  bool nonRealtime = false)
    {
        return wrapped_vst3::loadBundle(ZOR_WRAPPER_VST3_BUNDLE, description, nonRealtime);
    }
    // The wrapper loaded and sounding; null, with the failure said, where not.
    static std::unique_ptr<juce::AudioPluginInstance> loadSoundingWrapper()
    {
        juce::PluginDescription description;
        auto wrapped = loadWrapper(description);
        if (wrapped == nullptr)
            ADD_FAILURE() << "the wrapper did not load";
        else if (! playUntilSounding(*wrapped))
        {
            ADD_FAILURE() << "the wrapped instrument never sounded";
            wrapped.reset();
        }
        return wrapped;
    }
    // The instrument on its own, as the reference for what the wrapper should show.
    static std::unique_ptr<juce::AudioPluginInstance> loadInstrument()
    {
        juce::PluginDescription description;
        return wrapped_vst3::loadBundle(ZOR_VST3_BUNDLE, description);
    }

    // The value texts of the 227 mirrored parameters.
    static juce::StringArray textsOf(juce::AudioPluginInstance& instance)
    {
        juce::StringArray texts;
        const auto& parameters = instance.getParameters();
        for (int i = 0; i < mirroredParameters && i < parameters.size(); ++i)
            texts.add(parameters[i]->getName(100) + " = " + parameters[i]->getCurrentValueAsText());
        return texts;
    }
    static int countDifferences(const juce::StringArray& a, const juce::StringArray& b)
    {
        int count = std::abs(a.size() - b.size());
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }
    static void expectSameTexts(const juce::StringArray& actual, const juce::StringArray& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "parameter " << i;
    }

    // Plays `note` with breath for a while and returns the period of the sound in samples
    // (autocorrelation over the last 4096 samples; the shortest lag that repeats the wave
    // about as well as the best one, so a sound an octave down shows the longer period).
    static double notePeriod(juce::AudioPluginInstance& instance, int note)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 0), 0);
            render(instance, buffer, midi);
        }
        settle(instance, 200);
        std::vector<float> sound;
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
            {
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 110), 0);
                midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
            }
            render(instance, buffer, midi);
            if (b >= 32)
                sound.insert(sound.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
        }
        const int n = (int) sound.size();
        auto correlation = [&](int lag) {
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (int i = 0; i + lag < n; ++i)
            {
                xy += (double) sound[(size_t) i] * sound[(size_t) (i + lag)];
                xx += (double) sound[(size_t) i] * sound[(size_t) i];
                yy += (double) sound[(size_t) (i + lag)] * sound[(size_t) (i + lag)];
            }
            return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
        };
        std::vector<double> r(601, 0.0);
        double best = 0.0;
        for (int lag = 20; lag <= 600; ++lag)
            best = std::max(best, r[(size_t) lag] = correlation(lag));
        for (int lag = 21; lag < 600; ++lag)
            if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
            {
                // Refine the peak between neighbouring lags.
                const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];
                const double d = a - 2.0 * b + c;
                return lag + (d != 0.0 ? 0.5 * (a - c) / d : 0.0);
            }
        return 0.0;
    }

    static void render(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        buffer.clear();
        instance.processBlock(buffer, midi);
    }

    // Lets any sounding note die away, then plays one note with breath and returns the
    // RMS of the left channel over whole cycles of the program's free-running LFOs (they
    // start elsewhere in every instance), at least 40 blocks after its start.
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
        const int samples = measuredSamples(instance);
        double sum = 0.0;
        for (int done = 0; done < samples;)
        {
            juce::MidiBuffer midi;
            render(instance, buffer, midi);
            const int n = std::min(blockSize, samples - done);
            for (int i = 0; i < n; ++i)
            {
                const float x = buffer.getSample(0, i);
                EXPECT_TRUE(std::isfinite(x));
                sum += (double) x * x;
            }
            done += n;
        }
        return std::sqrt(sum / samples);
    }

    // Whole cycles of the slower LFO, at least 40 blocks. An LFO speed s runs at s * s Hz.
    static int measuredSamples(juce::AudioPluginInstance& instance)
    {
        constexpr int lfoSpeeds[] { 79, 83 }; // "LFO 1 Speed", "LFO 2 Speed"
        double longestPeriod = 0.0;
        for (int index : lfoSpeeds)
        {
            const double speed = instance.getParameters()[index]->getCurrentValueAsText().getDoubleValue();
            if (speed > 0.2)
                longestPeriod = std::max(longestPeriod, 44100.0 / (speed * speed));
        }
        int samples = (int) std::lround(2.0 * longestPeriod);
        while (samples > 0 && samples < 40 * blockSize)
            samples += (int) std::lround(longestPeriod);
        return std::max(samples, 40 * blockSize);
    }

    // The text of an engine parameter (its identifier in a program, "Amp1Level") in the
    // instrument's state inside a state the host saved of the wrapper: the framework's hosting
    // document holds the wrapper's chunk, which holds the instrument's state in Base64, which is
    // the hosting document of the instrument's own chunk. Empty when it is not there.
    static juce::String instrumentValueIn(const juce::MemoryBlock& hostState, const juce::String& identifier)
    {
        const auto bytesIn = [](const juce::MemoryBlock& hosting) {
            juce::MemoryBlock bytes;
            if (const auto document = juce::AudioProcessor::getXmlFromBinary(hosting.getData(), (int) hosting.getSize()))
                bytes.fromBase64Encoding(document->getChildElementAllSubText("IComponent", {}));
            return bytes;
        };
        const auto chunk = bytesIn(hostState);
        if (chunk.getSize() < 9)
            return {};
        const auto wrapperState = juce::parseXML(
            juce::String::fromUTF8(static_cast<const char*>(chunk.getData()) + 8, (int) chunk.getSize() - 9));
        if (wrapperState == nullptr)
            return {};
        juce::MemoryOutputStream hostedState;
        juce::Base64::convertFromBase64(hostedState, wrapperState->getChildElementAllSubText("InternalPluginData", {}));
        const auto instrumentChunk = bytesIn(hostedState.getMemoryBlock());
        const auto instrumentState = juce::AudioProcessor::getXmlFromBinary(instrumentChunk.getData(),
                                                                            (int) instrumentChunk.getSize());
        const juce::XmlElement* element = instrumentState.get();
        for (const char* name : { "CurrentProgram", "ZORProgram", "Parameters" })
            element = element != nullptr ? element->getChildByName(name) : nullptr;
        element = element != nullptr ? element->getChildByName(identifier) : nullptr;
        return element != nullptr ? element->getAllSubText() : juce::String();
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

    static constexpr int mirroredParameters = 227;
    static juce::File folder;
    static juce::File fakeModuleMarker;
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
juce::File WrappedVst3Test::folder;
juce::File WrappedVst3Test::fakeModuleMarker;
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

    // Pick a program and turn its master level down; both must survive a save. The program
    // is picked before the first note: a note played on another program leaves the
    // instrument sounding differently on this one than a new instance restored to it does
    // (by a few decibels, for as long as the instance lives), and how much depends on how
    // the first notes met the loading of the instrument.
    wrapped->setCurrentProgram(3);
    ASSERT_TRUE(playUntilSounding(*wrapped)) << "the wrapped instrument never sounded";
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
    // The free-running modulation may start elsewhere in a new instance: the level agrees
    // within a quarter, far from the program's full level.
    EXPECT_NEAR(restoredLevel, lowered, lowered * 0.25) << "full level " << fullLevel;
    EXPECT_LT(restoredLevel, fullLevel * 0.5);
    restored->releaseResources();
}

TEST_F(WrappedVst3Test, TheHostShowsTheInstrumentsValuesAndItsDefaultsReachTheSound)
{
    auto wrapped = loadSoundingWrapper();
    ASSERT_NE(wrapped, nullptr);
    auto instrument = loadInstrument();
    ASSERT_NE(instrument, nullptr);
    ASSERT_TRUE(playUntilSounding(*instrument));
    // The instrument reports its first program's values from its own message thread;
    // they have all arrived well before the host writes anything here.
    settle(*wrapped, 100);
    settle(*instrument, 5);

    // Both on program 0: every host value is the instrument's.
    expectSameTexts(textsOf(*wrapped), textsOf(*instrument));

    // Every parameter set to its default through the host reaches the sound, also where
    // the default is what the host showed before the instrument arrived.
    for (auto* p : { wrapped.get(), instrument.get() })
    {
        const auto& parameters = p->getParameters();
        for (int i = 0; i < mirroredParameters; ++i)
            parameters[i]->setValueNotifyingHost(parameters[i]->getDefaultValue());
        settle(*p, 10);
    }
    expectSameTexts(textsOf(*wrapped), textsOf(*instrument));
    const double expected = 44100.0 / 440.0;
    EXPECT_NEAR(notePeriod(*instrument, 69), expected, expected * 0.02) << "the instrument's own default sound";
    EXPECT_NEAR(notePeriod(*wrapped, 69), expected, expected * 0.02) << "note 69 sounds at 440 Hz";
}

TEST_F(WrappedVst3Test, ARestoreIsCompleteWhenItReturns)
{
    // A state on program 3, and the values the host shows for it given all the time in
    // the world.
    juce::PluginDescription description;
    auto first = loadWrapper(description);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(playUntilSounding(*first));
    first->setCurrentProgram(3);
    settle(*first, 10);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    first->setStateInformation(state.getData(), (int) state.getSize());
    settle(*first, 20);
    const auto program3 = textsOf(*first);
    first.reset();

    auto second = loadWrapper(description);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(playUntilSounding(*second));
    for (auto* parameter : second->getParameters())
        if (parameter->getParameterIndex() < mirroredParameters)
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
    settle(*second, 10);
    ASSERT_GT(countDifferences(textsOf(*second), program3), 20) << "the defaults are not program 3";

    // Nothing runs between the restore and the host reading the values.
    second->setStateInformation(state.getData(), (int) state.getSize());
    expectSameTexts(textsOf(*second), program3);
}

TEST_F(WrappedVst3Test, AnOfflineRenderStartsWithTheNoteInItsFirstBlock)
{
    // Each run creates the wrapper (and with it the instrument, whose wave tables are not
    // loaded: the last run's went with its instrument) and renders at once, on the host's
    // message thread or on a render thread of its own while the message thread runs.
    std::vector<float> firstRun;
    for (int run = 0; run < 10; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        juce::PluginDescription description;
        auto wrapped = loadWrapper(description, true);
        ASSERT_NE(wrapped, nullptr);

        juce::AudioBuffer<float> buffer(2, blockSize);
        auto renderFirstBlock = [&] {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 110), 0);
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
            render(*wrapped, buffer, midi);
        };
        if (run % 2 == 0)
        {
            renderFirstBlock();
        }
        else
        {
            std::atomic<bool> done { false };
            std::thread renderThread([&] {
                renderFirstBlock();
                done = true;
            });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (! done && std::chrono::steady_clock::now() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            renderThread.join();
        }

        ASSERT_NO_FATAL_FAILURE(zor::test::checkFirstBlock(buffer, blockSize, run, firstRun));
        wrapped->releaseResources();
    }
}

TEST_F(WrappedVst3Test, ANoteHeldWhileTheInstrumentLoadsSoundsWhenItArrives)
{
    // Real time: nothing waits, and the breath and note given once, in the very first
    // block, sound when the instrument and its tables are ready.
    juce::PluginDescription description;
    auto wrapped = loadWrapper(description);
    ASSERT_NE(wrapped, nullptr);
    juce::AudioBuffer<float> buffer(2, blockSize);
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, 110), 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        render(*wrapped, buffer, midi);
        EXPECT_EQ(buffer.getMagnitude(0, 0, blockSize), 0.0f) << "the instrument is not there yet";
    }
    bool sounded = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (! sounded && std::chrono::steady_clock::now() < deadline)
    {
        juce::MidiBuffer midi;
        render(*wrapped, buffer, midi);
        sounded = buffer.getRMSLevel(0, 0, blockSize) > 1e-3f;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    EXPECT_TRUE(sounded);
}

TEST_F(WrappedVst3Test, AHostsEditReachesTheSavedStateWithNoBlockPreparedOrReleased)
{
    auto wrapped = loadSoundingWrapper();
    ASSERT_NE(wrapped, nullptr);
    constexpr int amp1Level = 52;
    auto& level = *wrapped->getParameters()[amp1Level];
    ASSERT_EQ(level.getName(100), "AMP 1 Level");

    for (const bool released : { false, true })
    {
        SCOPED_TRACE(released ? "released" : "prepared");
        if (released)
            wrapped->releaseResources();
        const float value = released ? 0.25f : 0.37f;
        const double edited = level.getText(value, 100).getDoubleValue(); // 3.7 and 2.5
        const auto holdsEdit = [&](const juce::MemoryBlock& state) {
            return std::abs(instrumentValueIn(state, "Amp1Level").getDoubleValue() - edited) < 1e-3;
        };
        juce::MemoryBlock saved;
        wrapped->getStateInformation(saved);
        ASSERT_TRUE(instrumentValueIn(saved, "Amp1Level").isNotEmpty());
        ASSERT_FALSE(holdsEdit(saved));

        // The host saves straight after the edit, with no block and no turn of its loop
        // between: the save brings the edit into the instrument, and its state holds it.
        level.setValueNotifyingHost(value);
        wrapped->getStateInformation(saved);
        EXPECT_TRUE(holdsEdit(saved)) << "the saved state holds " << instrumentValueIn(saved, "Amp1Level") << ", not "
                                      << edited;
    }
}

TEST_F(WrappedVst3Test, TheHostListsTheInstrumentsProgramNamesOnceItIsReady)
{
    // The host reads the names as the wrapper is created, while the instrument still loads.
    auto wrapped = loadSoundingWrapper();
    ASSERT_NE(wrapped, nullptr);
    auto instrument = loadInstrument();
    ASSERT_NE(instrument, nullptr);

    ASSERT_EQ(wrapped->getNumPrograms(), instrument->getNumPrograms());
    ASSERT_NE(instrument->getProgramName(0), "Program 0");
    for (int i = 0; i < instrument->getNumPrograms(); ++i)
        EXPECT_EQ(wrapped->getProgramName(i), instrument->getProgramName(i)) << "program " << i;
}
