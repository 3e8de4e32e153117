/*
 * Keeps a view's controls in step with the processor and plays the engine from the on-screen
 * keyboard. Program callbacks mark the view dirty and trigger one asynchronous update, which
 * rewrites the number and name; a timer separately polls the engine's atomics for the indicators.
 * Key presses travel from keyboardState through sendKeyboardNote() into the engine as MIDI bytes.
 * initialize() connects all this once the subclass has set its control pointers, and
 * stopListening() undoes the registration, the timer and any pending update.
 */
#include "ui/shell/MainComponentBase.h"

#include "engine/ZorCore.h"
#include "online/UpdateCheck.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"
#include "widgets/Q7Led.h"

namespace
{
// One tick every 20 ms reads the controllers about 50 times a second.
constexpr int indicatorIntervalMs = 20;
constexpr int visualiserBlocks = 128;
// A clicked key carries no breath, so each note-on is sent with this fixed controller value in
// front of it.
constexpr uint8_t keyboardBreathValue = 100;

uint8_t channelNibble (int channel)
{
    return static_cast<uint8_t> (channel % 16);
}

uint8_t velocityByte (float velocity)
{
    // The cast drops the fraction and the limit keeps the result a valid data byte: 0.5 gives 63.5
    // and so 63, 1.0 gives 127, and anything above stays 127.
    return static_cast<uint8_t> (juce::jlimit (0, 127, static_cast<int> (velocity * 127.0f)));
}

// Repaints the indicator only when its level changes.
void showLevel (q7juce::Q7Led* led, float level)
{
    // Exact comparison is enough here, because an unchanged controller value yields the same float
    // on every tick.
    if (led != nullptr && led->value != level)
    {
        led->value = level;
        led->repaint();
    }
}
} // namespace

MainComponentBase::MainComponentBase (ZorAudioProcessor* p)
    : processor (p)
{
    // Needed for mouseDown(): a component that does not want the focus would not take it itself in
    // grabKeyboardFocus().
    setWantsKeyboardFocus (true);
    keyboardState.addListener (this);
}

MainComponentBase::~MainComponentBase()
{
    stopListening();
    keyboardState.removeListener (this);
    uploadCancel.cancel();
    // The panels go here explicitly, while the other members of this view still exist. Left to
    // member destruction, they would outlive the members declared after them, such as dirty and
    // liveViewOpen.
    programWriteList.reset();
    settingsPanel.reset();
    liveView.reset();
}

void MainComponentBase::stopListening()
{
    // Unregistering comes before cancelPendingUpdate(): a callback arriving between the two in the
    // opposite order could trigger an update again after it had been cancelled.
    if (processor != nullptr)
        processor->removeListener (this);
    listening = false;
    stopTimer();
    cancelPendingUpdate();
}

void MainComponentBase::initialize()
{
    if (programNameLabel != nullptr)
    {
        programNameLabel->onTextChange = [this] { renameCurrentProgram(); };

        // Typing or pasting stops where a program's name is cut when it is read.
        programNameLabel->onEditorShow = [this] {
            if (auto* editor = programNameLabel->getCurrentTextEditor())
                editor->setInputRestrictions ((int) ProgramXml::maxNameLength);
        };
    }

    for (auto* button : { prevButton, nextButton })
    {
        if (button != nullptr)
        {
            // Holding the button steps once on the press, again after 500 ms and then about every
            // 100 ms.
            button->setRepeatSpeed (500, 100);
            button->setTriggeredOnMouseDown (true);
        }
    }

    if (keyboard != nullptr)
    {
        if (keyboard->getRangeStart() != keyboardLowestKey || keyboard->getRangeEnd() != keyboardHighestKey)
            keyboard->setAvailableRange (keyboardLowestKey, keyboardHighestKey);
        updateKeyWidth();
    }

    if (visualiser != nullptr)
    {
        visualiser->setBufferSize (visualiserBlocks);
        visualiser->clear();
    }

    if (versionLabel != nullptr)
        versionLabel->setText ("ver. " + zor::updatecheck::getInstalledVersion(), juce::dontSendNotification);

    // handleAsyncUpdate() returns at once unless dirty is set, so this makes the direct call below
    // fill the labels. The listener is added before that call, so a change arriving in between
    // still gets its own update.
    dirty = true;
    if (processor != nullptr)
        processor->addListener (this);
    listening = true;
    startTimer (indicatorIntervalMs);
    handleAsyncUpdate();
}

