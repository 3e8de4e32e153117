// The main view base: program number and mark, renaming, indicators, the on-screen keyboard
// as the engine receives it, the shared buttons and the live view.

#include "MainViewTestSupport.h"

#include "engine/ZorCore.h"
#include "ui/browsers/IphoneProgramListForWrite.h"
#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/views/IphoneLiveViewComponent.h"

using namespace mainview_test;

// This program runs without a display; before the framework's GUI side starts.
static const bool detached = (zor::test::detachFromAnyDisplay(), true);

// The text is a mark, either a space or a star, followed by the index padded to three digits. The
// index is shown as it is, counted from zero.
TEST (MainViewTexts, ProgramNumberAndMark)
{
    struct Case { bool edited; int index; const char* text; };
    for (const auto& c : { Case { false, 5, " 005" }, Case { true, 5, "*005" }, Case { false, 0, " 000" },
                           Case { true, 127, "*127" }, Case { false, 42, " 042" } })
        EXPECT_EQ (MainComponentBase::programNumberText (c.edited, c.index), c.text) << c.index;
}

TEST (MainViewTexts, KeyboardMessagesInOrder)
{
    using Bytes = MainComponentBase::MidiBytes;
    // Velocity is scaled by 127 and rounded down: 0.5 gives 63.5, sent as 63, and 0.1 gives 12.7,
    // sent as 12. Channel 1 becomes nibble 1, not 0, and channel 16 wraps to 0.
    struct Case { int channel, note; float velocity; int breath; Bytes first, second; };
    // Note on: breath controller at 100, then the note; the channel nibble is channel % 16.
    for (const auto& c : { Case { 1, 60, 1.0f, 2, { 0xb1, 2, 100 }, { 0x91, 60, 127 } },
                           Case { 1, 60, 0.5f, 11, { 0xb1, 11, 100 }, { 0x91, 60, 63 } },
                           Case { 16, 72, 0.1f, 2, { 0xb0, 2, 100 }, { 0x90, 72, 12 } } })
    {
        const auto on = MainComponentBase::keyboardNoteOnMessages (c.channel, c.note, c.velocity, c.breath);
        EXPECT_EQ (on[0], c.first);
        EXPECT_EQ (on[1], c.second);
    }
    // Note off: the note first, then breath 0.
    const auto off = MainComponentBase::keyboardNoteOffMessages (1, 60, 0.5f, 11);
    EXPECT_EQ (off[0], (Bytes { 0x81, 60, 63 }));
    EXPECT_EQ (off[1], (Bytes { 0xb1, 11, 0 }));
}

TEST_F (MainViewTest, InitializeSetsUpTheControls)
{
    EXPECT_EQ (view->versionText.getText(), "ver. 1.50.91");
    EXPECT_EQ (view->keyboardComponent.getRangeStart(), 48);
    EXPECT_EQ (view->keyboardComponent.getRangeEnd(), 72);
    // The range 48 to 72 is two octaves plus the top C, which makes 15 white keys, so they exactly
    // fill the width.
    EXPECT_FLOAT_EQ (view->keyboardComponent.getKeyWidth(), (float) view->keyboardComponent.getWidth() / 15.0f);
    EXPECT_TRUE (view->prev.getTriggeredOnMouseDown());
    EXPECT_TRUE (view->next.getTriggeredOnMouseDown());
    // SetUp selects program 0 before it builds the view, so the label is already right without any
    // update being run.
    EXPECT_EQ (view->numberLabel.getText(), " 000");
    EXPECT_EQ (view->nameLabel.getText(), proc().getCurrentProgramName());
    EXPECT_TRUE (view->isTimerRunning());
    EXPECT_EQ (view->getTimerInterval(), 20);
}

