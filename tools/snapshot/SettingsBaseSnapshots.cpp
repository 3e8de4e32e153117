// Snapshots of the settings base: a test panel that fills every control slot, built on the
// standalone application's processor (every button the base may show) or on a plug-in's
// (the standalone-only buttons hidden). The controls the base never offers stay hidden in
// both. --state keys: breathCC, vibratoCC, glideCC, tuning, userName, tripKey, knobMode,
// bypass (five 0/1 digits), language.

#include "SnapshotRegistry.h"

#include "engine/ZorCore.h"
#include "processor/ZorAudioProcessor.h"
#include "tests/ui/settingsbase/AllSlotsSettingsPanel.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

std::unique_ptr<juce::Component> makePanel (Context& context, juce::AudioProcessor::WrapperType type)
{
    // The processor is made here, so it takes the wrapper type asked for.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto& p = context.processor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    p.engine->breathCC.store (context.state ("breathCC", "2").getIntValue());
    p.engine->vibratoCC.store (context.state ("vibratoCC", "96").getIntValue());
    p.engine->glideCC.store (context.state ("glideCC", "5").getIntValue());
    p.engine->setA4Frequency (context.state ("tuning", "442").getDoubleValue());
    p.setUserName (context.state ("userName", "Wind Player"));
    p.setTripKey (context.state ("tripKey", "a-trip-key"));
    p.knobMode = context.state ("knobMode", "1").getIntValue();
    p.setLanguage (context.state ("language", "en"), false);

    const auto bypass = context.state ("bypass", "01010");
    for (int i = 0; i < ZorAudioProcessor::numEffects; ++i)
        p.setFxBypass (i, bypass[i] == '1');

    return std::make_unique<AllSlotsSettingsPanel> (&p);
}

Registration standalone ("SettingsComponentBase:allslots", [] (Context& c) {
    return makePanel (c, juce::AudioProcessor::wrapperType_Standalone);
});
Registration plugin ("SettingsComponentBase:allslots-plugin", [] (Context& c) {
    return makePanel (c, juce::AudioProcessor::wrapperType_VST3);
});
} // namespace
