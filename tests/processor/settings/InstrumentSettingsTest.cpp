/*
 * Drives InstrumentSettings against a temporary folder, an in-memory credential store and a fixed
 * system language, then looks at what each of them holds afterwards. Most tests write a settings
 * file or preload the store, open the settings, act on them and read the file straight from disk.
 * The trip key belongs in the store and the other values in the XML file, so both places are
 * checked. Opening comes before any other call on the settings, and writeAtShutdown is the last
 * chance to store a key. The closing tests compare the translation tables with each other and with
 * their resource files.
 */
#include "platform/AppGroupContainer.h"
#include "platform/CredentialStore.h"
#include "platform/SystemLanguage.h"
#include "processor/InstrumentSettings.h"
#include "processor/Translations.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using namespace zor::platform;

namespace
{
// GoogleTest builds a new fixture for each test, so the folder, the fakes and their flags start
// fresh. Within one test they are shared by every settings object it opens, which is how a restart
// is imitated.
class SettingsFixture : public ::testing::Test
{
protected:
    SettingsFixture()
    {
        // TemporaryFile only picks an unused path, so the folder has to be made here.
        root.getFile().createDirectory();
        // These two paths are named but not created. WithoutAContainerValuesLiveInMemory counts
        // the entries below root and would fail if they already existed.
        container.container = root.getFile().getChildFile ("group");
        container.library = root.getFile().getChildFile ("library");
    }

    juce::File settingsFile() const
    {
        return container.container.getChildFile ("Library/Application Support/ZOR_Settings.xml");
    }

    // A settings file as the user's machine holds it.
    void writeSettings (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::XmlElement properties ("PROPERTIES");
        for (auto& [name, value] : values)
        {
            auto* e = properties.createNewChildElement ("VALUE");
            e->setAttribute ("name", name);
            e->setAttribute ("val", value);
        }
        // The constructor creates only root, so the folders down to the file are made before
        // writing.
        settingsFile().getParentDirectory().createDirectory();
        // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
        // calling test carries on.
        ASSERT_TRUE (properties.writeTo (settingsFile()));
    }

    // The returned object goes on using the fixture's fakes: a flag such as failWrites flipped
    // after opening affects its next call. It must therefore be destroyed before the fixture.
    std::unique_ptr<InstrumentSettings> openSettings()
    {
        auto settings = std::make_unique<InstrumentSettings> (container, credentials, systemLanguage);
        settings->open();
        return settings;
    }

    // Reads the disk rather than a settings object, so unsaved values don't show. The two
    // bracketed results keep an absent file and an absent value apart from a value stored as empty
    // text.
    static juce::String valueInFile (const juce::File& file, const char* key)
    {
        auto xml = juce::parseXML (file);
        if (xml == nullptr)
            return "<no file>";
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");
        return "<missing>";
    }

    // Declared first, so JUCE is initialised before the other members are built and shut down
    // after they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile root;
    FakeAppGroupContainer container;
    MemoryCredentialStore credentials;
    FixedSystemLanguage systemLanguage { "en" };
};
} // namespace

TEST_F (SettingsFixture, ValuesRoundTripThroughTheFile)
{
    {
        // The inner scope destroys this object before the file is read and opened again, as when
        // the program ends.
        auto settings = openSettings();
        EXPECT_EQ (settings->getFile(), settingsFile());
        settings->setUserName ("  Sam Player ");
        settings->setIcloudSyncEnabled (false);
        settings->setLanguage ("ja", true);
        // True means the store took the key. Unlike the user name, the key is trimmed first.
        EXPECT_TRUE (settings->setTripKey ("  trip-1234 "));
        settings->writeAtShutdown();
    }

    EXPECT_EQ (valueInFile (settingsFile(), "UserName"), "  Sam Player ") << "the name keeps its spaces";
    EXPECT_EQ (valueInFile (settingsFile(), "Language"), "ja");
    EXPECT_EQ (valueInFile (settingsFile(), "SaveStatusOnIcloud"), "false");
    EXPECT_EQ (valueInFile (settingsFile(), "TripKey"), "<missing>") << "the key never goes into the file";
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("trip-1234"));
    EXPECT_EQ (credentials.stored, "trip-1234");

    auto again = openSettings();
    EXPECT_EQ (again->getUserName(), "  Sam Player ");
    EXPECT_EQ (again->getLanguage(), "ja");
    EXPECT_FALSE (again->isIcloudSyncEnabled());
    EXPECT_EQ (again->getTripKey(), "trip-1234");
    EXPECT_EQ (again->getTripKeyDigest(), juce::MD5 (juce::String ("trip-1234").toUTF8()).toHexString());
}

