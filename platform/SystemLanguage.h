#pragma once

#include <juce_core/juce_core.h>

namespace zor::platform
{

// The language the user's session runs in, as a lower-case ISO 639 code ("ja", "en", "fr").
class SystemLanguage
{
public:
    virtual ~SystemLanguage() = default;
    virtual juce::String getLanguageCode() const = 0;
};

// Reads the POSIX locale variables in their order of precedence: LC_ALL, LC_MESSAGES, LANG.
class EnvironmentSystemLanguage : public SystemLanguage
{
public:
    juce::String getLanguageCode() const override;

    // "ja_JP.UTF-8" -> "ja", "en_GB@euro" -> "en"; "C", "POSIX" and "" give "".
    static juce::String languageOfLocale (const juce::String& locale);
};

// A fixed answer, for tests.
class FixedSystemLanguage : public SystemLanguage
{
public:
    explicit FixedSystemLanguage (juce::String codeToReport) : code (std::move (codeToReport)) {}
    juce::String getLanguageCode() const override { return code; }
    juce::String code;
};

} // namespace zor::platform
