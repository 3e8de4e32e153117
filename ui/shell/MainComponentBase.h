#pragma once

#include "online/HttpExchange.h"
#include "online/PatchRequests.h"
#include "processor/ZorAudioProcessor.h"
#include "ui/ZorKeyboard.h"
#include "ui/shell/SettingsPageHost.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace q7juce { class Q7Led; }

// The base of every main view (and, through IphoneEditorBase, of every section page): the
// program number and name with the edited mark, renaming, the controller indicators and the
// visualiser, the on-screen keyboard that plays the engine, the shared buttons, program save
// and upload, and the panels those buttons open.
//
// A subclass creates only the controls it shows, stores their addresses in the optional
// pointers below and calls initialize() last in its constructor. Every pointer left null is
// skipped. A subclass that sets the write, settings or live view button makes the panel it
// opens (createPanel); the base opens, holds and closes it.
//
// Threads: audioBlockProcessed comes on the audio thread and only feeds the visualiser; the
// program callbacks only set `dirty` and trigger the asynchronous update; everything else runs
// on the message thread. The on-screen keyboard writes the engine's message-thread rings only.
//
// Closing: the destructor unregisters from the processor before anything else goes, so the
// audio thread never hands a block to a half-destroyed view. A class derived from this one is
// destroyed first, so every such class (each view, each page) calls stopListening(), or its
// own base's closing step, first in its own destructor.
class MainComponentBase : public juce::Component,
                          public juce::Timer,
                          public juce::MidiKeyboardState::Listener,
                          public juce::AsyncUpdater,
                          public ZorAudioProcessor::Listener,
                          public SettingsPageHost
{
public:
    explicit MainComponentBase (ZorAudioProcessor* processor);
    ~MainComponentBase() override;

    // Called by every subclass last in its constructor, after its controls exist.
    virtual void initialize();

    // Unregisters from the processor, stops the timer and cancels a pending update; idempotent.
    void stopListening();

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void timerCallback() override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleAsyncUpdate() override;
    void audioBlockProcessed (const juce::AudioBuffer<float>& block) override;
    void currentProgramChanged (int32_t programIndex) override;
    void currentProgramDataChanged() override;
    void editedStateChanged (bool edited) override;
    void knobModeChanged (int32_t knobMode) override;

    //==============================================================================
    // Shared buttons (MainComponentButtons.cpp)

    // Acts on the button when it is one of the optional buttons; any other does nothing.
    void handleButton (juce::Button* button);
    void toggleKeyboard();

    // The on-screen keyboards' start range and the white keys they show across their width.
    static constexpr int keyboardLowestKey = 48;
    static constexpr int keyboardHighestKey = 72;
    static constexpr float keyboardWhiteKeys = 15.0f;
    // An octave button: the two-octave range one octave up while its end is at most 115, or
    // down while its start is at least 12; otherwise nothing.
    static void stepKeyboardOctave (juce::MidiKeyboardComponent& keyboard, bool up);
    void setLiveView (bool on);
    // Closes one of this view's panels (the write-to-slot picker, the settings panel, the live
    // view); any other component is left alone.
    void closePanel (juce::Component* panel);
    // The settings panel's "X": closes the panel at once when it is this view's (the panel
    // that asks is deleted).
    bool closeSettingsPage (juce::Component& page) override;
    void uploadCurrentProgram();
    void saveCurrentProgram();

    // The file name a program is offered under: "/", "\", "?" and "*" become "_", then
    // ".zorprog" follows.
    static juce::String programFileName (const juce::String& programName);

    // The mark and number shown for a program index: " 005" or "*005".
    static juce::String programNumberText (bool edited, int programIndex);

    // What the on-screen keyboard sends to the engine for a key, in order (status, data 1,
    // data 2). The status's low four bits are the keyboard's channel (1 to 16) modulo 16.
    using MidiBytes = std::array<uint8_t, 3>;
    static std::array<MidiBytes, 2> keyboardNoteOnMessages (int channel, int note, float velocity, int breathController);
    static std::array<MidiBytes, 2> keyboardNoteOffMessages (int channel, int note, float velocity, int breathController);

    // Plays a key of an on-screen keyboard: its messages go into the engine's message-thread
    // rings (incoming MIDI writes the audio thread's), at the breath controller set now.
    // Message thread only; nothing without an engine.
    static void sendKeyboardNote (ZorAudioProcessor* processor, bool on, int channel, int note, float velocity);

    // A fresh cancel token for the next upload; the view's destructor cancels it.
    zor::online::CancelToken startUploadToken();

    // True when the current program differs from the bank's program at its index (or either
    // is missing).
    bool isCurrentProgramEdited() const;

    //==============================================================================
    class UploadTask;

    ZorAudioProcessor* const processor;
    juce::MidiKeyboardState keyboardState;

    // The panels open over this view: the write-to-slot picker, the settings panel, the
    // live view.
    std::unique_ptr<juce::Component> programWriteList;
    std::unique_ptr<juce::Component> settingsPanel;
    std::unique_ptr<juce::Component> liveView;

    std::atomic<bool> dirty { true };
    std::atomic<bool> liveViewOpen { false };

    // Optional controls, owned by the subclass.
    juce::Label* programNumberLabel = nullptr;
    juce::Label* programNameLabel = nullptr;
    juce::Button* programListButton = nullptr;
    juce::Button* prevButton = nullptr;
    juce::Button* nextButton = nullptr;
    juce::Button* infoButton = nullptr;
    juce::Button* settingsButton = nullptr;
    juce::Button* saveToSlotButton = nullptr;
    juce::Button* uploadButton = nullptr;
    juce::Button* keyboardButton = nullptr;
    q7juce::Q7Led* breathLed = nullptr;
    q7juce::Q7Led* vibratoLed = nullptr;
    q7juce::Q7Led* rawVibratoLed = nullptr;
    q7juce::Q7Led* glideLed = nullptr;
    q7juce::Q7Led* pitchBendLed = nullptr;
    ZorKeyboard* keyboard = nullptr;
    juce::Button* octaveUpButton = nullptr;
    juce::Button* octaveDownButton = nullptr;
    juce::AudioVisualiserComponent* visualiser = nullptr;
    juce::Label* versionLabel = nullptr;
    juce::Button* liveViewButton = nullptr;

protected:
    enum class Panel { writeToSlot, settings, liveView };

    // The panel a button of this view opens, made for this view's processor; null (the
    // default) opens nothing.
    virtual std::unique_ptr<juce::Component> createPanel (Panel) { return nullptr; }

    // Where a finished save moves the temporary file; a test can make it fail.
    virtual bool moveSavedProgram (const juce::File& temporary, const juce::File& target);

private:
    // Replaces the panel in `slot` by a new one of the kind and lays it over this view.
    void openPanel (Panel kind, std::unique_ptr<juce::Component>& slot);
    void renameCurrentProgram();
    void updateKeyWidth();
    void finishSave (const juce::File& temporary, const juce::File& chosen);

    // Cancels a running upload when this view goes.
    zor::online::CancelToken uploadCancel;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponentBase)
};