TEST_F (MainViewTest, EditedMarkFollowsTheDigest)
{
    select (5);
    settle();
    EXPECT_EQ (view->numberLabel.getText(), " 005");

    // A parameter whose value text changes: the mark appears after the asynchronous update.
    const int index = 100;
    const float original = proc().getHostParameterValue (index);
    auto* p = proc().getHostParameter (index);
    // The new value is taken from the far side of the range, 0.9 for a parameter below the middle
    // and 0.1 otherwise, so that it clearly differs from the old one. It is converted back because
    // the setter works in the parameter's own units.
    const float changed = p->convertFrom0to1 (p->convertTo0to1 (original) < 0.5f ? 0.9f : 0.1f);
    proc().setHostParameterValue (index, changed);
    // Runs the processor's deferred work alone. The label still shows the old text because the
    // view's own update is pending until settle() flushes it.
    proc().handleDeferredWork();
    EXPECT_EQ (view->numberLabel.getText(), " 005");
    settle();
    EXPECT_EQ (view->numberLabel.getText(), "*005");

    // Going back to the original value removes the mark again: the edited state depends on the
    // current content, not on whether a change ever happened.
    proc().setHostParameterValue (index, original);
    settle();
    EXPECT_EQ (view->numberLabel.getText(), " 005");
}

TEST_F (MainViewTest, RenamingChangesTheEngineNameUnlessABrowserAuditions)
{
    const auto before = proc().getCurrentProgramName();
    // The synchronous notification runs the rename inside setText, so the flag has to be set
    // before that call and can be cleared right after it.
    proc().browsingBackupActive = true;
    view->nameLabel.setText ("Ignored", juce::sendNotificationSync);
    proc().browsingBackupActive = false;
    EXPECT_EQ (juce::String (proc().engine->program.name), before);
    EXPECT_FALSE (proc().isEdited());

    view->nameLabel.setText ("Renamed", juce::sendNotificationSync);
    EXPECT_EQ (juce::String (proc().engine->program.name), "Renamed");
    EXPECT_TRUE (proc().isEdited());
    settle();
    EXPECT_EQ (view->nameLabel.getText(), "Renamed");

    // Writing the old name back clears the edited state, and it also restores the processor that
    // the suite's other tests share.
    view->nameLabel.setText (before, juce::sendNotificationSync);
    EXPECT_FALSE (proc().isEdited());
}

