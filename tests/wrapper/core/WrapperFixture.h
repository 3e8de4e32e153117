#pragma once

#include "ScriptedAudioUnit.h"

#include "wrapper/ZOR3_WrapperAudioProcessor.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace wrappertest
{
// What the VST3 host hears from the wrapper: edits and gestures, in order.
struct HostListener : juce::AudioProcessorListener
{
    std::vector<std::pair<int, float>> edits;
    std::vector<std::pair<int, bool>> gestures;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        edits.emplace_back(index, value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        gestures.emplace_back(index, true);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        gestures.emplace_back(index, false);
    }
};

class WrapperTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { initialiser.reset(); }

    void TearDown() override
    {
        if (wrapper != nullptr)
            wrapper->removeListener(&host);
        wrapper.reset();
    }

    void make(const Script& script = {})
    {
        auto scripted = std::make_unique<ScriptedFormat>(script, log);
        format = scripted.get();
        wrapper = std::make_unique<ZOR3_WrapperAudioProcessor>(std::move(scripted));
        wrapper->addListener(&host);
    }

    // Runs the message loop until the condition holds or the time is up (a bound no loaded
    // machine reaches while things work).
    static bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return zor::test::runMessageLoopUntil(condition, timeoutMs);
    }
    static void pumpFor(int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
    }

    void makeReady(Script script = {})
    {
        make(script);
        ASSERT_TRUE(pumpUntil([this] { return wrapper->getLoadState() == ZOR3_WrapperAudioProcessor::ready; }));
        host.edits.clear(); // the wrapper taking the instrument's values
    }
    // Loading for as long as the test wants: the creation waits for deliver().
    void makeLoading(Script script = {})
    {
        script.deliverManually = true;
        make(script);
        ASSERT_TRUE(pumpUntil([this] { return format->isHolding(); }));
    }
    void makeFailed()
    {
        Script script;
        script.fail = true;
        make(script);
        ASSERT_TRUE(pumpUntil([this] { return wrapper->getLoadState() == ZOR3_WrapperAudioProcessor::failed; }));
    }
    void deliver()
    {
        format->deliver();
        ASSERT_EQ(wrapper->getLoadState(), ZOR3_WrapperAudioProcessor::ready);
        host.edits.clear(); // the wrapper taking the instrument's values
    }

    ScriptedInstrument& instrument()
    {
        return *static_cast<ScriptedInstrument*>(wrapper->getHostedInstance());
    }

    // An edit in the instrument's own editor.
    void edit(int index, float value)
    {
        static_cast<ScriptedParameter*>(instrument().getParameters()[index])->edit(value);
    }

    void processBlock(int samples = 64)
    {
        juce::AudioBuffer<float> buffer(2, samples);
        juce::MidiBuffer midi;
        wrapper->processBlock(buffer, midi);
    }

    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    ScriptedFormat* format = nullptr;
    std::unique_ptr<ZOR3_WrapperAudioProcessor> wrapper;
    HostListener host;
};
} // namespace wrappertest
