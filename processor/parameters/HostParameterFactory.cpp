/*
 * Turns one parameter description record into the JUCE parameter that a host sees. The record's
 * kind selects the class in a switch whose cases return directly; whatever breaks out of it,
 * unknown kinds included, ends in the float parameter at the bottom. Names and units pass through
 * one null-tolerant UTF-8 helper, and the float's display text through a locale-independent
 * formatter. Nothing is kept between calls, and the caller owns the result.
 */
#include "processor/parameters/HostParameterFactory.h"

#include <charconv>

namespace zor
{
namespace
{
juce::String textOf(const char* text)
{
    return text != nullptr ? juce::String::fromUTF8(text) : juce::String();
}

// "%g" with six significant digits, whatever the C locale ("2.5", "10", "1e-05").
juce::String formatGeneral(float value)
{
    // Negative zero compares equal to 0.0f, so this seemingly idle assignment drops its sign.
    if (value == 0.0f)
        value = 0.0f; // no "-0"
    char text[48];
    // to_chars writes no terminator, so one byte is held back for it. Six digits also hide the
    // widening to double: 0.1f prints as "0.1".
    const auto result = std::to_chars(text, text + sizeof(text) - 1, static_cast<double>(value),
                                      std::chars_format::general, 6);
    *result.ptr = '\0';
    return juce::String(text);
}
} // namespace

std::unique_ptr<juce::RangedAudioParameter> makeHostParameter(const juce::String& identifier,
                                                              const ParameterInfo& info,
                                                              const char* const* valueNames,
                                                              unsigned numValueNames,
                                                              HostParameterLabel label)
{
    const juce::ParameterID id { identifier, 1 };
    const auto name = textOf(info.name);
    const auto unit = label == HostParameterLabel::unit ? textOf(info.unit) : juce::String();

    switch (info.kind)
    {
        case ParameterKind::Switch:
            return std::make_unique<juce::AudioParameterBool>(
                id, name, info.defaultValue >= 0.5f,
                juce::AudioParameterBoolAttributes().withLabel(unit).withStringFromValueFunction(
                    [](bool on, int) { return juce::String(on ? "On" : "Off"); }));

        case ParameterKind::Integer:
            return std::make_unique<juce::AudioParameterInt>(
                id, name, static_cast<int>(info.min), static_cast<int>(info.max), static_cast<int>(info.defaultValue),
                juce::AudioParameterIntAttributes().withLabel(unit).withStringFromValueFunction(
                    [](int v, int) { return juce::String(v); }));

        case ParameterKind::List:
            // A list with a single name also takes the float path.
            if (valueNames != nullptr && numValueNames > 1)
            {
                juce::StringArray choices;
                // A null name becomes an empty entry, so later names keep their index.
                for (unsigned i = 0; i < numValueNames; ++i)
                    choices.add(textOf(valueNames[i]));
                // The value is an index into the names; with four names, a default of 7 becomes 3.
                return std::make_unique<juce::AudioParameterChoice>(
                    id, name, choices, juce::jlimit(0, choices.size() - 1, static_cast<int>(info.defaultValue)),
                    juce::AudioParameterChoiceAttributes().withLabel(unit));
            }
            break; // a list without names is shown as a number

        case ParameterKind::Continuous:
        case ParameterKind::Cents:
        default:
            break;
    }

    // The range has no step, so an unnamed list can take fractional values here.
    return std::make_unique<juce::AudioParameterFloat>(
        id, name, juce::NormalisableRange<float>(info.min, info.max), info.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel(unit).withStringFromValueFunction(
            [](float v, int) { return formatGeneral(v); }));
}
} // namespace zor