// What an upload sends and how its result comes back, without a window. Made on the message
// thread (it gathers the program there); send() blocks on the calling thread (never the
// message thread) and posts the result to the message thread, telling whether the upload was
// cancelled meanwhile: a result that arrives after a cancel must change nothing.
class UploadSender
{
public:
    UploadSender (ZorAudioProcessor* processor, zor::online::CancelToken cancel);

    using ResultCallback = std::function<void (bool succeeded, bool cancelled)>;
    void send (ResultCallback onResult);
    void cancel() const { token.cancel(); }
    bool isCancelled() const { return token.isCancelled(); }

private:
    // Taken on the message thread: the sending thread reads nothing of the processor.
    ZorAudioProcessor::UploadLink link;
    zor::online::CancelToken token;
    zor::online::PatchUpload upload;
};

// Uploads the current program behind a modal progress window ("Uploading...", Cancel, 10 s).
// The result reaches the message thread, where onFinished runs (not after a cancel) and the
// task deletes itself. Cancel stops the request.
class MainComponentBase::UploadTask : public juce::ThreadWithProgressWindow,
                                      private juce::Thread::Listener
{
public:
    UploadTask (ZorAudioProcessor* processor, std::function<void (bool)> onFinished,
                zor::online::CancelToken cancel = {});
    ~UploadTask() override;

    // Starts the thread and shows the window (message thread). The task deletes itself once
    // its result is handled.
    void launch();

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    std::function<void (bool)> onFinished;

private:
    void exitSignalSent() override;

    UploadSender sender;
};
