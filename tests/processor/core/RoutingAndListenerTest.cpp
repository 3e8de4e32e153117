/*
 * Drives a ZorAudioProcessor through its host parameters, listener list, function key messages,
 * effect bypasses and editor calls, and checks what arrives in the engine, in the effects and at
 * the listeners. Each RoutingTest case starts with a fresh processor and one registered
 * RecordingListener, which keeps the calls it gets as strings, so one joined string shows both
 * their content and their order. Changes made on the test's own thread, which acts as the message
 * thread, take effect at once. Those from a second thread wait until handleDeferredWork() runs.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace processor_test;

namespace
{
class RoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initialiseEnvironment();
        processor = std::make_unique<ZorAudioProcessor>();
        processor->addListener(&listener);
    }
    void TearDown() override
    {
        processor->removeListener(&listener);
        // Destroyed here and not left to the fixture's destructor: members die in reverse order,
        // so the listener, declared after the processor, would otherwise go first.
        processor.reset();
    }

    std::unique_ptr<ZorAudioProcessor> processor;
    RecordingListener listener;
};
} // namespace

TEST_F(RoutingTest, EngineParametersReachTheEngine)
{
    // Values are given in the parameter's own units, not as 0 to 1, and an engine parameter has
    // the same index in the host's list and in program.values.
    processor->setHostParameterValue(3, 5.0f); // OSC 1 SAW Level
    EXPECT_FLOAT_EQ(processor->engine->program.values[3], 5.0f);
    processor->setHostParameterValue(1, -12.0f); // OSC 1 Semi
    EXPECT_FLOAT_EQ(processor->engine->program.values[1], -12.0f);
    processor->setHostParameterValue(36, 3.0f); // a list
    EXPECT_FLOAT_EQ(processor->engine->program.values[36], 3.0f);
}

TEST_F(RoutingTest, EffectParametersReachTheirEffect)
{
    struct Case
    {
        int hostIndex;
        int fx;
        unsigned parameter;
        float value;
    };
    // Each effect's parameters follow one another in the host's list, starting at 200, 206, 210,
    // 216 and 222. Host index 219 is therefore parameter 219 - 216 = 3 of effect 3.
    const Case cases[] = {
        { 200, 0, 0, 1.0f }, { 202, 0, 2, 3.5f },  { 206, 1, 0, 1.0f }, { 209, 1, 3, 4.0f },
        { 210, 2, 0, 1.0f }, { 211, 2, 1, 0.5f },  { 216, 3, 0, 1.0f }, { 219, 3, 3, 1000.0f },
        { 222, 4, 0, 1.0f }, { 226, 4, 4, 2.0f },
    };
    for (const auto& c : cases)
    {
        // The same parameter number is read from all five effects first, so that a value sent to
        // the wrong effect shows up as a change there. The four others must stay exactly equal,
        // while the target may differ by 1e-3.
        const float before[5] = { processor->effects[0]->getParameterValue(c.parameter),
                                  processor->effects[1]->getParameterValue(c.parameter),
                                  processor->effects[2]->getParameterValue(c.parameter),
                                  processor->effects[3]->getParameterValue(c.parameter),
                                  processor->effects[4]->getParameterValue(c.parameter) };
        processor->setHostParameterValue(c.hostIndex, c.value);
        for (int f = 0; f < 5; ++f)
        {
            if (f == c.fx)
                EXPECT_NEAR(processor->effects[f]->getParameterValue(c.parameter), c.value, 1e-3f) << c.hostIndex;
            else
                EXPECT_EQ(processor->effects[f]->getParameterValue(c.parameter), before[f]) << c.hostIndex << " fx " << f;
        }
    }
}

TEST_F(RoutingTest, TheStoredValueIsRoutedNotTheNotifiedOne)
{
    // The parameter holds 7.0 while the callback is handed 0.123. The engine must end up with 7.0,
    // which shows that the callback reads the parameter again and ignores its argument.
    auto* p = processor->getHostParameter(3);
    p->setValue(p->convertTo0to1(7.0f)); // stored without notification
    processor->parameterValueChanged(3, 0.123f);
    EXPECT_FLOAT_EQ(processor->engine->program.values[3], 7.0f);
}

TEST_F(RoutingTest, EditedStateFollowsAKnobAwayAndBack)
{
    // The reference is what later values are compared with, so directly after taking it nothing
    // counts as edited.
    processor->takeReferenceFromCurrentProgram();
    EXPECT_FALSE(processor->updateEditedState());

    const float original = processor->getHostParameterValue(3);
    // Setting the value runs the edit check by itself: the listener has its call before
    // updateEditedState() is asked.
    processor->setHostParameterValue(3, original - 1.0f);
    EXPECT_EQ(listener.last(), "editedStateChanged true");
    EXPECT_TRUE(processor->isParameterEdited(3));
    EXPECT_TRUE(processor->isEdited());
    EXPECT_TRUE(processor->updateEditedState());

    // Edited means different from the reference, not touched since then, so going back to the
    // original value clears it again.
    processor->setHostParameterValue(3, original);
    EXPECT_EQ(listener.last(), "editedStateChanged false");
    EXPECT_FALSE(processor->isParameterEdited(3));
    EXPECT_FALSE(processor->updateEditedState());

    // An effect parameter counts the same way.
    processor->setHostParameterValue(223, 7.0f);
    EXPECT_EQ(listener.last(), "editedStateChanged true");
    EXPECT_TRUE(processor->isParameterEdited(223));
}

TEST_F(RoutingTest, ARenameAloneMakesTheProgramEditedButNotItsParameters)
{
    processor->takeReferenceFromCurrentProgram();
    processor->changeProgramName(0, "Renamed");
    // Parameter edits and a changed name are kept in separate flags, and isEdited() is true when
    // either is set.
    EXPECT_FALSE(processor->parametersEdited.load());
    EXPECT_TRUE(processor->nameChanged.load());
    EXPECT_TRUE(processor->isEdited());
    EXPECT_TRUE(processor->updateEditedState());
    // Stops the test before the size() - 2 below could index in front of the first entry.
    ASSERT_GE(listener.calls.size(), 2);
    // The edited state is reported before the new name, so the name's call is the last one and
    // this is the one before it.
    EXPECT_EQ(listener.calls[listener.calls.size() - 2], "editedStateChanged true");
    EXPECT_EQ(listener.last(), "programNameChanged 0");

    // Moving a knob away and back keeps the program edited while the name differs.
    const float original = processor->getHostParameterValue(3);
    processor->setHostParameterValue(3, original - 1.0f);
    processor->setHostParameterValue(3, original);
    EXPECT_EQ(listener.last(), "editedStateChanged true");
}

TEST_F(RoutingTest, AnUnorderedReferenceDoesNotCountAsAnEdit)
{
    processor->takeReferenceFromCurrentProgram();
    // Any ordered comparison with NaN is false, while != is true. A plain != against the reference
    // would report parameter 3 as edited here, and it would stay so at every value of the knob.
    processor->referenceValues[3] = std::numeric_limits<float>::quiet_NaN();
    processor->setHostParameterValue(3, 2.0f);
    EXPECT_FALSE(processor->isParameterEdited(3));
    EXPECT_EQ(listener.last(), "editedStateChanged false");
    EXPECT_FALSE(processor->updateEditedState());
}

TEST_F(RoutingTest, HostThreadChangesAreForwardedAndReportedLater)
{
    processor->takeReferenceFromCurrentProgram();
    // Leaves only the calls made from here on, so that the checks below can compare the whole
    // list.
    listener.calls.clear();
    const float before = processor->engine->program.values[3];
    const float fxBefore = processor->effects[2]->getParameterValue(1u);
    // If the effect already held 1.25, the checks before and after the deferred work could not
    // tell a forwarded value from an old one.
    ASSERT_NE(fxBefore, 1.25f);

    std::thread host([this] {
        processor->setHostParameterValue(3, 1.5f);
        processor->setHostParameterValue(211, 1.25f);
    });
    // The join also orders the threads' memory accesses: the recorded calls and engine values can
    // be read afterwards without a race.
    host.join();

    // Nothing was written from the host's thread and no listener was called there.
    EXPECT_FLOAT_EQ(processor->engine->program.values[3], before);
    EXPECT_NEAR(processor->effects[2]->getParameterValue(1u), fxBefore, 1e-6f);
    EXPECT_TRUE(listener.calls.isEmpty());

    // The message thread reports the edited state.
    processor->handleDeferredWork();
    // Two parameters were changed, yet the listener gets a single call, because the deferred work
    // reports the resulting state and not each change.
    EXPECT_EQ(listener.calls.joinIntoString("|"), "editedStateChanged true");
    EXPECT_TRUE(processor->isParameterEdited(3));
    EXPECT_TRUE(processor->isParameterEdited(211));

    // No audio runs here, so the message thread has forwarded the values itself.
    EXPECT_FLOAT_EQ(processor->engine->program.values[3], 1.5f);
    EXPECT_NEAR(processor->effects[2]->getParameterValue(1u), 1.25f, 1e-6f);
}

//==============================================================================
// Listeners

TEST_F(RoutingTest, ListenersAreKeptOnceAndRemovedSafely)
{
    RecordingListener other;
    EXPECT_EQ(processor->getNumListeners(), 1);
    // A second entry for the same pointer would deliver each call to it twice.
    processor->addListener(&listener);
    EXPECT_EQ(processor->getNumListeners(), 1);
    processor->removeListener(&other); // never added
    EXPECT_EQ(processor->getNumListeners(), 1);
    processor->addListener(&other);
    EXPECT_EQ(processor->getNumListeners(), 2);

    processor->setKnobMode(1);
    EXPECT_EQ(listener.calls.joinIntoString("|"), "knobModeChanged 1");
    EXPECT_EQ(other.calls.joinIntoString("|"), "knobModeChanged 1");
    EXPECT_EQ(processor->knobMode, 1);
    processor->setKnobMode(0);
    EXPECT_EQ(processor->knobMode, 0);
    EXPECT_EQ(other.last(), "knobModeChanged 0");
    // This listener is a local and dies before TearDown() runs, so it has to leave the list while
    // it still exists.
    processor->removeListener(&other);
}

// A message counts when it is an F, a digit and then a 1: "F31" reports key 3 and "F71xyz" key 7,
// the rest of the text being ignored. A 0 in third place, another first letter, a text that is too
// short and a null pointer report nothing.
TEST_F(RoutingTest, FunctionKeyMessages)
{
    processor->switchEncMessageReceived(nullptr, "F31");
    processor->switchEncMessageReceived(nullptr, "F30");
    processor->switchEncMessageReceived(nullptr, "G31");
    processor->switchEncMessageReceived(nullptr, "F3");
    processor->switchEncMessageReceived(nullptr, "");
    processor->switchEncMessageReceived(nullptr, nullptr);
    processor->switchEncMessageReceived(nullptr, "F71xyz");
    EXPECT_EQ(listener.calls.joinIntoString("|"), "functionKeyPressed 3|functionKeyPressed 7");
}

TEST_F(RoutingTest, FxBypassStoresValidIndicesAndAlwaysNotifies)
{
    processor->setFxBypass(4, true);
    EXPECT_TRUE(processor->getFxBypass(4));
    EXPECT_TRUE(processor->fxBypassFlags[4].load());
    // Indices outside 0 to 4 are not stored and read back as false, but the listeners are told all
    // the same, with the index as it was given.
    processor->setFxBypass(7, true);
    processor->setFxBypass(-1, true);
    processor->setFxBypass(4, false);
    EXPECT_FALSE(processor->getFxBypass(4));
    EXPECT_FALSE(processor->getFxBypass(7));
    EXPECT_FALSE(processor->getFxBypass(-1));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(processor->getFxBypass(i));
    EXPECT_EQ(listener.calls.joinIntoString("|"),
              "fxBypassChanged 4 true|fxBypassChanged 7 true|fxBypassChanged -1 true|fxBypassChanged 4 false");
    // The stored Bypass parameter of the effect is untouched.
    EXPECT_EQ(processor->getHostParameterValue(222), 0.0f);
}

TEST_F(RoutingTest, EditorAccessWithoutAnEditor)
{
    EXPECT_EQ(processor->getEditorComponent(), nullptr);
    // With no editor open, the call still stores the choice.
    processor->setMobileEditor(true);
    EXPECT_TRUE(processor->mobileEditor);
    processor->setMobileEditor(false);
    EXPECT_FALSE(processor->mobileEditor);
}

// A view that closes itself when told (a browser that confirms a downloaded row), registered
// before the others: the listeners after it are still called, each once.
TEST_F(RoutingTest, AListenerMayRemoveItselfDuringACall)
{
    struct SelfRemoving : RecordingListener
    {
        ZorAudioProcessor* owner = nullptr;
        void knobModeChanged(int32_t m) override
        {
            RecordingListener::knobModeChanged(m);
            owner->removeListener(this);
        }
    } selfRemoving;
    selfRemoving.owner = processor.get();
    RecordingListener other;
    // Taken out and added again so that the self-removing listener stands first. When it leaves
    // during the walk the later entries move up one place, and a plain index loop would then skip
    // the one right behind it.
    processor->removeListener(&listener);
    processor->addListener(&selfRemoving);
    processor->addListener(&listener);
    processor->addListener(&other);

    processor->setKnobMode(0);
    processor->setKnobMode(1);

    EXPECT_EQ(selfRemoving.calls.joinIntoString("|"), "knobModeChanged 0");
    EXPECT_EQ(listener.calls.joinIntoString("|"), "knobModeChanged 0|knobModeChanged 1");
    EXPECT_EQ(other.calls.joinIntoString("|"), "knobModeChanged 0|knobModeChanged 1");
    // The fixture's listener and the other one; the first left during the first call and so missed
    // the second.
    EXPECT_EQ(processor->getNumListeners(), 2);
    processor->removeListener(&other);
}

// The framework holds its locks while it calls into this processor (a parameter's listener
// lock while it tells the parameter's listeners, the active-editor lock while the views of a
// new editor register), and listeners take those locks themselves (a view asks for the open
// editor, a program load sets host parameters). So no listener runs with the listener lock
// held: here a host's thread, inside a parameter's listener lock, registers a listener while
// a listener runs, and that listener then takes the framework's locks.
TEST_F(RoutingTest, ListenersRunWithoutTheListenerLockSoTheFrameworksLocksComeFirst)
{
    struct RegisteringOnChange : juce::AudioProcessorParameter::Listener
    {
        ZorAudioProcessor* owner = nullptr;
        ZorAudioProcessor::Listener* extra = nullptr;
        void parameterValueChanged(int, float) override { owner->addListener(extra); }
        void parameterGestureChanged(int, bool) override {}
    };
    struct Walker : RecordingListener
    {
        ZorAudioProcessor* owner = nullptr;
        // Atomic because the host's thread sets it while the message thread polls it.
        std::atomic<bool> registered { false };
        bool registeredDuringTheCall = false;
        std::thread host;
        void knobModeChanged(int32_t m) override
        {
            RecordingListener::knobModeChanged(m);
            // Assigning to a std::thread that is still joinable ends the program, so a further
            // call must not start a second one.
            if (host.joinable())
                return;
            host = std::thread([this] {
                owner->getHostParameter(7)->setValueNotifyingHost(0.25f);
                registered.store(true);
            });
            // If the walk held the listener lock, addListener() on the host's thread would block,
            // the flag would stay unset during this wait and the result would be false.
            registeredDuringTheCall = zor::test::waitUntil([this] { return registered.load(); });
            // The framework's locks, taken from inside a listener.
            (void) owner->getActiveEditor();
            // Picks a value at least 2.5 away from the present one, so the set is a real change: 0
            // becomes 7.5 and 6 becomes 2.5.
            setValue = owner->getHostParameterValue(3) < 5.0f ? 7.5f : 2.5f;
            owner->setHostParameterValue(3, setValue);
        }
        float setValue = 0.0f;
    } walker;
    RecordingListener extra;
    RegisteringOnChange registering;
    registering.owner = processor.get();
    registering.extra = &extra;
    processor->getHostParameter(7)->addListener(&registering);
    walker.owner = processor.get();
    processor->addListener(&walker);

    processor->setKnobMode(1);
    walker.host.join(); // after the walk, so that a walk holding the lock cannot hang here
    processor->getHostParameter(7)->removeListener(&registering);

    EXPECT_TRUE(walker.registeredDuringTheCall);
    // The fixture's listener, the walker and the one registered from the host's thread during the
    // walk.
    EXPECT_EQ(processor->getNumListeners(), 3);
    EXPECT_NEAR(processor->engine->getStoredValue(3), walker.setValue, 1e-4f);
    // The change made inside the listener reached every listener, the walker included.
    EXPECT_EQ(listener.calls.joinIntoString("|"), "knobModeChanged 1|editedStateChanged true");
    // The edit to parameter 3 is reported from inside the walker's own knobModeChanged(). The host
    // thread's change to parameter 7 adds no entry of its own.
    EXPECT_EQ(walker.calls.joinIntoString("|"), "knobModeChanged 1|editedStateChanged true");
    processor->removeListener(&walker);
    processor->removeListener(&extra);
}

TEST(OutputLimitTest, LimitsToPlusMinusOneAndSilencesNaN)
{
    struct Case
    {
        float in, out;
    };
    // Comparisons with NaN are false, so a clamp built from them alone need not catch it; it has
    // to come out as 0 whatever its sign bit. Infinities are limited like other large values, and
    // exactly 1.0 passes unchanged.
    const Case cases[] = { { 1.5f, 1.0f }, { -3.0f, -1.0f }, { 0.25f, 0.25f }, { -0.5f, -0.5f }, { 1.0f, 1.0f },
                           { std::numeric_limits<float>::infinity(), 1.0f },
                           { -std::numeric_limits<float>::infinity(), -1.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                           { -std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (const auto& c : cases)
        EXPECT_EQ(ZorAudioProcessor::limitSample(c.in), c.out) << c.in;
}

TEST_F(RoutingTest, EveryRequestGetsANewEditorAndTheOpenOneIsReachable)
{
    std::unique_ptr<juce::AudioProcessorEditor> first(processor->createEditorIfNeeded());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(processor->getEditorComponent(), first.get());
    // Deleting the editor also clears the processor's record of it, so getEditorComponent() does
    // not return a dangling pointer.
    first.reset();
    EXPECT_EQ(processor->getEditorComponent(), nullptr);

    // createEditor() makes a new object on each call, and the caller owns it. Both are locals, so
    // they are gone before TearDown() destroys the processor they belong to.
    std::unique_ptr<juce::AudioProcessorEditor> second(processor->createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> third(processor->createEditor());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(second.get(), third.get());
}
