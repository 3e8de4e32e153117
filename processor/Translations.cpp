/*
 * Chooses one of two text tables built into the program and installs it as the process-wide
 * mapping for translated texts.
 */
#include "processor/Translations.h"

namespace Translations
{

juce::String getTable (const juce::String& language)
{
    if (language == "ja")
        return juce::String::fromUTF8 (zor::resources::japaneseTranslationTable,
                                       zor::resources::japaneseTranslationTableSize);

    return juce::String::fromUTF8 (zor::resources::englishTranslationTable,
                                   zor::resources::englishTranslationTableSize);
}

void install (const juce::String& language)
{
    // setCurrentMappings takes ownership of the new object and deletes the one it replaces; false
    // keeps key lookup case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (getTable (language), false));
}

} // namespace Translations
