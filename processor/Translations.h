#pragma once

#include <juce_core/juce_core.h>

namespace zor::resources
{
// The built-in tables in the framework's translation format (UTF-8, zero-terminated);
// generated from resources/translations/.
extern const char englishTranslationTable[];
extern const int englishTranslationTableSize;
extern const char japaneseTranslationTable[];
extern const int japaneseTranslationTableSize;
} // namespace zor::resources

// The interface language of the user-facing texts: English or Japanese.
namespace Translations
{
// The table's text for a language code: "ja" the Japanese table, anything else English.
juce::String getTable (const juce::String& language);

// Makes that table the framework's translation for the whole process (message thread).
void install (const juce::String& language);
} // namespace Translations
