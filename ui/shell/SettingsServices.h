#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What a settings page reaches outside itself besides the processor and its editor: alerts,
// the standalone application, the web browser, Bluetooth MIDI pairing and the Wi-Fi
// selector. Each entry is one function, so a test replaces exactly the entry it needs and
// nothing opens a dialog or runs a command in a test. (File dialogs go through the program's
// one file-chooser seam, zor::platform::chooseFile.)
//
// Every page copies SettingsServices::shared() when it is built. Message thread only.
struct SettingsServices
{
    //==============================================================================
    // Alerts: the widget kit's alert over `cover`; `answer` gets the button number counted
    // from 1 (Escape gives the last button).
    enum class AlertKind { ok, yesNo, yesNoCancel };
    using AlertAnswer = std::function<void (int button)>;
    std::function<void (AlertKind, juce::Component& cover, const juce::String& title,
                        const juce::String& message, AlertAnswer)> showAlert;

    //==============================================================================
    // The standalone application's: the audio and MIDI device dialog of its plug-in holder
    // and its properties file (in a plug-in build they do nothing and answer the fallback).
    std::function<void()> showAudioSettings;
    std::function<juce::var (const juce::String& key, const juce::var& fallback)> getAppSetting;
    std::function<void (const juce::String& key, const juce::var& value)> setAppSetting;
    // Ends the standalone application (its message loop stops and it shuts down).
    std::function<void()> quitApplication;

    //==============================================================================
    std::function<void (const juce::URL&)> openWebPage;
    std::function<void()> openBluetoothMidiPairing;

    // A new Wi-Fi selector whose close action calls `close`; null where there is none.
    std::function<std::unique_ptr<juce::Component> (std::function<void()> close)> createWifiSelector;

    //==============================================================================
    // The services of the running program.
    static SettingsServices system();

    // What new pages copy: system() unless something replaced entries (a test fixture).
    static SettingsServices& shared();
};
