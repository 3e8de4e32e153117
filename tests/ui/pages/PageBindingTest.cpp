/*
 * Runs the same checks over a table of pages to prove that controls and host parameters stay in
 * step in both directions. A user's move must reach the parameter at once and be reported to the
 * host, while a change from the host only marks the binding dirty and is shown later, on the
 * message thread, without being sent back. A recorder on the host side spells the calls for one
 * parameter as letters, b for a gesture's begin, v for a value and e for its end, and is cleared
 * just before the action under test. Single pages then cover combo boxes, toggles, knob gestures,
 * program changes and the routing picture, and the last test destroys pages while two other
 * threads are busy with the processor.
 */
#include "PageTestSupport.h"

#include "support/AudioBlockThread.h"
#include "support/WaitUntil.h"

#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneMasterEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneReverbEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"
#include "widgets/Q7Led.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace page_test;

namespace
{
// Each row gives the parameters in the order the page binds them, which other tests rely on when
// they pick a binding by position. The optional last string has one letter per binding: k knob, c
// combo box, t toggle, l picture. Parameter 46 appears twice because the routing page ties both
// its combo box and its picture to it. The table is built once and only read afterwards, so the
// host thread of the last test can walk it alongside the main thread.
const std::vector<PageCase>& pageCases()
{
    static const std::vector<PageCase> cases {
        { "osc 1", maker<IphoneOscEditor>(0), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 130 } },
        { "osc 3", maker<IphoneOscEditor>(2), { 18, 19, 20, 21, 22, 23, 24, 25, 26, 132 } },
        { "osc 4", maker<IphoneOscEditor>(3), { 27, 28, 29, 30, 31, 32, 33, 34, 35, 133 } },
        { "filter 3", maker<IphoneFilter3Editor>(), { 47, 48, 49, 50, 51 } },
        { "pitch and glide", maker<IphonePitchGlideEditor>(), { 116, 117, 120, 118, 119, 150 } },
        { "filter 1", maker<IphoneFilterEditor>(0), { 37, 38, 40, 39, 36, 146 } },
        { "filter 2", maker<IphoneFilterEditor>(1), { 42, 43, 45, 44, 41, 147 } },
        { "amp", maker<IphoneAmpEditor>(), { 52, 53, 54, 55, 148, 149 } },
        { "eg 1", maker<IphoneEgEditor>(0), { 60, 56, 57, 58, 59 } },
        { "eg 4", maker<IphoneEgEditor>(3), { 75, 71, 72, 73, 74 } },
        { "routing", maker<IphoneRoutingEditor>(), { 46, 46 }, "cl" },
        { "lfo", maker<IphoneLfoEditor>(), { 79, 83, 76, 80, 77, 81, 78, 82, 138, 139 }, "kkccttttkk" },
        { "mod 1-2", maker<IphoneModEditor>(0), { 84, 85, 86, 87, 88, 89, 90, 91 }, "ccckccck" },
        { "mod 7-8", maker<IphoneModEditor>(6), { 108, 109, 110, 111, 112, 113, 114, 115 }, "ccckccck" },
        { "master", maker<IphoneMasterEditor>(), { 144, 151, 121, 122, 128, 129 }, "kkkkkk" },
        { "exciter", maker<IphoneExciterEditor>(), { 123, 124, 125, 126, 127 }, "kkkkk" },
        { "phaser", maker<IphonePhaserEditor>(), { 200, 201, 202, 203, 204, 205 }, "tkkkkk" },
        { "chorus", maker<IphoneChorusEditor>(), { 206, 207, 208, 209 }, "tkkk" },
        { "delay 1", maker<IphoneDelayEditor>(0), { 210, 211, 212, 213, 214, 215 }, "tkkkkk" },
        { "delay 2", maker<IphoneDelayEditor>(1), { 216, 217, 218, 219, 220, 221 }, "tkkkkk" },
        { "reverb", maker<IphoneReverbEditor>(), { 222, 223, 224, 225, 226 }, "tkkkk" },
    };
    return cases;
}
} // namespace

class PageBindingTest : public PageTest
{
};

TEST_F(PageBindingTest, EveryPageBindsItsParametersInOrderToItsOwnChildren)
{
    for (auto& c : pageCases())
    {
        SCOPED_TRACE(c.name);
        auto page = c.make(&proc());
        EXPECT_EQ(page->getWidth(), 568);
        EXPECT_EQ(page->getHeight(), 143);
        std::vector<int> bound;
        std::string kinds;
        for (auto& b : page->getBindings())
        {
            bound.push_back(b->parameterIndex);
            kinds += kindOf(b->control);
            // A control bound here but parented elsewhere would be missing from the page's layout
            // and painting.
            EXPECT_EQ(b->control->getParentComponent(), page.get());
        }
        EXPECT_EQ(bound, c.bindings);
        // Rows that give no letters skip this check and are held to their parameter order only.
        if (*c.kinds != 0)
            EXPECT_EQ(kinds, c.kinds);
    }
}

