#pragma once

#include "ui/shell/SettingsServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class ZorAudioProcessor;

// The base of every settings panel and settings page.
//
// A subclass creates and lays out only the controls it shows, stores their addresses in the
// control slots below and calls initialize() as the last step of its constructor. The base
// then loads every present control from the processor, the engine and the settings files
// (without change notifications, so nothing is written back), and handleButton() carries
// out what the shared buttons do. An empty slot is skipped everywhere; a button in no slot
// does nothing here.
//
// Pages read their values once, when they are built, and do not listen to the processor.
// Message thread only.
class SettingsComponentBase : public juce::Component,
                              public juce::Timer
{
public:
    static constexpr int numControllerNames = 97;
    static constexpr int numBypassToggles = 5;
    static constexpr const char* tripKeyMask = "********";

    // The items of the breath, vibrato and glide boxes: index = controller number (96 is
    // channel pressure, which the engine treats as controller 96); item id = index + 1.
    static const char* const midiControllerName[numControllerNames];

    explicit SettingsComponentBase (ZorAudioProcessor* processor);
    ~SettingsComponentBase() override;

    // Loads every present control. The subclass calls it once, after filling the slots.
    void initialize();

    // Carries out a click on a shared button; a button in no slot does nothing.
    void handleButton (juce::Button* button);

    // For the subclasses' own listeners: writes the engine's controller number of the
    // breath, vibrato or glide box (the selected index; nothing while none is selected) and
    // returns true, or returns false for any other box.
    bool handleControllerBoxChange (juce::ComboBox* box);

    // For the subclasses' own listeners: stores the tuning slider's value as A4 (limited to
    // 435..445 Hz) and returns true, or returns false for any other slider.
    bool handleTuningSliderChange (juce::Slider* slider);

    void updateKnobModeButtons();
    void updateIcloudButton();

    // Bank export and import through asynchronous file choosers (SettingsBankFiles.cpp); an
    // answer that arrives after the page was deleted is dropped.
    void savePresetsAs();
    void loadPresets();

    // The time text of an exported bank's name: "5 Mar 2026 9-07-03".
    static juce::String exportTimeText (juce::Time time);

    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override {}

    //==============================================================================
    ZorAudioProcessor* const processor;

    // The Wi-Fi selector while it is open.
    std::unique_ptr<juce::Component> wifiSelector;

    // Where the page reaches outside itself; a copy of SettingsServices::shared() taken at
    // construction.
    SettingsServices services;

    //==============================================================================
    // Control slots: not owned (the subclass owns its controls); null when absent.
    juce::Button* closeButton = nullptr;
    juce::Button* audioSettingsButton = nullptr;
    juce::Slider* tuningSlider = nullptr;
    std::array<juce::Button*, numBypassToggles> fxBypassToggles {}; // effect chain order
    juce::Button* programChangeToggle = nullptr;
    juce::ComboBox* breathControlBox = nullptr;
    juce::ComboBox* vibratoControlBox = nullptr;
    juce::ComboBox* glideControlBox = nullptr;
    juce::Button* bluetoothMidiButton = nullptr;
    juce::Button* backupPresetsButton = nullptr;
    juce::Button* loadPresetsButton = nullptr;
    juce::Button* restoreFactoryButton = nullptr;
    juce::Button* icloudToggle = nullptr;
    juce::Label* userNameLabel = nullptr;
    juce::Label* tripKeyLabel = nullptr;
    juce::Button* tripKeyHelpButton = nullptr;
    juce::Button* pluginDownloadButton = nullptr;
    juce::Button* pluginDownloadWarningToggle = nullptr;
    juce::Button* knobRotaryToggle = nullptr;
    juce::Button* knobVerticalToggle = nullptr;
    juce::ComboBox* languageBox = nullptr;
    juce::Button* switchToMobileButton = nullptr;
    juce::Button* switchToDesktopButton = nullptr;
    juce::Button* mobileSizeSmallButton = nullptr;
    juce::Button* mobileSizeLargeButton = nullptr;
    juce::Label* viewSizeLabel = nullptr;
    juce::ComboBox* viewSizeBox = nullptr;
    juce::Button* fullScreenToggle = nullptr;
    juce::Button* wifiButton = nullptr;

    //==============================================================================
    // The maker's plug-in download page.
    static constexpr const char* pluginDownloadPage = "https://www.zor3.invalid/plugin-download";

protected:
    bool isStandalone() const;

    // An alert over the open editor's main view (over the page's top-level component when no
    // editor is open), through the services.
    void showAlert (SettingsServices::AlertKind kind, const juce::String& title,
                    const juce::String& message, SettingsServices::AlertAnswer answer);

private:
    bool isCloudFolderAvailable() const;
    void loadControllerBox (juce::ComboBox* box, int controllerNumber);
    void attachUserNameLabel();
    void attachTripKeyLabel();
    void attachLanguageBox();
    void askToRestoreFactoryPrograms();
    void askAboutIcloud();
    void openWifiSelector();
    void closeSettingsPage();
    void writeBankTo (const juce::File& target);
    void readBankFrom (const juce::File& source);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponentBase)
};
