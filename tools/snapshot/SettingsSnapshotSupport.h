#pragma once

// The processor the settings snapshots are built on: made for the wrapper type asked for and
// loaded with the settings the --state keys give (breathCC, vibratoCC, glideCC, tuning,
// userName, tripKey, knobMode, bypass as five 0/1 digits, language, comment).

#include "SnapshotRegistry.h"

#include "engine/ZorCore.h"
#include "processor/ZorAudioProcessor.h"

namespace zor::snapshot::settingshots
{

inline ZorAudioProcessor& processor (Context& context, juce::AudioProcessor::WrapperType type)
{
    // The processor is made here, so it takes the wrapper type asked for.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto& p = context.processor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    p.engine->breathCC.store (context.state ("breathCC", "2").getIntValue());
    p.engine->vibratoCC.store (context.state ("vibratoCC", "1").getIntValue());
    p.engine->glideCC.store (context.state ("glideCC", "96").getIntValue());
    p.engine->setA4Frequency (context.state ("tuning", "442").getDoubleValue());
    p.setUserName (context.state ("userName", "Wind Player"));
    p.setTripKey (context.state ("tripKey", "a-trip-key"));
    p.knobMode = context.state ("knobMode", "0").getIntValue();
    p.setLanguage (context.state ("language", "en"), false);

    const auto bypass = context.state ("bypass", "00100");
    for (int i = 0; i < ZorAudioProcessor::numEffects; ++i)
        p.setFxBypass (i, bypass[i] == '1');

    p.engine->program.comment = context.state ("comment", "Soft breathy pad; vibrato on CC1.").toStdString();
    return p;
}

} // namespace zor::snapshot::settingshots