TEST_F(PageBindingTest, MovingAControlMovesItsHostParameterAndTellsTheHost)
{
    for (auto& c : pageCases())
    {
        auto page = c.make(&proc());
        // Clears the refresh waiting from construction, which could otherwise overwrite the
        // control after it is moved.
        settle(*page);
        for (auto& b : page->getBindings())
        {
            if (dynamic_cast<q7juce::Q7Led*>(b->control) != nullptr)
                continue; // a picture only shows
            SCOPED_TRACE(juce::String(c.name) + ", parameter " + juce::String(b->parameterIndex));
            const float value = otherValue(*b->control);
            // Cleared after the target value is chosen, so the sequence holds only what the move
            // causes.
            host.calls.clear();
            moveControl(*b->control, value);
            EXPECT_NEAR(parameterValue(b->parameterIndex), value, 1e-4);
            // Exactly one value and no begin or end; a second "v" would mean the change was sent
            // twice.
            EXPECT_EQ(host.sequence(b->parameterIndex), "v");
        }
    }
}

TEST_F(PageBindingTest, AHostChangeOnAnotherThreadReachesTheControlWithoutComingBack)
{
    for (auto& c : pageCases())
    {
        auto page = c.make(&proc());
        settle(*page);
        for (auto& b : page->getBindings())
        {
            SCOPED_TRACE(juce::String(c.name) + ", parameter " + juce::String(b->parameterIndex));
            // Taken before the change, to show below that the control stands still until the
            // message thread refreshes it.
            const float before = shownValue(*b->control);
            const float value = otherValue(*b->control, 2);
            host.calls.clear();

            std::thread hostThread([&] {
                auto* p = proc().getHostParameter(b->parameterIndex);
                p->setValueNotifyingHost(p->convertTo0to1(value));
            });
            // Joining first makes the checks below free of races: the listener callback has
            // finished on the other thread, but the refresh it asked for has not yet run here.
            hostThread.join();

            // The callback leaves only this flag; the refresh that settle lets through reads the
            // parameter and clears it.
            EXPECT_TRUE(b->dirty.load());
            EXPECT_FLOAT_EQ(shownValue(*b->control), before); // nothing read off the message thread
            settle(*page);
            EXPECT_NEAR(shownValue(*b->control), value, 1e-4);
            EXPECT_FALSE(b->dirty.load());
            // If setting the control during the refresh notified its own listener, the value would
            // go out again and this would read "vv".
            EXPECT_EQ(host.sequence(b->parameterIndex), "v"); // the host's own change only
        }
    }
}

TEST_F(PageBindingTest, ComboBoxItemsAreTheParametersValueNames)
{
    for (auto& c : pageCases())
    {
        SCOPED_TRACE(c.name);
        auto page = c.make(&proc());
        for (auto& b : page->getBindings())
        {
            auto* combo = dynamic_cast<juce::ComboBox*>(b->control);
            if (combo == nullptr)
                continue;
            auto* choice = dynamic_cast<juce::AudioParameterChoice*>(proc().getHostParameter(b->parameterIndex));
            ASSERT_NE(choice, nullptr);
            // Stops here on a mismatch, since the loop indexes both lists with the same counter.
            ASSERT_EQ(combo->getNumItems(), choice->choices.size());
            for (int i = 0; i < combo->getNumItems(); ++i)
            {
                EXPECT_EQ(combo->getItemText(i), choice->choices[i]);
                // JUCE keeps item id 0 for "nothing selected", so ids run one above the
                // parameter's index.
                EXPECT_EQ(combo->getItemId(i), i + 1);
            }
        }
    }
}

