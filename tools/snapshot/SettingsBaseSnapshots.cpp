// Snapshots of the settings base: a test panel that fills every control slot, built on the
// standalone application's processor (every button the base may show) or on a plug-in's
// (the standalone-only buttons hidden). The controls the base never offers stay hidden in
// both. --state keys: breathCC, vibratoCC, glideCC, tuning, userName, tripKey, knobMode,
// bypass (five 0/1 digits), language.

#include "SettingsSnapshotSupport.h"

#include "tests/ui/settingsbase/AllSlotsSettingsPanel.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

std::unique_ptr<juce::Component> makePanel (Context& context, juce::AudioProcessor::WrapperType type)
{
    zor::snapshot::settingshots::Defaults defaults;
    defaults.vibratoCC = "96";
    defaults.glideCC = "5";
    defaults.knobMode = "1";
    defaults.bypass = "01010";
    auto& p = zor::snapshot::settingshots::processor (context, type, defaults);

    return std::make_unique<AllSlotsSettingsPanel> (&p);
}

Registration standalone ("SettingsComponentBase:allslots", [] (Context& c) {
    return makePanel (c, juce::AudioProcessor::wrapperType_Standalone);
});
Registration plugin ("SettingsComponentBase:allslots-plugin", [] (Context& c) {
    return makePanel (c, juce::AudioProcessor::wrapperType_VST3);
});
} // namespace
