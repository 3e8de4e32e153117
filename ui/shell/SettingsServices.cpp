#include "ui/shell/SettingsServices.h"

#include "platform/BluetoothMidiPairing.h"

SettingsServices SettingsServices::system()
{
    SettingsServices s;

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

    return s;
}

SettingsServices& SettingsServices::shared()
{
    static SettingsServices services = system();
    return services;
}