void MainComponentBase::mouseDown (const juce::MouseEvent&)
{
    // Moving the focus to the view takes it away from an open name editor, which ends the edit.
    // The false passed to hideEditor() below keeps the typed text instead of discarding it.
    grabKeyboardFocus();
    // Without a window the focus cannot move; end the name's editing here as well.
    if (programNameLabel != nullptr && programNameLabel->isBeingEdited())
        programNameLabel->hideEditor (false);
}

void MainComponentBase::resized()
{
    updateKeyWidth();
}

void MainComponentBase::updateKeyWidth()
{
    // The start range 48 to 72 holds 15 white keys, two octaves of seven plus the top C, so a
    // keyboard 600 pixels wide gets keys of 40. A width of zero, before the first layout, is
    // skipped.
    if (keyboard != nullptr && keyboard->getWidth() > 0)
        keyboard->setKeyWidth (static_cast<float> (keyboard->getWidth()) / keyboardWhiteKeys);
}

//==============================================================================
// Indicators

void MainComponentBase::timerCallback()
{
    if (liveViewOpen || processor == nullptr || processor->engine == nullptr)
        return;

    const auto& e = *processor->engine;
    // Relaxed loads suffice because the values are merely displayed; no other data is read on the
    // strength of them.
    const auto relaxed = std::memory_order_relaxed;
    // The two 7-bit halves form a 14-bit number: 127 * 128 + 127 = 16383, which gives a level of
    // exactly 1.
    if (breathLed != nullptr)
        showLevel (breathLed, static_cast<float> (e.breathValueMsb.load (relaxed) * 128 + e.breathValueLsb.load (relaxed)) / 16383.0f);
    // Shifts a signed value around zero into the indicator's range: -1 gives 0, 0 gives the middle
    // at 0.5, and 1 gives 1.
    if (vibratoLed != nullptr)
        showLevel (vibratoLed, e.filteredVibrato.load (relaxed) * 0.5f + 0.5f);
    if (rawVibratoLed != nullptr)
        showLevel (rawVibratoLed, static_cast<float> (e.vibratoValue.load (relaxed)) / 127.0f);
    if (glideLed != nullptr)
        showLevel (glideLed, static_cast<float> (e.glideValue.load (relaxed)) / 127.0f);
    // Bend is counted from its centre: 0 gives 0.5, -8192 gives 0 and 4096 gives 0.75.
    if (pitchBendLed != nullptr)
        showLevel (pitchBendLed, static_cast<float> (e.pitchBendValue.load (relaxed)) / 16384.0f + 0.5f);
}

//==============================================================================
// On-screen keyboard

std::array<MainComponentBase::MidiBytes, 2> MainComponentBase::keyboardNoteOnMessages (int channel, int note, float velocity,
                                                                                       int breathController)
{
    // Breath goes first so that it is already up when the note starts. Channel 1, note 60,
    // velocity 1.0 and breath controller 2 give 0xb1 2 100, then 0x91 60 127.
    const auto ch = channelNibble (channel);
    return { { { static_cast<uint8_t> (0xb0 | ch), static_cast<uint8_t> (breathController), keyboardBreathValue },
               { static_cast<uint8_t> (0x90 | ch), static_cast<uint8_t> (note), velocityByte (velocity) } } };
}

std::array<MainComponentBase::MidiBytes, 2> MainComponentBase::keyboardNoteOffMessages (int channel, int note, float velocity,
                                                                                        int breathController)
{
    // The mirror of the note-on order: the note is released first, then breath falls to zero.
    const auto ch = channelNibble (channel);
    return { { { static_cast<uint8_t> (0x80 | ch), static_cast<uint8_t> (note), velocityByte (velocity) },
               { static_cast<uint8_t> (0xb0 | ch), static_cast<uint8_t> (breathController), 0 } } };
}

void MainComponentBase::sendKeyboardNote (ZorAudioProcessor* p, bool on, int channel, int note, float velocity)
{
    if (p == nullptr || p->engine == nullptr)
        return;

    auto& engine = *p->engine;
    // Read once per call, so the messages are built from one value even if the setting changes
    // meanwhile.
    const int breath = engine.breathCC.load();
    const auto messages = on ? keyboardNoteOnMessages (channel, note, velocity, breath)
                             : keyboardNoteOffMessages (channel, note, velocity, breath);
    for (const auto& m : messages)
        engine.handleMidiMessage (m[0], m[1], m[2], 0, RingWriter::messageThread);
}

