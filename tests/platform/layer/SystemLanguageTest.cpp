/*
 * Checks how a language code is derived from the environment, first from a single locale name and
 * then from three variables that compete. Both tests walk a table, and the second rebuilds the
 * environment for each row.
 */
#include "platform/SystemLanguage.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using zor::platform::EnvironmentSystemLanguage;

TEST (SystemLanguage, LocaleNamesGiveTheirLanguage)
{
    struct Case { const char* locale; const char* language; };
    // Region, encoding and modifier are cut off, so en_GB@euro gives en, and JA_jp comes out in
    // lower case. C and POSIX name no language, with or without an encoding.
    const Case cases[] = {
        { "ja_JP.UTF-8", "ja" }, { "en_US.UTF-8", "en" }, { "fr_FR", "fr" }, { "de", "de" },
        { "en_GB@euro", "en" },  { "ja.UTF-8", "ja" },    { "C", "" },       { "POSIX", "" },
        { "C.UTF-8", "" },       { "", "" },              { "JA_jp", "ja" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EnvironmentSystemLanguage::languageOfLocale (c.locale), juce::String (c.language)) << c.locale;
}

TEST (SystemLanguage, VariablesAreConsultedInPrecedenceOrder)
{
    struct Case { const char* lcAll; const char* lcMessages; const char* lang; const char* language; };
    // A null pointer unsets the variable for that row, which is a different case from the empty
    // text.
    const Case cases[] = {
        { "ja_JP.UTF-8", "fr_FR", "de_DE", "ja" },
        { nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja" },
        { "", "", "ja_JP.UTF-8", "ja" },        // empty variables count as unset
        { nullptr, nullptr, "en_US.UTF-8", "en" },
        { nullptr, nullptr, nullptr, "" },
        { "C", nullptr, "ja_JP.UTF-8", "" },    // LC_ALL=C overrides everything
    };

    for (const auto& c : cases)
    {
        // Declared inside the loop so that each row's variables are put back before the next row
        // sets its own.
        ScopedEnvironment environment;
        environment.set ("LC_ALL", c.lcAll);
        environment.set ("LC_MESSAGES", c.lcMessages);
        environment.set ("LANG", c.lang);
        EXPECT_EQ (EnvironmentSystemLanguage().getLanguageCode(), juce::String (c.language))
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}
