#pragma once

// The test thread is the message thread; the processor gets a data home below the build
// folder (the processor tests' environment).
#include "processor/core/ProcessorTestSupport.h"

#include "ui/pages/IphoneEditorBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace page_test
{

// What the host is told: value changes and change gestures, in order.
struct HostRecorder : juce::AudioProcessorListener
{
    struct Call
    {
        enum Kind { change, begin, end } kind;
        int index;
        float newValue;
    };
    std::vector<Call> calls;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float v) override
    {
        calls.push_back({ Call::change, index, v });
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        calls.push_back({ Call::begin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        calls.push_back({ Call::end, index, 0.0f });
    }

    int count(Call::Kind kind, int index) const
    {
        int n = 0;
        for (auto& c : calls)
            n += (c.kind == kind && c.index == index) ? 1 : 0;
        return n;
    }
    // "b" begin, "v" value, "e" end, one letter per call of this parameter.
    juce::String sequence(int index) const
    {
        juce::String s;
        for (auto& c : calls)
            if (c.index == index)
                s << (c.kind == Call::change ? "v" : c.kind == Call::begin ? "b" : "e");
        return s;
    }
};

// One processor per test suite (building one takes a while); tests set the values they
// look at. `host` records what the host is told during each test.
class PageTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { processor = std::make_unique<ZorAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    static ZorAudioProcessor& proc() { return *processor; }
    static juce::AudioProcessor& hostSide() { return *processor; }

    void SetUp() override { hostSide().addListener(&host); }
    void TearDown() override { hostSide().removeListener(&host); }

    // Sets a host parameter as a host would, on the calling thread, in display units.
    static void setParameter(int index, float displayValue)
    {
        auto* p = proc().getHostParameter(index);
        p->setValueNotifyingHost(p->convertTo0to1(displayValue));
    }
    static float parameterValue(int index) { return proc().getHostParameterValue(index); }

    // Runs what the processor and the page post to the message thread.
    static void settle(IphoneEditorBase& page)
    {
        proc().handleDeferredWork();
        page.handleUpdateNowIfNeeded();
    }

    HostRecorder host;

private:
    static inline std::unique_ptr<ZorAudioProcessor> processor;
};

// A mouse event on `component` at x (y 10) and time t ms, the press having been at pressX, 0 ms.
inline juce::MouseEvent mouseAt(juce::Component& component, float x, juce::int64 t, float pressX = 0.0f)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { x, 10.0f }, {}, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, juce::Time(t), { pressX, 10.0f }, juce::Time(0), 1,
                            false);
}

} // namespace page_test
