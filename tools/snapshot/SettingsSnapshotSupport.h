#pragma once

// The processor the settings snapshots are built on: made for the wrapper type asked for and
// loaded with the settings the --state keys give (breathCC, vibratoCC, glideCC, tuning,
// userName, tripKey, knobMode, bypass as five 0/1 digits, language, comment).

#include "SnapshotRegistry.h"

#include "engine/ZorCore.h"
#include "processor/ZorAudioProcessor.h"

namespace zor::snapshot::settingshots
{

// What a snapshot shows when no --state key says otherwise.
struct Defaults
{
    const char* breathCC = "2";
    const char* vibratoCC = "1";
    const char* glideCC = "96";
    const char* knobMode = "0";
    const char* bypass = "00100";
};

inline ZorAudioProcessor& processor (Context& context, juce::AudioProcessor::WrapperType type, Defaults defaults = {})
{
    // The processor is made here, so it takes the wrapper type asked for.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto& p = context.processor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    p.engine->breathCC.store (context.state ("breathCC", defaults.breathCC).getIntValue());
    p.engine->vibratoCC.store (context.state ("vibratoCC", defaults.vibratoCC).getIntValue());
    p.engine->glideCC.store (context.state ("glideCC", defaults.glideCC).getIntValue());
    p.engine->setA4Frequency (context.state ("tuning", "442").getDoubleValue());
    p.setUserName (context.state ("userName", "Wind Player"));
    p.setTripKey (context.state ("tripKey", "a-trip-key"));
    p.knobMode = context.state ("knobMode", defaults.knobMode).getIntValue();
    p.setLanguage (context.state ("language", "en"), false);

    const auto bypass = context.state ("bypass", defaults.bypass);
    for (int i = 0; i < ZorAudioProcessor::numEffects; ++i)
        p.setFxBypass (i, bypass[i] == '1');

    p.engine->program.comment = context.state ("comment", "Soft breathy pad; vibrato on CC1.").toStdString();
    return p;
}

} // namespace zor::snapshot::settingshots
