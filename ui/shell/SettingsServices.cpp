#include "ui/shell/SettingsServices.h"

#include "platform/BluetoothMidiPairing.h"
#include "widgets/Q7AlertComponent.h"
#include "widgets/Q7WiFiSelector.h"

SettingsServices SettingsServices::system()
{
    SettingsServices s;

    s.showAlert = [] (AlertKind kind, juce::Component& cover, const juce::String& title, const juce::String& message,
                      AlertAnswer answer) {
        using q7juce::Q7AlertComponent;
        auto show = kind == AlertKind::ok      ? &Q7AlertComponent::showOkAlert
                    : kind == AlertKind::yesNo ? &Q7AlertComponent::showYesNoAlert
                                               : &Q7AlertComponent::showYesNoCancelAlert;
        show (&cover, title, message, [answer = std::move (answer)] (int button) {
            if (answer)
                answer (button);
        });
    };

    s.chooseFiles = [] (std::unique_ptr<juce::FileChooser>& keeper, const FileRequest& request, FilesChosen chosen) {
        // The new chooser replaces (and closes) the one of an earlier export or import.
        keeper = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.pattern);

        const auto flags = request.forSaving
                             ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

        keeper->launchAsync (flags, [chosen = std::move (chosen)] (const juce::FileChooser& chooser) {
            chosen (chooser.getResults());
        });
    };

    s.openWebPage = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };

    if (zor::platform::isBluetoothMidiPairingAvailable())
        s.openBluetoothMidiPairing = [] { zor::platform::openBluetoothMidiPairing(); };

    s.createWifiSelector = [] (std::function<void()> close) -> std::unique_ptr<juce::Component> {
        return std::make_unique<q7juce::Q7WiFiSelector> (std::move (close));
    };

    return s;
}

SettingsServices& SettingsServices::shared()
{
    static SettingsServices services = system();
    return services;
}