TEST_F (MainViewTest, IndicatorsFollowTheEngineAfterATick)
{
    auto& e = *proc().engine;
    // The two breath bytes form a 14 bit value: 127 x 128 + 127 = 16383, which is full scale.
    e.breathValueMsb = 127;
    e.breathValueLsb = 127;
    // Vibrato runs from -1 to 1 and is shifted into 0..1: (-0.5 + 1) / 2 = 0.25.
    e.filteredVibrato = -0.5f;
    e.vibratoValue = 127;
    e.glideValue = 0;
    e.pitchBendValue = -8192;
    // The tick is called by hand because no message loop runs here to fire the timer. The
    // indicators take the engine's values during this call.
    view->timerCallback();
    EXPECT_FLOAT_EQ (view->breath.value, 1.0f);
    EXPECT_FLOAT_EQ (view->vibrato.value, 0.25f);
    EXPECT_FLOAT_EQ (view->rawVibrato.value, 1.0f);
    EXPECT_FLOAT_EQ (view->glide.value, 0.0f);
    EXPECT_FLOAT_EQ (view->pitchBend.value, 0.0f);

    e.breathValueMsb = 64;
    e.breathValueLsb = 0;
    // Pitch bend is offset by 8192 and divided by 16384, so 4096 gives 12288 / 16384 = 0.75 and
    // -8192 gives 0.
    e.pitchBendValue = 4096;
    e.glideValue = 127;
    view->timerCallback();
    EXPECT_FLOAT_EQ (view->breath.value, 8192.0f / 16383.0f);
    EXPECT_FLOAT_EQ (view->pitchBend.value, 0.75f);
    EXPECT_FLOAT_EQ (view->glide.value, 1.0f);

    // The drawn bar grows with the level.
    const auto image = view->breath.createComponentSnapshot (view->breath.getLocalBounds());
    // At a level of about one half, a quarter of the width lies inside the bar and five pixels
    // from the right edge lies beyond it.
    EXPECT_GT (image.getPixelAt (image.getWidth() / 4, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (image.getWidth() - 5, 3).getAlpha(), 0);
}

TEST_F (MainViewTest, KeyboardWritesOnlyTheMessageThreadRings)
{
    auto& e = *proc().engine;
    const auto message = RingWriter::messageThread, audio = RingWriter::audioThread;
    for (int breathCC : { 2, 11 })
    {
        e.breathCC = breathCC;
        e.breathValueMsb = 0;
        // Baselines are read on each pass because nothing drains the rings in this loop, so the
        // entries of the first pass are still pending in the second.
        const auto events = e.pendingEvents (message), data = e.pendingDataEntries (message);
        const auto audioEvents = e.pendingEvents (audio), audioData = e.pendingDataEntries (audio);

        // The keyboard state calls its listeners before noteOn returns, so the engine can be
        // checked at once.
        view->keyboardState.noteOn (1, 60, 1.0f);
        EXPECT_EQ (e.breathValueMsb.load(), 100) << breathCC;
        // Breath: one raw value and one ramp; the note: one event.
        EXPECT_EQ (e.pendingDataEntries (message), data + 1);
        EXPECT_EQ (e.pendingEvents (message), events + 2);

        view->keyboardState.noteOff (1, 60, 0.0f);
        EXPECT_EQ (e.breathValueMsb.load(), 0);
        EXPECT_EQ (e.pendingDataEntries (message), data + 2);
        // Counts are still relative to the start of the pass: two events from the note on, then a
        // ramp and a note event from the note off.
        EXPECT_EQ (e.pendingEvents (message), events + 4);

        EXPECT_EQ (e.pendingEvents (audio), audioEvents);
        EXPECT_EQ (e.pendingDataEntries (audio), audioData);
    }
    // The processor is shared by the suite, so the controller number and the engine are reset
    // before another test uses them.
    e.breathCC = 2;
    proc().engine->reset();
}

TEST_F (MainViewTest, PreviousAndNextStopAtTheEnds)
{
    select (0);
    // At program 0 the previous button leaves the selection alone; it does not wrap round to the
    // last program.
    view->handleButton (&view->prev);
    proc().handleDeferredWork();
    EXPECT_EQ (proc().getCurrentProgram(), 0);
    view->handleButton (&view->next);
    proc().handleDeferredWork();
    EXPECT_EQ (proc().getCurrentProgram(), 1);

    const int last = proc().getNumPrograms() - 1;
    select (last);
    view->handleButton (&view->next);
    proc().handleDeferredWork();
    EXPECT_EQ (proc().getCurrentProgram(), last);
    view->handleButton (&view->prev);
    proc().handleDeferredWork();
    EXPECT_EQ (proc().getCurrentProgram(), last - 1);
    select (0);
}

TEST_F (MainViewTest, OctaveButtonsMoveTheRangeWithinLimits)
{
    auto& k = view->keyboardComponent;
    view->handleButton (&view->octaveUp);
    EXPECT_EQ (k.getRangeStart(), 60);
    EXPECT_EQ (k.getRangeEnd(), 84);
    // From an upper end of 84, three of the six presses are accepted (96, 108, 120) and the rest
    // leave the range as it is.
    for (int i = 0; i < 6; ++i)
        view->handleButton (&view->octaveUp);
    EXPECT_EQ (k.getRangeEnd(), 120); // 108 -> 120 allowed (108 <= 115), then refused at 120
    view->handleButton (&view->octaveUp);
    EXPECT_EQ (k.getRangeEnd(), 120);

    // The range now starts at 96, so eight presses bring it to 0 and the remaining four are
    // refused.
    for (int i = 0; i < 12; ++i)
        view->handleButton (&view->octaveDown);
    EXPECT_EQ (k.getRangeStart(), 0); // 12 -> 0 allowed, then refused below 12
    EXPECT_EQ (k.getRangeEnd(), 24);
}

TEST_F (MainViewTest, KeyboardButtonTogglesKeyboardAndOctaveButtons)
{
    ASSERT_TRUE (view->keyboardComponent.isVisible());
    view->handleButton (&view->keys);
    EXPECT_FALSE (view->keyboardComponent.isVisible());
    EXPECT_FALSE (view->octaveUp.isVisible());
    EXPECT_FALSE (view->octaveDown.isVisible());
    view->handleButton (&view->keys);
    EXPECT_TRUE (view->keyboardComponent.isVisible());
    EXPECT_TRUE (view->octaveUp.isVisible());
}

TEST_F (MainViewTest, PanelsAreReplacedAndCloseThemselves)
{
    view->handleButton (&view->settings);
    auto* first = view->settingsPanel.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), view.get());
    // A SafePointer turns null when its component is deleted. Comparing raw addresses would prove
    // nothing, since the second panel could be allocated where the first one was.
    juce::Component::SafePointer<juce::Component> firstAlive (first);
    view->handleButton (&view->settings);
    EXPECT_EQ (firstAlive.getComponent(), nullptr);
    // JUCE paints children in order, so the last child is the one in front.
    EXPECT_EQ (view->getChildComponent (view->getNumChildComponents() - 1), view->settingsPanel.get());

    view->handleButton (&view->saveToSlot);
    ASSERT_NE (view->programWriteList, nullptr);
    EXPECT_EQ (view->getChildComponent (view->getNumChildComponents() - 1), view->programWriteList.get());

    // The settings panel's close button removes and deletes it.
    auto* close = dynamic_cast<juce::Button*> (view->settingsPanel->getChildComponent (0));
    ASSERT_NE (close, nullptr);
    // triggerClick only posts a message; the click is handled, and the panel deleted, while the
    // loop below runs.
    close->triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (view->settingsPanel, nullptr);
}