TEST_F (SettingsFixture, CloudChoiceIsNormalisedAtStart)
{
    // A null stored value means the entry is left out, which differs from empty text: the former
    // turns syncing on, the latter off.
    struct Case { const char* stored; bool enabled; const char* written; };
    const Case cases[] = {
        { nullptr, true, "true" },   // missing: on
        { "true", true, "true" },
        { "TRUE", false, "false" },  // only the exact text counts
        { "false", false, "false" },
        { "yes", false, "false" },
        { "", false, "false" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "(missing)");
        // writeSettings replaces the whole file, so nothing written back in the previous round
        // remains. The missing case still writes a user name, so that a file exists without the
        // cloud choice.
        if (c.stored != nullptr)
            writeSettings ({ { "SaveStatusOnIcloud", c.stored } });
        else
            writeSettings ({ { "UserName", "x" } });

        auto settings = openSettings();
        EXPECT_EQ (settings->isIcloudSyncEnabled(), c.enabled);
        // Read while the settings are still open and without writeAtShutdown, so opening alone
        // must have saved the value: "yes" has already become "false" on disk.
        EXPECT_EQ (valueInFile (settingsFile(), "SaveStatusOnIcloud"), c.written) << "written back at start";
    }
}

TEST_F (SettingsFixture, PlainTextTripKeyMovesIntoTheCredentialStore)
{
    // The spaces and the tab around the key check that it is trimmed on its way to the store, and
    // the user name that removing the key leaves other values alone.
    writeSettings ({ { "UserName", "Sam" }, { "TripKey", "  abc-key\t" } });

    auto settings = openSettings();

    EXPECT_EQ (credentials.stored, "abc-key");
    EXPECT_EQ (settings->getTripKey(), "abc-key");
    EXPECT_EQ (settings->getTripKeyDigest(), juce::MD5 (juce::String ("abc-key").toUTF8()).toHexString());
    EXPECT_EQ (valueInFile (settingsFile(), "TripKey"), "<missing>");
    EXPECT_EQ (valueInFile (settingsFile(), "UserName"), "Sam");
}

TEST_F (SettingsFixture, PlainTextTripKeyStaysWhenTheStoreRefusesIt)
{
    writeSettings ({ { "TripKey", "abc-key" } });
    credentials.failWrites = true;

    auto settings = openSettings();

    EXPECT_EQ (settings->getTripKey(), "abc-key") << "the key is usable for the run";
    EXPECT_EQ (valueInFile (settingsFile(), "TripKey"), "abc-key") << "and not lost for the next one";

    // Once the store works, the next start finishes the move.
    settings.reset();
    // The old object is destroyed while writes still fail, so the move checked below can only come
    // from the new start.
    credentials.failWrites = false;
    settings = openSettings();
    EXPECT_EQ (credentials.stored, "abc-key");
    EXPECT_EQ (valueInFile (settingsFile(), "TripKey"), "<missing>");
}

TEST_F (SettingsFixture, FailedReadNeverOverwritesTheStoredKey)
{
    credentials.hasSecret = true;
    credentials.stored = "precious";
    credentials.failReads = true;

    auto settings = openSettings();
    EXPECT_EQ (settings->getTripKey(), "");
    EXPECT_EQ (settings->getTripKeyDigest(), "");

    // The empty key in memory comes from a failed read, not from the user. Writing it at shutdown
    // would replace "precious".
    settings->writeAtShutdown();
    EXPECT_EQ (credentials.numWrites, 0);
    EXPECT_EQ (credentials.stored, "precious");

    // A key the user sets on purpose is written, even an empty one.
    settings->setTripKey ("");
    EXPECT_EQ (credentials.stored, "");
}