TEST_F(PageBindingTest, NamedChoicesSelectTheirValueIndex)
{
    struct Case { std::function<std::unique_ptr<IphoneEditorBase>(ZorAudioProcessor*)> make; int parameter; const char* item; int index; };
    const Case cases[] = {
        { maker<IphoneOscEditor>(1), 131, "SIN", 4 },
        { maker<IphoneOscEditor>(0), 130, "Ext.In L", 1 },
        { maker<IphonePitchGlideEditor>(), 119, "Rate", 1 },
        { maker<IphoneFilterEditor>(1), 41, "HPF12", 2 },
        { maker<IphoneAmpEditor>(), 149, "BRxEG2", 2 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        // Every index in the table is above zero, so starting from zero makes each selection a
        // real change that must be reported.
        setParameter(c.parameter, 0.0f);
        auto page = c.make(&proc());
        settle(*page);
        juce::ComboBox* combo = nullptr;
        for (auto& b : page->getBindings())
            if (b->parameterIndex == c.parameter)
                combo = dynamic_cast<juce::ComboBox*>(b->control);
        ASSERT_NE(combo, nullptr);
        // Only the amp row uses this: 148 and 149 are two combo boxes on one page, and choosing in
        // the second must leave the first alone. The other rows read their own parameter here and
        // never compare it.
        const float neighbour = parameterValue(c.parameter == 149 ? 148 : c.parameter);
        // Stays 0 if the name is not in the list, which would select nothing and fail the value
        // check below.
        int id = 0;
        for (int i = 0; i < combo->getNumItems(); ++i)
            if (combo->getItemText(i) == c.item)
                id = combo->getItemId(i);
        host.calls.clear();
        // The synchronous notification runs the control's callback before returning, so the
        // parameter can be read straight away. "SIN" has id 5 and must arrive as index 4.
        combo->setSelectedId(id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(parameterValue(c.parameter), (float) c.index);
        EXPECT_EQ(host.sequence(c.parameter), "v"); // no gesture
        if (c.parameter == 149)
            EXPECT_FLOAT_EQ(parameterValue(148), neighbour);
    }
}

TEST_F(PageBindingTest, KnobDragsAreFramedByOneGestureTogglesAndCombosSendNone)
{
    IphonePitchGlideEditor page(&proc(), nullptr);
    settle(page);
    auto& knob = dynamic_cast<juce::Slider&>(*page.getBindings()[2]->control); // glide speed, 120
    // Starts from 5 so that the drag has room to raise the value, and settles so the knob itself
    // starts there too.
    setParameter(120, 5.0f);
    settle(page);
    host.calls.clear();

    dragKnob(knob);

    const auto sequence = host.sequence(120);
    // How many values a drag sends is left open. What counts is that they all lie between one
    // begin and one end, so the host sees a single edit.
    EXPECT_TRUE(sequence.startsWith("bv")) << sequence;
    EXPECT_TRUE(sequence.endsWith("ve")) << sequence;
    EXPECT_EQ(host.count(HostRecorder::Call::begin, 120), 1);
    EXPECT_EQ(host.count(HostRecorder::Call::end, 120), 1);
    EXPECT_GT(parameterValue(120), 5.0f);
}

TEST_F(PageBindingTest, ATogglesThresholdIsHalfway)
{
    IphoneEgEditor page(&proc(), nullptr, 2);
    // The third EG's toggle: each EG takes five parameters, with its toggle on the last, so 60,
    // 65, 70 and 75.
    auto& toggle = dynamic_cast<juce::ToggleButton&>(*page.getBindings()[0]->control);
    auto* parameter = proc().getHostParameter(70);
    // Exactly 0.5 counts as on. The last pair leaves the toggle on, so switching it off afterwards
    // is a change and has something to send.
    for (auto [normalised, on] : { std::pair { 0.5f, true }, std::pair { 0.49f, false }, std::pair { 1.0f, true } })
    {
        parameter->setValueNotifyingHost(normalised);
        settle(page);
        EXPECT_EQ(toggle.getToggleState(), on) << normalised;
    }
    host.calls.clear();
    toggle.setToggleState(false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(parameterValue(70), 0.0f);
    EXPECT_EQ(host.sequence(70), "v");
}

TEST_F(PageBindingTest, AProgramChangeRefreshesEveryControlAndSendsNothingBack)
{
    IphoneFilterEditor page(&proc(), nullptr, 0);
    settle(page);
    // Goes to another program first, so that returning to program 0 below is a real change. What
    // this first step reports is cleared away.
    proc().setCurrentProgram(1);
    host.calls.clear();
    proc().setCurrentProgram(0);
    settle(page);
    const auto callsAfterChange = host.calls.size();
    // Runs an update still pending, then gives the message loop 20 ms, so a late write back to a
    // parameter would show up as an extra call.
    page.handleUpdateNowIfNeeded();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(host.calls.size(), callsAfterChange); // the refresh itself changed no parameter
    for (auto& b : page.getBindings())
        EXPECT_FLOAT_EQ(shownValue(*b->control), parameterValue(b->parameterIndex)) << b->parameterIndex;
}

TEST_F(PageBindingTest, KnobsFollowTheKnobMode)
{
    IphoneFilter3Editor page(&proc(), nullptr);
    for (auto [mode, style] : { std::pair { 0, juce::Slider::Rotary },
                                std::pair { 1, juce::Slider::RotaryHorizontalVerticalDrag } })
    {
        // The page already exists when the mode changes, and nothing is settled before the check:
        // its knobs must have the new style by the time this call returns.
        proc().setKnobMode(mode);
        for (auto& b : page.getBindings())
            if (auto* knob = dynamic_cast<juce::Slider*>(b->control))
                EXPECT_EQ(knob->getSliderStyle(), style);
    }
}

TEST_F(PageBindingTest, TheRoutingPictureFollowsTheConnectionWithItsComboBox)
{
    // Begins on the first connection, so that selecting the third one below changes the parameter.
    setParameter(46, 0.0f);
    IphoneRoutingEditor page(&proc(), nullptr);
    settle(page);
    auto& combo = dynamic_cast<juce::ComboBox&>(*page.getBindings()[0]->control);
    auto& picture = dynamic_cast<q7juce::Q7Led&>(*page.getBindings()[1]->control);
    EXPECT_EQ(picture.numFrames, 3);
    EXPECT_EQ(picture.getBounds(), juce::Rectangle<int>(200, 16, 352, 112));
    EXPECT_EQ(combo.getBounds(), juce::Rectangle<int>(32, 64, 168, 24));

    host.calls.clear();
    combo.setSelectedItemIndex(2, juce::sendNotificationSync); // "Parallel 2"
    EXPECT_EQ(combo.getText(), "Parallel 2");
    // The third of three choices: index 2 of a highest index of 2, which is 1.0 normalised.
    EXPECT_FLOAT_EQ(proc().getHostParameter(46)->getValue(), 1.0f);
    EXPECT_EQ(host.sequence(46), "v");
    // Both bindings watch parameter 46, so the change marks the combo box that made it as well as
    // the picture. The picture follows only at the refresh.
    EXPECT_TRUE(page.getBindings()[0]->dirty.load() && page.getBindings()[1]->dirty.load());
    settle(page);
    EXPECT_FLOAT_EQ(picture.value, 1.0f);
    EXPECT_EQ(q7juce::Q7Led::frameIndex(picture.numFrames, picture.value), 2);

    // From elsewhere (a program change, a host): both follow, nothing goes back.
    for (auto [connection, frame] : { std::pair { 1.0f, 1 }, std::pair { 0.0f, 0 } })
    {
        // Copied into a variable of its own, because a C++17 lambda cannot capture a structured
        // binding by name.
        std::thread hostThread([connection = connection] { setParameter(46, connection); });
        hostThread.join();
        // Drops the report of the host's own change, so anything recorded from here on would come
        // from the refresh.
        host.calls.clear();
        settle(page);
        EXPECT_EQ(combo.getSelectedItemIndex(), frame);
        EXPECT_EQ(q7juce::Q7Led::frameIndex(picture.numFrames, picture.value), frame);
        EXPECT_TRUE(host.calls.empty());
    }
}

// Every page goes while the audio thread hands blocks to the processor's listeners and a
// host's thread changes the page's parameters. Each leaves both lists before any part of it
// is destroyed, its own class (the first part to go) included, which the thread sanitizer
// checks; none stays registered.
TEST_F(PageBindingTest, EveryPageLeavesItsListsBeforeItGoesWhileBlocksAndHostChangesArrive)
{
    // A processor of its own, so the audio and host threads here cannot disturb the one the other
    // tests use.
    ZorAudioProcessor processor;
    ASSERT_TRUE(processor_test::waitForWaveTables(processor));
    // The baseline comes before any page exists. The count must rise by one while a page lives and
    // fall back as soon as it is gone.
    const int listenersBefore = processor.getNumListeners();
    zor::test::AudioBlockThread audio(processor);
    std::atomic<bool> stop { false };
    std::atomic<int> sweeps { 0 };
    std::thread hostThread([&] {
        for (int n = 0; !stop.load(); ++n)
        {
            // Sweeps the parameters of every page and not just the current one, so callbacks keep
            // arriving at whichever page is being built or destroyed.
            for (auto& c : pageCases())
                for (int index : c.bindings)
                    processor.getHostParameter(index)->setValueNotifyingHost(static_cast<float>(n % 10) / 10.0f);
            sweeps.fetch_add(1);
        }
    });

    for (auto& c : pageCases())
    {
        SCOPED_TRACE(c.name);
        auto page = c.make(&processor);
        EXPECT_EQ(processor.getNumListeners(), listenersBefore + 1);
        const int sweepsBefore = sweeps.load();
        // Makes sure the page is really in use before it goes: blocks must be processed and a
        // sweep must finish while it is alive, or it could be gone before either thread reached
        // it.
        EXPECT_TRUE(audio.waitForBlocks(2));
        EXPECT_TRUE(zor::test::waitUntil([&] { return sweeps.load() > sweepsBefore; }));
        // Destroyed with both threads still running, which is the moment this test is about.
        page.reset();
        EXPECT_EQ(processor.getNumListeners(), listenersBefore);
    }
    // The flag is set before the join, since the host thread loops until it sees it.
    stop.store(true);
    hostThread.join();
    audio.stop();
    EXPECT_EQ(audio.badBlocksProcessed(), 0);
}
