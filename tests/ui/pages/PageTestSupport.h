#pragma once

// The test thread is the message thread; the processor gets a data home below the build
// folder (the processor tests' environment).
#include "processor/core/ProcessorTestSupport.h"

#include "ui/pages/IphoneEditorBase.h"
#include "widgets/Q7Led.h"

#include <gtest/gtest.h>

#include <functional>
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

// Pages as table rows: a name, how to build one, its host parameters in binding order.
struct PageCase
{
    const char* name;
    std::function<std::unique_ptr<IphoneEditorBase>(ZorAudioProcessor*)> make;
    std::vector<int> bindings; // host parameters in binding order
    // The bound controls' kinds in binding order, one letter each: t toggle, k knob,
    // c combo box, l LED picture; empty when not checked.
    const char* kinds = "";
};

// The kind letter of a bound control (see PageCase::kinds).
inline char kindOf(const juce::Component* control)
{
    if (dynamic_cast<const juce::ToggleButton*>(control) != nullptr)
        return 't';
    if (dynamic_cast<const juce::Slider*>(control) != nullptr)
        return 'k';
    if (dynamic_cast<const juce::ComboBox*>(control) != nullptr)
        return 'c';
    if (dynamic_cast<const q7juce::Q7Led*>(control) != nullptr)
        return 'l';
    return '?';
}

template <typename Page, typename... Args>
auto maker(Args... args)
{
    return [=](ZorAudioProcessor* p) -> std::unique_ptr<IphoneEditorBase> {
        return std::make_unique<Page>(p, nullptr, args...);
    };
}

// A legal value of the control that differs from what it shows; for a slider `step` steps
// away from its current value (wrapping within its range).
inline float otherValue(juce::Component& control, int step = 1)
{
    if (auto* led = dynamic_cast<q7juce::Q7Led*>(&control))
        return static_cast<float>((juce::roundToInt(led->value * (led->numFrames - 1)) + step) % led->numFrames);
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&control))
        return toggle->getToggleState() ? 0.0f : 1.0f;
    if (auto* combo = dynamic_cast<juce::ComboBox*>(&control))
        return static_cast<float>((juce::jmax(0, combo->getSelectedItemIndex()) + step) % combo->getNumItems());
    auto& slider = dynamic_cast<juce::Slider&>(control);
    const double next = slider.getValue() + step * slider.getInterval();
    return static_cast<float>(next <= slider.getMaximum() ? next : slider.getMinimum());
}

// Moves a control as the user would (its listeners are called at once).
inline void moveControl(juce::Component& control, float value)
{
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&control))
        toggle->setToggleState(value >= 0.5f, juce::sendNotificationSync);
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(&control))
        combo->setSelectedItemIndex(static_cast<int>(value), juce::sendNotificationSync);
    else
        dynamic_cast<juce::Slider&>(control).setValue(value, juce::sendNotificationSync);
}

inline float shownValue(juce::Component& control)
{
    if (auto* led = dynamic_cast<q7juce::Q7Led*>(&control)) // a picture: the frame it shows
        return led->value * static_cast<float>(led->numFrames - 1);
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&control))
        return toggle->getToggleState() ? 1.0f : 0.0f;
    if (auto* combo = dynamic_cast<juce::ComboBox*>(&control))
        return static_cast<float>(combo->getSelectedItemIndex());
    return static_cast<float>(dynamic_cast<juce::Slider&>(control).getValue());
}

} // namespace page_test
