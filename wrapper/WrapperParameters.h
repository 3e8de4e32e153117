#pragma once

#include "engine/ParameterInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zor::wrapper
{
// The host parameter that mirrors one instrument parameter, made from its description
// record: a switch is a bool ("On"/"Off"), an integer an int (range truncated toward
// zero), a list a choice over its value names, anything else a float over the record's
// range shown with six significant digits. Identifier version 1; the label is the unit.
std::unique_ptr<juce::RangedAudioParameter> makeMirrorParameter(const juce::String& identifier,
                                                                const ParameterInfo& info,
                                                                const char* const* valueNames,
                                                                unsigned numValueNames);

// "%g" with six significant digits, whatever the C locale ("2.5", "10", "1e-05").
juce::String formatGeneral(float value);
} // namespace zor::wrapper
