/*
 * Fills the table of functions through which settings pages reach the program around them, each
 * entry forwarding to the widget kit, the standalone application or the platform. A call of
 * system() gives a fresh table by value; shared() keeps one for the whole run, which pages copy.
 */
#include "ui/shell/SettingsServices.h"

#include "online/WebPageOpener.h"
#include "platform/BluetoothMidiPairing.h"
#include "ui/shell/StandaloneServices.h"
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
        // The answer may be an empty function; calling one would throw, hence the test.
        show (&cover, title, message, [answer = std::move (answer)] (int button) {
            if (answer)
                answer (button);
        });
    };

    s.showAudioSettings = [] { ::showAudioSettings(); };
    s.getAppSetting = [] (const juce::String& key, const juce::var& fallback) { return getStandaloneAppSetting (key, fallback); };
    s.setAppSetting = [] (const juce::String& key, const juce::var& value) { setStandaloneAppSetting (key, value); };
    s.quitApplication = [] { juce::JUCEApplicationBase::quit(); };

    // The program's one opener: an argument list (no shell), https addresses only.
    s.openWebPage = [] (const juce::URL& page) { zor::online::openWebPage (page.toString (true)); };

    // Elsewhere the entry stays empty, so a caller must test it before calling it.
    if (zor::platform::isBluetoothMidiPairingAvailable())
        s.openBluetoothMidiPairing = [] { zor::platform::openBluetoothMidiPairing(); };

    s.createWifiSelector = [] (std::function<void()> close) -> std::unique_ptr<juce::Component> {
        return std::make_unique<q7juce::Q7WiFiSelector> (std::move (close));
    };

    return s;
}

SettingsServices& SettingsServices::shared()
{
    // Built on the first call. Callers get a reference, so an entry replaced here shows in later
    // copies.
    static SettingsServices services = system();
    return services;
}
