// What hosts expect of the built plug-in, through the framework's VST3 hosting: a restore
// on the host's thread is complete when it returns, the host's program display follows
// the instrument, and program changes made while no audio runs all reach the sound.
//
// Here the host's thread is the test's main thread, and the plug-in runs its own message
// thread beside it, as it does in a Linux host.

#include "processor/vst3/BuiltPlugIn.h"
#include "support/HangBound.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
constexpr int blockSize = 512;

class Vst3HostExpectations : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initialiser = built_plugin::startSuite("vst3-host-expectations-home"); }
    static void TearDownTestSuite() { initialiser.reset(); }

    // A prepared instance whose wave tables are ready.
    static std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto p = built_plugin::loadPrepared(blockSize);
        if (p == nullptr)
            return nullptr;
        juce::AudioBuffer<float> buffer(built_plugin::channelsOf(*p), blockSize);
        if (!built_plugin::playUntilSounding(*p, buffer, breath))
            return nullptr;
        built_plugin::releaseNote(*p, buffer);
        return p;
    }

    static constexpr int breath = 100;

    // Plays a note from the first block on; returns `blocks` blocks of both channels.
    static std::vector<float> play(juce::AudioPluginInstance& p, int blocks)
    {
        juce::AudioBuffer<float> buffer(built_plugin::channelsOf(p), blockSize);
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 0)
                built_plugin::addBreathAndNote(midi, breath);
            p.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + blockSize);
        }
        built_plugin::releaseNote(p, buffer);
        return out;
    }

    // Gets an instance ready for a note that is compared with another instance's: silent
    // blocks, then the audio restarts.
    //
    // The framework's VST3 host hands the processor, at its next block, the values the
    // instrument reported from its message thread, even when newer ones came since through
    // the output parameter changes, which it passes to the controller only. A selection the
    // message thread completed (a busy machine hands one over) thus comes back for a block
    // and is put right within it; the silent blocks let that pass. The restart then starts
    // both instances from the same render state: the voice's oscillators and LFOs run
    // freely, so whatever happened before (that block, or older values a full ring kept)
    // would otherwise stay in their phases, and with them in the sound.
    static void settle(juce::AudioPluginInstance& p)
    {
        juce::AudioBuffer<float> buffer(built_plugin::channelsOf(p), blockSize);
        for (int b = 0; b < 8; ++b)
        {
            buffer.clear();
            juce::MidiBuffer none;
            p.processBlock(buffer, none);
        }
        p.releaseResources();
        p.prepareToPlay(44100.0, blockSize);
    }

    static juce::MemoryBlock stateOf(juce::AudioPluginInstance& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    static void restore(juce::AudioPluginInstance& p, const juce::MemoryBlock& state)
    {
        p.setStateInformation(state.getData(), (int) state.getSize());
    }

    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> Vst3HostExpectations::initialiser;

// Level in eight octave bands (dB) of the left channel of blocks [from, to): a coarse
// picture of the timbre that does not depend on the phases of free-running parts.
std::vector<double> bandLevels(const std::vector<float>& sound, int from, int to)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft(order);
    std::vector<double> bands(8, 1e-12);
    int frames = 0;
    for (int b = from; b + size / blockSize <= to; b += size / blockSize)
    {
        std::vector<float> data(2 * size, 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const int block = b + i / blockSize;
            const float w = 0.5f - 0.5f * std::cos(2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);
            data[(size_t) i] = sound[(size_t) (block * 2 * blockSize + i % blockSize)] * w;
        }
        fft.performFrequencyOnlyForwardTransform(data.data());
        // Band k: 100 Hz · 2^k .. 100 Hz · 2^(k+1).
        for (int k = 0; k < 8; ++k)
        {
            const int lo = (int) (100.0 * std::pow(2.0, k) * size / 44100.0);
            const int hi = (int) (100.0 * std::pow(2.0, k + 1) * size / 44100.0);
            for (int bin = lo; bin < hi && bin < size / 2; ++bin)
                bands[(size_t) k] += (double) data[(size_t) bin] * data[(size_t) bin];
        }
        ++frames;
    }
    for (auto& e : bands)
        e = 10.0 * std::log10(e / std::max(1, frames));
    return bands;
}

double largestBandDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        worst = std::max(worst, std::abs(a[k] - b[k]));
    return worst;
}