TEST_F (SettingsFixture, KeyFromTheStoreIsTrimmedAndWrittenBackAtShutdown)
{
    credentials.hasSecret = true;
    credentials.stored = " key ";

    auto settings = openSettings();
    EXPECT_EQ (settings->getTripKey(), "key");
    EXPECT_EQ (settings->getTripKeyDigest(), juce::MD5 (juce::String ("key").toUTF8()).toHexString());

    // Trimming " key " at opening makes the key differ from the stored text, so shutdown writes
    // it. A stored "key" that needs no trimming causes no write, as the next test shows.
    settings->writeAtShutdown();
    EXPECT_EQ (credentials.stored, "key");
}

TEST_F (SettingsFixture, UnchangedKeyIsNotRewrittenAtShutdown)
{
    auto settings = openSettings();
    settings->writeAtShutdown();
    EXPECT_EQ (credentials.numWrites, 0) << "no key, none set: nothing to store";

    credentials.hasSecret = true;
    credentials.stored = "key";
    settings = openSettings();
    settings->writeAtShutdown();
    EXPECT_EQ (credentials.numWrites, 0);

    // A key whose write failed earlier is tried again.
    credentials.failWrites = true;
    // The failed write is reported, yet the new key stays pending, and writeAtShutdown stores it
    // once writes work again.
    EXPECT_FALSE (settings->setTripKey ("new"));
    credentials.failWrites = false;
    settings->writeAtShutdown();
    EXPECT_EQ (credentials.stored, "new");
}

