#include "processor/vst3/BuiltPlugIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{
class Vst3StateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initialiser = built_plugin::startSuite ("vst3-state-test-home"); }
    static void TearDownTestSuite() { initialiser.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> load() { return built_plugin::loadPrepared (blockSize); }

    static constexpr int blockSize = 512;
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> Vst3StateTest::initialiser;

using built_plugin::channelsOf;

constexpr int breath = 110;

// Plays until the instrument sounds (its wave tables load in the background), then lets
// the note go.
bool warmUp (juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> buffer (channelsOf (p), 512);
    const bool sounding = built_plugin::playUntilSounding (p, buffer, breath);
    built_plugin::releaseNote (p, buffer);
    return sounding;
}

// A fresh start (prepare resets the voice and the effects), then one phrase.
std::vector<float> renderPhrase (juce::AudioPluginInstance& p)
{
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (channelsOf (p), 512);
    std::vector<float> out;

    for (int block = 0; block < 60; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            built_plugin::addBreathAndNote (midi, breath);
        if (block == 40)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 512);
    }

    return out;
}

double rmsOf (const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += (double) x * x;
    return std::sqrt (sum / (double) std::max<size_t> (1, v.size()));
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The instrument's own chunk inside the host's state of a VST3 instance, as text.
juce::String instrumentChunkText (const juce::MemoryBlock& hostState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding (component->getAllSubText());
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "VC2!", 4) == 0 && i + 8 < bytes.getSize())
            return juce::String::fromUTF8 (data + i + 8, (int) std::strlen (data + i + 8));
    return {};
}

// The instrument's own chunk inside the host's state of the VST3 instance.
juce::String componentText (const juce::MemoryBlock& hostState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr)
        return {};
    juce::MemoryBlock component;
    if (auto* e = xml->getChildByName ("IComponent"))
        component.fromBase64Encoding (e->getAllSubText());
    return component.toString();
}

// The plug-in runs its own message thread here; what it leaves to it (the
// user-interface half of a restore, the host's program display) lands a little later.
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// Keeps the message loop going until the plug-in saves `expected` (at most 20 s, which no
// busy machine reaches); true when it does.
bool settlesTo (juce::AudioPluginInstance& p, const juce::MemoryBlock& expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (stateOf (p) != expected)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pumpMessages();
    }
    return true;
}
} // namespace

TEST_F (Vst3StateTest, ASavedProjectComesBackWithTheSameValuesAndSound)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    ASSERT_TRUE (warmUp (*a));

    auto& params = a->getParameters();
    ASSERT_GE (params.size(), 227);
    params[3]->setValueNotifyingHost (0.35f);   // OSC 1 SAW level
    params[36]->setValueNotifyingHost (1.0f);   // filter 1 type: the last one
    // Programs keep two decimals: values on that grid come back exactly.
    params[211]->setValueNotifyingHost ((0.5f - 0.001f) / 1.999f); // delay 1 time 0.5 s
    params[223]->setValueNotifyingHost (0.9f);  // reverb size
    params[200]->setValueNotifyingHost (1.0f);  // phaser bypass
    {
        // A host hands parameter changes to the plug-in with the next blocks.
        juce::AudioBuffer<float> buffer (channelsOf (*a), 512);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! instrumentChunkText (stateOf (*a)).contains ("<Osc1SawLevel>3.50</Osc1SawLevel>")
               && std::chrono::steady_clock::now() < deadline)
        {
            juce::MidiBuffer none;
            a->processBlock (buffer, none);
            pumpMessages();
        }
    }
    const auto saved = stateOf (*a);
    ASSERT_GT (saved.getSize(), 100u);
    ASSERT_TRUE (instrumentChunkText (saved).contains ("<Osc1SawLevel>3.50</Osc1SawLevel>"));
    EXPECT_TRUE (instrumentChunkText (saved).contains ("<Time>0.50</Time>"));

    auto b = load();
    ASSERT_NE (b, nullptr);
    ASSERT_TRUE (warmUp (*b));
    const auto freshState = stateOf (*b);
    EXPECT_NE (freshState, saved);

    b->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (settlesTo (*b, saved)); // a second save is byte-identical

    const auto& restored = b->getParameters();
    ASSERT_EQ (restored.size(), params.size());
    for (int i = 0; i < 227; ++i)
        EXPECT_NEAR (restored[i]->getValue(), params[i]->getValue(), 1e-6f) << i << " " << params[i]->getName (100);

    EXPECT_EQ (b->getCurrentProgram(), a->getCurrentProgram());

    const auto soundA = renderPhrase (*a);
    const auto soundB = renderPhrase (*b);
    ASSERT_EQ (soundA.size(), soundB.size());
    EXPECT_GT (rmsOf (soundA), 1e-3);

    // The voice has free-running parts (noise, drift), so one instance never plays a
    // phrase twice to the sample: compare levels instead.
    EXPECT_NEAR (rmsOf (soundB), rmsOf (soundA), rmsOf (soundA) * 0.05);

    // The comparison can tell states apart: the fresh state sounds different.
    auto c = load();
    ASSERT_NE (c, nullptr);
    ASSERT_TRUE (warmUp (*c));
    c->setStateInformation (freshState.getData(), (int) freshState.getSize());
    EXPECT_TRUE (settlesTo (*c, freshState));
    const auto soundC = renderPhrase (*c);
    EXPECT_GT (std::abs (rmsOf (soundC) - rmsOf (soundA)), rmsOf (soundA) * 0.2);

    a->releaseResources();
    b->releaseResources();
    c->releaseResources();
}

TEST_F (Vst3StateTest, TruncatedAndMangledStatesDoNoHarm)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto good = stateOf (*p);

    for (size_t cut : { (size_t) 0, (size_t) 4, (size_t) 9, good.getSize() / 2, good.getSize() - 1 })
    {
        juce::MemoryBlock truncated (good.getData(), cut);
        p->setStateInformation (truncated.getData(), (int) truncated.getSize());
    }

    juce::Random random (77);
    for (int round = 0; round < 50; ++round)
    {
        juce::MemoryBlock mangled (good);
        for (int e = 0; e < 10; ++e)
            mangled[(size_t) random.nextInt ((int) mangled.getSize())] = (char) random.nextInt (256);
        p->setStateInformation (mangled.getData(), (int) mangled.getSize());
    }
    pumpMessages();

    // Still a working instrument whose own state reads back.
    p->setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_TRUE (settlesTo (*p, good));
    EXPECT_TRUE (warmUp (*p));
    p->releaseResources();
}