// The instrument's own chunk inside a host state, with `from` replaced by `to` (same
// length, so the length fields stay right).
juce::MemoryBlock withChunkText(const juce::MemoryBlock& hostState, const char* from, const char* to)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding(component->getAllSubText());
    auto* data = static_cast<char*>(bytes.getData());
    const size_t n = std::strlen(from);
    for (size_t i = 0; i + n <= bytes.getSize(); ++i)
        if (std::memcmp(data + i, from, n) == 0)
        {
            std::memcpy(data + i, to, n);
            component->deleteAllTextElements();
            component->addTextElement(bytes.toBase64Encoding());
            juce::MemoryBlock out;
            juce::AudioProcessor::copyXmlToBinary(*xml, out);
            return out;
        }
    return {};
}

// The XML text of the instrument's own chunk inside a host state.
juce::String componentText(const juce::MemoryBlock& hostState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    if (auto* e = xml != nullptr ? xml->getChildByName("IComponent") : nullptr)
        component.fromBase64Encoding(e->getAllSubText());
    const auto* bytes = static_cast<const char*>(component.getData());
    for (size_t i = 0; i + 8 < component.getSize(); ++i)
        if (std::memcmp(bytes + i, "VC2!", 4) == 0)
            return juce::String::fromUTF8(bytes + i + 8, (int) (component.getSize() - i - 8));
    return {};
}

void pumpHostMessages(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}
} // namespace

TEST_F(Vst3HostExpectations, ARestoreOnTheHostsThreadIsCompleteWhenItReturns)
{
    auto saver = load();
    ASSERT_NE(saver, nullptr);
    saver->setCurrentProgram(7);
    const auto savedOnSeven = stateOf(*saver);
    // What the restore settles to, given all the time in the world.
    std::vector<float> expected;
    {
        auto settled = load();
        ASSERT_NE(settled, nullptr);
        restore(*settled, savedOnSeven);
        for (int i = 0; i < 30; ++i)
        {
            play(*settled, 1);
            pumpHostMessages(10);
        }
        restore(*settled, stateOf(*settled));
        for (auto* param : settled->getParameters())
            expected.push_back(param->getValue());
    }

    auto p = load();
    ASSERT_NE(p, nullptr);
    int differing = 0;
    for (int i = 0; i < 227; ++i)
        differing += p->getParameters()[i]->getValue() != expected[(size_t) i] ? 1 : 0;
    ASSERT_GT(differing, 40);
    const auto freshSound = bandLevels(play(*p, 16), 0, 16);

    // Restore, read every parameter and render at once, as an offline export does, on
    // instances with the same history: every run sounds the same from its first block.
    std::vector<float> firstRun;
    for (int run = 0; run < 10; ++run)
    {
        p = load();
        ASSERT_NE(p, nullptr);
        restore(*p, savedOnSeven);
        const auto& params = p->getParameters();
        for (int i = 0; i < 227; ++i)
            ASSERT_EQ(params[i]->getValue(), expected[(size_t) i]) << "run " << run << ", parameter " << i;
        const auto sound = play(*p, 16);
        if (run == 0)
            firstRun = sound;
        else
            EXPECT_TRUE(sound == firstRun) << "run " << run;
    }
    // The restored program sounds unlike the one it replaced.
    EXPECT_GT(largestBandDifference(freshSound, bandLevels(firstRun, 0, 16)), 3.0);
}