TEST_F (MainViewTest, LiveViewStopsIndicatorsAndVisualiser)
{
    auto& e = *proc().engine;
    // A tick with glide at 0 gives the indicator a known value before the live view opens, so a
    // later change can be told from a leftover.
    e.glideValue = 0;
    view->timerCallback();
    view->handleButton (&view->live);
    ASSERT_NE (view->liveView, nullptr);
    EXPECT_TRUE (view->liveViewOpen);
    EXPECT_TRUE (view->liveView->isVisible());

    e.glideValue = 127;
    view->timerCallback();
    EXPECT_FLOAT_EQ (view->glide.value, 0.0f);

    // No blocks reach the visualiser while the live view is open.
    juce::AudioBuffer<float> loud (2, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            loud.setSample (c, i, (i % 2) == 0 ? 0.9f : -0.9f);
    // Two blocks are sent because one alone would store no level even with the visualiser running,
    // and the check would pass for the wrong reason.
    view->audioBlockProcessed (loud);
    view->audioBlockProcessed (loud);
    auto visualiserPixels = [&] {
        const auto image = view->visualiserComponent.createComponentSnapshot (view->visualiserComponent.getLocalBounds());
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        return lit;
    };
    // Bright pixels counted here are the baseline for whatever the visualiser draws without a
    // signal.
    const int quiet = visualiserPixels();

    view->setLiveView (false);
    EXPECT_EQ (view->liveView, nullptr);
    EXPECT_FALSE (view->liveViewOpen);
    view->timerCallback();
    EXPECT_FLOAT_EQ (view->glide.value, 1.0f);

    // A level is stored once the next block begins.
    view->audioBlockProcessed (loud);
    view->audioBlockProcessed (loud);
    EXPECT_GT (visualiserPixels(), quiet + 50);
}

TEST_F (MainViewTest, KnobModeChangesRotarySlidersOnly)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The view does not own these sliders, which live on the stack, so they are taken out again
    // before the test ends.
    view->addChildComponent (knob);
    view->addChildComponent (linear);
    // Mode 0 selects plain rotary dragging and mode 1 the horizontal and vertical drag. The knob
    // starts in the second style, so the first call has to make a visible change.
    view->knobModeChanged (0);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::Rotary);
    EXPECT_EQ (linear.getSliderStyle(), juce::Slider::LinearHorizontal);
    view->knobModeChanged (1);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    view->removeChildComponent (&knob);
    view->removeChildComponent (&linear);
}

TEST_F (MainViewTest, AViewWithoutControlsAndTheListenerLifetime)
{
    const int before = proc().getNumListeners();
    {
        // Adds no controls of its own, so the callbacks below have to cope with a view that has
        // none, and handleButton with a null button. Constructing it registers one listener with
        // the processor, and leaving the scope must remove it.
        struct Bare : MainComponentBase
        {
            explicit Bare (ZorAudioProcessor* p) : MainComponentBase (p) { initialize(); }
        } bare (&proc());
        EXPECT_EQ (proc().getNumListeners(), before + 1);
        bare.currentProgramChanged (1);
        bare.handleUpdateNowIfNeeded();
        bare.timerCallback();
        bare.handleButton (nullptr);
        bare.toggleKeyboard();
        EXPECT_FALSE (bare.dirty);
    }
    EXPECT_EQ (proc().getNumListeners(), before);
}