void MainComponentBase::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    sendKeyboardNote (processor, true, channel, note, velocity);
}

void MainComponentBase::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    sendKeyboardNote (processor, false, channel, note, velocity);
}

//==============================================================================
// Processor listener

void MainComponentBase::audioBlockProcessed (const juce::AudioBuffer<float>& block)
{
    // This flag is atomic because the audio thread reads it here while setLiveView() writes it on
    // the message thread.
    if (! liveViewOpen && visualiser != nullptr)
        visualiser->pushBuffer (block);
}

void MainComponentBase::currentProgramChanged (int32_t)
{
    // The flag is set before the trigger. The other way round, the message thread could run the
    // update first, find nothing dirty and leave the old text showing. Several changes before the
    // update runs are shown by a single refresh.
    dirty = true;
    triggerAsyncUpdate();
}

void MainComponentBase::currentProgramDataChanged()
{
    dirty = true;
    triggerAsyncUpdate();
}

void MainComponentBase::editedStateChanged (bool)
{
    // The argument is not used: the mark is worked out afresh by isCurrentProgramEdited() when the
    // update runs.
    dirty = true;
    triggerAsyncUpdate();
}

void MainComponentBase::knobModeChanged (int32_t mode)
{
    // Mode 0 gives circular dragging, any other mode horizontal and vertical dragging. The loop
    // reaches direct children only, and the isRotary() test leaves linear sliders as they are.
    const auto target = mode == 0 ? juce::Slider::Rotary : juce::Slider::RotaryHorizontalVerticalDrag;
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            if (slider->isRotary() && slider->getSliderStyle() != target)
                slider->setSliderStyle (target);
}

//==============================================================================
// Program display

juce::String MainComponentBase::programNumberText (bool edited, int programIndex)
{
    return juce::String (edited ? "*" : " ") + juce::String::formatted ("%03d", programIndex);
}

bool MainComponentBase::isCurrentProgramEdited() const
{
    // An index outside the bank gives a null element, which counts as edited below, as does a
    // missing bank.
    const auto index = processor->getCurrentProgram();
    const auto* bank = processor->programBank.get();
    const auto* bankProgram = bank != nullptr ? bank->getChildElement (index) : nullptr;
    const auto current = processor->createCurrentProgramXml();
    if (bankProgram == nullptr || current == nullptr)
        return true;
    const auto bankDigest = computePatchMD5 (*bankProgram);
    // An empty digest cannot prove equality, so it counts as edited; without this test two empty
    // digests would compare as equal.
    return bankDigest.isEmpty() || bankDigest != computePatchMD5 (*current);
}

void MainComponentBase::handleAsyncUpdate()
{
    // The flag is cleared before anything is read, so a change arriving during the refresh sets it
    // again and its own trigger brings another update.
    if (! dirty.exchange (false) || processor == nullptr)
        return;

    // The digests are computed only where the number is shown.
    if (programNumberLabel != nullptr)
        programNumberLabel->setText (programNumberText (isCurrentProgramEdited(), processor->getCurrentProgram()),
                                     juce::dontSendNotification);

    // Sending no notification matters here: onTextChange would otherwise run
    // renameCurrentProgram() each time the display is refreshed.
    if (programNameLabel != nullptr)
        programNameLabel->setText (processor->getCurrentProgramName(), juce::dontSendNotification);
}

void MainComponentBase::renameCurrentProgram()
{
    if (processor == nullptr || processor->browsingBackupActive.load())
        return;

    // A text set on the label without its editor is cut here: no longer than a program keeps a
    // name it reads, so the name always comes back from the state it goes into.
    const auto name = programNameLabel->getText().substring (0, (int) ProgramXml::maxNameLength);
    // The engine takes the name before the listeners are told. This view is among them while
    // registered, so its own callback marks it dirty and the label is rewritten by the next
    // update.
    processor->engine->setProgramName (name.toStdString());
    processor->callListeners ([] (ZorAudioProcessor::Listener& l) { l.currentProgramDataChanged(); });
    processor->programNameEdited();
}