TEST_F(Vst3HostExpectations, TheHostsProgramDisplayFollowsRestoresAndMidiProgramChanges)
{
    auto saver = load();
    ASSERT_NE(saver, nullptr);
    saver->setCurrentProgram(7);
    EXPECT_EQ(saver->getCurrentProgram(), 7);
    // Program changes by MIDI are let through.
    const auto savedOnSeven = withChunkText(stateOf(*saver), "<MidiProgramChangeFilter>1<", "<MidiProgramChangeFilter>0<");
    ASSERT_GT(savedOnSeven.getSize(), 0u);

    auto p = load();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getCurrentProgram(), 0);

    // Every program the host's display is given, from whichever thread gives it.
    struct ProgramDisplay : juce::AudioProcessorParameter::Listener
    {
        explicit ProgramDisplay(int programs) : lastProgram(programs - 1) {}
        void parameterValueChanged(int, float value) override
        {
            const std::lock_guard<std::mutex> lock(m);
            const int program = juce::roundToInt(value * (float) lastProgram);
            if (shown.empty() || shown.back() != program)
                shown.push_back(program);
        }
        void parameterGestureChanged(int, bool) override {}
        std::vector<int> get()
        {
            const std::lock_guard<std::mutex> lock(m);
            return shown;
        }
        const int lastProgram;
        std::mutex m;
        std::vector<int> shown;
    } display(p->getNumPrograms());
    juce::AudioProcessorParameter* programParameter = nullptr;
    for (auto* param : p->getParameters())
        if (param->getName(100) == "Program")
            programParameter = param;
    ASSERT_NE(programParameter, nullptr);
    programParameter->addListener(&display);

    // The restore is complete when it returns; on a machine too busy for the plug-in's
    // message thread to answer in time, it is left to that thread, and the MIDI program
    // change sent right after it must still win.
    restore(*p, savedOnSeven);
    juce::AudioBuffer<float> buffer(built_plugin::channelsOf(*p), blockSize);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::programChange(1, 12), 0);
    p->processBlock(buffer, midi);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(zor::test::hangBound(60000));
    while (p->getCurrentProgram() != 12 && std::chrono::steady_clock::now() < deadline)
    {
        juce::MidiBuffer none;
        p->processBlock(buffer, none);
        pumpHostMessages(10);
    }
    EXPECT_EQ(p->getCurrentProgram(), 12);
    EXPECT_EQ(p->getProgramName(12), p->getProgramName(p->getCurrentProgram()));
    // The display showed the restored program, then the MIDI program change, and nothing after.
    const auto shown = display.get();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], 7);
    EXPECT_EQ(shown.back(), 12);
    programParameter->removeListener(&display);
}

TEST_F(Vst3HostExpectations, AHundredProgramChangesWithoutAudioAllReachTheSound)
{
    auto p = load();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i)
        p->setCurrentProgram(i % 32);
    ASSERT_EQ(p->getCurrentProgram(), 99 % 32);
    settle(*p);
    const auto afterHundred = play(*p, 48);

    auto q = load();
    ASSERT_NE(q, nullptr);
    q->setCurrentProgram(99 % 32);
    settle(*q);
    const auto afterOne = play(*q, 48);

    // After the first changes have settled, both play the same program.
    const auto a = bandLevels(afterHundred, 16, 48);
    const auto b = bandLevels(afterOne, 16, 48);
    EXPECT_LT(largestBandDifference(a, b), 1.0);
}

// A host may hold up a call from the plug-in's message thread (here: an edit it reports)
// until its own thread is done. A program selection on that thread meanwhile must not
// wait for the message thread: it returns, and the selection still takes place.
TEST_F(Vst3HostExpectations, ASelectionWhileTheMessageThreadWaitsForTheHostDoesNotDeadlock)
{
    auto saver = load();
    ASSERT_NE(saver, nullptr);
    const auto midiAllowed = withChunkText(stateOf(*saver), "<MidiProgramChangeFilter>1<", "<MidiProgramChangeFilter>0<");
    ASSERT_GT(midiAllowed.getSize(), 0u);

    auto p = load();
    ASSERT_NE(p, nullptr);
    restore(*p, midiAllowed);

    struct HoldingHost : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread() || held.exchange(true))
                return;
            insideHostCall.signal();
            hostThreadDone.wait(60000); // a safety net: the test fails on the time below
        }
        void parameterGestureChanged(int, bool) override {}
        std::atomic<bool> held { false };
        juce::WaitableEvent insideHostCall, hostThreadDone;
    } host;
    auto* held = p->getParameters()[0];
    held->addListener(&host);

    // A MIDI program change: the plug-in's message thread finishes it and reports the new
    // values to the host, which holds the first report up.
    juce::AudioBuffer<float> buffer(built_plugin::channelsOf(*p), blockSize);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::programChange(1, 12), 0);
    p->processBlock(buffer, midi);
    ASSERT_TRUE(host.insideHostCall.wait(20000));

    const auto start = juce::Time::getMillisecondCounter();
    p->setCurrentProgram(3);
    const auto took = juce::Time::getMillisecondCounter() - start;
    host.hostThreadDone.signal();
    EXPECT_LT(took, 20000u); // a wait for the host would last the minute of the safety net

    // The message thread is free again and the host's thread has it at once.
    for (int i = 0; i < 30; ++i)
    {
        juce::MidiBuffer none;
        p->processBlock(buffer, none);
        pumpHostMessages(10);
    }
    p->setCurrentProgram(5);
    EXPECT_TRUE(componentText(stateOf(*p)).contains("<ProgramIndex>5</ProgramIndex>"));
    held->removeListener(&host);
}
