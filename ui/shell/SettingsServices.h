#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What a settings page reaches outside itself: alerts, file choosers, the standalone
// application, the web browser, Bluetooth MIDI pairing, the Wi-Fi selector and the open
// editor. Each entry is one function, so a test (or the application, for the parts only it
// can provide) replaces exactly the entry it needs and nothing opens a dialog in a test.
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
    // File choosers: `keeper` holds the chooser while its asynchronous dialog is open (the
    // page's own chooser slot, so a page deleted while the dialog is open closes it).
    struct FileRequest
    {
        bool forSaving = false;
        juce::String title;
        juce::File initialFile;
        juce::String pattern;
    };
    using FilesChosen = std::function<void (const juce::Array<juce::File>&)>;
    std::function<void (std::unique_ptr<juce::FileChooser>& keeper, const FileRequest&, FilesChosen)> chooseFiles;

    //==============================================================================
    // The standalone application's parts. They do nothing until the application installs
    // its own: the audio and MIDI device dialog of the plug-in holder and the application
    // properties file.
    std::function<void()> showAudioSettings;
    std::function<juce::var (const juce::String& key, const juce::var& fallback)> getAppSetting;
    std::function<void (const juce::String& key, const juce::var& value)> setAppSetting;

    //==============================================================================
    std::function<void (const juce::URL&)> openWebPage;
    std::function<void()> openBluetoothMidiPairing;

    // A new Wi-Fi selector whose close action calls `close`; null where there is none.
    std::function<std::unique_ptr<juce::Component> (std::function<void()> close)> createWifiSelector;

    //==============================================================================
    // The open editor (each does nothing, or answers false, when no editor is open).
    std::function<bool()> isEditorFullScreen;
    std::function<void (bool)> setEditorFullScreen;
    std::function<void()> switchEditorToDesktop;
    std::function<void (int size)> applyEditorMobileSize;

    //==============================================================================
    // The services of the running program.
    static SettingsServices system();

    // What new pages copy: system() until something replaces entries (the standalone
    // application at start-up, a test fixture).
    static SettingsServices& shared();
};
