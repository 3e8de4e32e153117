#include "platform/SystemLanguage.h"

#include <cstdlib>

namespace zor::platform
{

juce::String EnvironmentSystemLanguage::languageOfLocale (const juce::String& locale)
{
    auto language = locale.trim().upToFirstOccurrenceOf ("_", false, false)
                                 .upToFirstOccurrenceOf (".", false, false)
                                 .upToFirstOccurrenceOf ("@", false, false)
                                 .toLowerCase();

    if (language == "c" || language == "posix")
        return {};

    return language;
}

juce::String EnvironmentSystemLanguage::getLanguageCode() const
{
    // The first variable that is set and not empty decides, as it does for the C library.
    for (auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (auto* value = std::getenv (name); value != nullptr && *value != 0)
            return languageOfLocale (juce::String::fromUTF8 (value));

    return {};
}

} // namespace zor::platform