TEST_F (SettingsFixture, SetTripKeyTrimsAndDigests)
{
    auto settings = openSettings();

    EXPECT_TRUE (settings->setTripKey ("  my key  "));
    EXPECT_EQ (settings->getTripKey(), "my key");
    EXPECT_EQ (settings->getTripKeyDigest(), juce::MD5 (juce::String ("my key").toUTF8()).toHexString());
    EXPECT_EQ (settings->getTripKeyDigest().length(), 32);

    // Only spaces trims down to no key, and no key has an empty digest rather than the MD5 of
    // empty text.
    settings->setTripKey ("   ");
    EXPECT_EQ (settings->getTripKey(), "");
    EXPECT_EQ (settings->getTripKeyDigest(), "");

    // A known vector of RFC 1321.
    EXPECT_EQ (InstrumentSettings::digestOfTripKey ("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F (SettingsFixture, LanguageFallsBackToTheSystemThenEnglish)
{
    // The columns are the code asked for, the system's code, the code that results and the
    // expected translation of "Yes". For example, "fr" on "ja" gives "ja" because only the
    // system's code has a table, while "fr" on "fr" gives an empty code and English texts.
    struct Case { const char* code; const char* system; const char* language; const char* yes; };
    const Case cases[] = {
        { "ja", "en", "ja", "はい" },
        { "en", "ja", "en", "Yes" },
        { "", "ja", "ja", "はい" },     // system default on a Japanese system
        { "", "en", "en", "Yes" },
        { "fr", "fr", "", "Yes" },      // neither: empty, English table
        { "fr", "ja", "ja", "はい" },
        { "JA", "de", "", "Yes" },      // codes are exact
        { "", "", "", "Yes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.code << " on " << c.system);
        // Set before opening, so that opening and setLanguage both meet this row's system
        // language.
        systemLanguage.code = c.system;
        auto settings = openSettings();
        settings->setLanguage (c.code, true);

        EXPECT_EQ (settings->getLanguage(), c.language);
        EXPECT_EQ (settings->getProperties().getValue ("Language", "<missing>"), c.language) << "the resolved code is stored";
        // juce::translate uses one table for the whole process, so each row must replace the table
        // of the row before, also when going back from Japanese to English.
        EXPECT_EQ (juce::translate ("Yes"), juce::String::fromUTF8 (c.yes));
    }
}

TEST_F (SettingsFixture, StoredLanguageIsAppliedWithoutWritingItBack)
{
    // There is no cloud choice in this file, so opening saves one. "fr" must survive that save
    // although "ja" is in use, whereas setLanguage stores the resolved code.
    writeSettings ({ { "Language", "fr" } });
    systemLanguage.code = "ja";

    auto settings = openSettings();
    EXPECT_EQ (settings->getLanguage(), "ja");
    EXPECT_EQ (juce::translate ("Cancel"), juce::String::fromUTF8 ("キャンセル"));
    EXPECT_EQ (valueInFile (settingsFile(), "Language"), "fr");
}

TEST_F (SettingsFixture, WithoutAContainerValuesLiveInMemory)
{
    // An empty File stands for having no container. The credential store doesn't depend on it, so
    // the key is still found.
    container.container = juce::File();
    credentials.hasSecret = true;
    credentials.stored = "k";

    auto settings = openSettings();
    EXPECT_EQ (settings->getFile(), juce::File());
    EXPECT_TRUE (settings->isIcloudSyncEnabled());
    EXPECT_EQ (settings->getTripKey(), "k");

    settings->setUserName ("Sam");
    settings->setIcloudSyncEnabled (false);
    EXPECT_EQ (settings->getUserName(), "Sam");
    EXPECT_FALSE (settings->isIcloudSyncEnabled());
    // Neither opening nor the setters may create a file or folder anywhere below root.
    EXPECT_EQ (root.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

//==============================================================================
TEST (TranslationTables, JapaneseTranslatesEveryEnglishText)
{
    const juce::LocalisedStrings english (Translations::getTable ("en"), false);
    const juce::LocalisedStrings japanese (Translations::getTable ("ja"), false);

    EXPECT_EQ (english.getLanguageName(), "English");
    EXPECT_EQ (japanese.getLanguageName(), "Japanese");
    EXPECT_EQ (english.getCountryCodes(), juce::StringArray ("US"));
    EXPECT_EQ (japanese.getCountryCodes(), juce::StringArray ("JP"));

    const auto& englishPairs = english.getMappings();
    const auto& japanesePairs = japanese.getMappings();
    // The lower bound keeps the comparisons below from passing on two empty tables.
    EXPECT_GE (englishPairs.size(), 70);
    // StringArray compares element by element, so both tables must hold the same texts in the same
    // order.
    EXPECT_EQ (englishPairs.getAllKeys(), japanesePairs.getAllKeys());

    for (const auto& key : englishPairs.getAllKeys())
    {
        EXPECT_EQ (englishPairs[key], key) << "English maps each text to itself";
        EXPECT_TRUE (japanesePairs[key].isNotEmpty()) << key;
    }

    EXPECT_EQ (japanese.translate ("No"), juce::String::fromUTF8 ("いいえ"));
    // Escapes survive: quotes inside a text and line breaks.
    const juce::String quoted ("Select \"Yes\" to copy local to iCloud, \"No\" to copy iCloud to local, or \"Cancel\" to keep iCloud sync disabled.");
    EXPECT_TRUE (englishPairs.containsKey (quoted));
    // The key is looked up with a real line break, so the table's escape must have been turned
    // into one during parsing.
    EXPECT_TRUE (englishPairs.containsKey ("Failed to parse server response.\nDetails: "));
    EXPECT_TRUE (japanese.translate ("Failed to parse server response.\nDetails: ").contains ("\n"));
}

TEST (TranslationTables, EmbeddedTablesAreTheCommittedResources)
{
    for (auto [name, language] : { std::pair ("English.txt", "en"), std::pair ("Japanese.txt", "ja") })
    {
        // The path starts from the test data folder set by the build, so the working directory
        // doesn't matter.
        const juce::File resource (juce::String (ZOR_TEST_DATA_DIR) + "/../../resources/translations/" + name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (resource.loadFileAsData (bytes)) << name;
        // The file is loaded as raw bytes to compare it without any conversion by a text reader.
        // The size is passed because a MemoryBlock has no terminating zero.
        EXPECT_EQ (Translations::getTable (language), juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize()))
            << "the build embeds the translation file as it stands: " << name;
    }
}
