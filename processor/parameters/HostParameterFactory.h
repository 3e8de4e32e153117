#pragma once

#include "engine/ParameterInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The host parameter of one description record, as the instrument and ZOR3 (Wrapped)
// both present it: a switch is a bool ("On"/"Off"), an integer an int (range truncated
// toward zero), a list a choice over its value names, anything else a float over the
// record's range shown with six significant digits. Identifier version 1. Its own small
// library, so that the wrapper builds the same list without the instrument processor.
namespace zor
{
enum class HostParameterLabel
{
    none, // the instrument passes no unit to its host
    unit  // the wrapper shows the record's unit
};

std::unique_ptr<juce::RangedAudioParameter> makeHostParameter(const juce::String& identifier,
                                                              const ParameterInfo& info,
                                                              const char* const* valueNames,
                                                              unsigned numValueNames,
                                                              HostParameterLabel label);
} // namespace zor
