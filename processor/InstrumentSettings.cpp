/*
 * Loads the settings from an XML properties file and a credential store, keeps working copies in
 * members and writes changes back. Construction sets up a properties object without a file, so the
 * getters and setters have something to work on until open() replaces it. The trip key carries two
 * flags: one tells whether the key itself is known, the other whether the store's content is, and
 * writeAtShutdown() decides from both whether the store needs a write.
 */
#include "processor/InstrumentSettings.h"

#include "readers/SettingsFileCheck.h"
#include "processor/Translations.h"

#include <juce_cryptography/juce_cryptography.h>

using zor::platform::CredentialStore;

namespace
{
// With canSave false the save calls write nothing, so the setters need no separate path for
// settings that live in memory.
juce::PropertiesFile::Options settingsOptions (bool canSave)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZOR";
    options.filenameSuffix = "";
    options.folderName = "";
    options.osxLibrarySubFolder = "";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = false;
    options.commonToAllUsers = false;
    options.millisecondsBeforeSaving = 3000;
    options.doNotSave = ! canSave;
    return options;
}
} // namespace

InstrumentSettings::InstrumentSettings (zor::platform::AppGroupContainer& containerToUse,
                                        zor::platform::CredentialStore& credentialStore,
                                        const zor::platform::SystemLanguage& systemLanguageToUse)
    : container (containerToUse),
      credentials (credentialStore),
      systemLanguage (systemLanguageToUse),
      properties (std::make_unique<juce::PropertiesFile> (juce::File(), settingsOptions (false)))
{
}

InstrumentSettings::~InstrumentSettings() = default;

juce::File InstrumentSettings::getFile() const
{
    return properties->getFile();
}

void InstrumentSettings::open()
{
    juce::File file;
    if (auto root = container.getContainerFolder(); root != juce::File())
    {
        auto folder = root.getChildFile ("Library/Application Support");
        folder.createDirectory();
        file = folder.getChildFile (fileName);

        // An unreadable file is set aside and the defaults used; one that cannot even be
        // moved is never handed to the framework: the settings then live in memory.
        if (! SettingsFileCheck::check (file, "The instrument settings"))
            file = juce::File();
    }

    properties = std::make_unique<juce::PropertiesFile> (file, settingsOptions (file != juce::File()));

    // A longer name (written before names were cut) is cut and saved so.
    userName = boundedUserName (properties->getValue (userNameKey));
    if (userName != properties->getValue (userNameKey))
        properties->setValue (userNameKey, userName);

    // A key found in the file wins over the store's: the store is not read at all, as setTripKey()
    // fills in every field about the key.
    if (auto plainKey = properties->getValue (tripKeyKey); plainKey.isNotEmpty())
    {
        // The plain-text copy goes only once the store holds the key: if the store cannot
        // take it, the file stays the only place the key survives the run.
        if (setTripKey (plainKey))
            properties->removeValue (tripKeyKey);
    }
    else
    {
        juce::String stored;
        switch (credentials.read (stored))
        {
            case CredentialStore::ReadResult::found:
                // The key is trimmed but storedTripKey is not: a stored " abc " differs from
                // "abc", so shut-down writes the trimmed form back.
                tripKey = stored.trim();
                tripKeyKnown = true;
                storedTripKey = stored;
                storedTripKeyKnown = true;
                break;
            case CredentialStore::ReadResult::notFound:
                tripKey = {};
                tripKeyKnown = true;
                storedTripKey = {};
                storedTripKeyKnown = true;
                break;
            case CredentialStore::ReadResult::failed:
                tripKey = {};
                // Shut-down then leaves the store alone until setTripKey() supplies a key.
                tripKeyKnown = false;
                break;
        }
        tripKeyDigest = digestOfTripKey (tripKey);
    }

    // Not persisted, so a missing choice stays missing in the file and the next run asks the
    // system again.
    setLanguage (properties->getValue (languageKey), false);
    normaliseIcloudChoice();
    properties->saveIfNeeded();
}

void InstrumentSettings::writeAtShutdown()
{
    // Setting an equal value does not mark the file as changed, so a run without changes ends
    // without writing it.
    properties->setValue (userNameKey, userName);
    normaliseIcloudChoice();

    // Rewriting an unchanged key would only block on the store (and create an empty item
    // where the user never had one).
    if (tripKeyKnown && ! (storedTripKeyKnown && storedTripKey == tripKey))
        if (credentials.write (tripKey))
        {
            storedTripKey = tripKey;
            storedTripKeyKnown = true;
        }

    properties->saveIfNeeded();
}

void InstrumentSettings::setUserName (const juce::String& name)
{
    userName = boundedUserName (name);
    properties->setValue (userNameKey, userName);
    properties->saveIfNeeded();
}

bool InstrumentSettings::setTripKey (const juce::String& key)
{
    tripKey = key.trim();
    tripKeyDigest = digestOfTripKey (tripKey);
    tripKeyKnown = true;

    const auto stored = credentials.write (tripKey);
    storedTripKey = tripKey;
    // After a failed write the store's content counts as unknown, which makes writeAtShutdown()
    // try again although both keys are equal.
    storedTripKeyKnown = stored;
    properties->saveIfNeeded();
    return stored;
}

bool InstrumentSettings::isIcloudSyncEnabled() const
{
    // A missing value means on; a value other than exactly "true", such as "1", means off, and
    // normaliseIcloudChoice() then writes it as "false".
    return properties->getValue (icloudKey, "true") == "true";
}

void InstrumentSettings::setIcloudSyncEnabled (bool enabled)
{
    properties->setValue (icloudKey, enabled ? "true" : "false");
    properties->saveIfNeeded();
}

void InstrumentSettings::normaliseIcloudChoice()
{
    properties->setValue (icloudKey, isIcloudSyncEnabled() ? "true" : "false");
}

void InstrumentSettings::setLanguage (const juce::String& code, bool persist)
{
    if (code == "en" || code == "ja")
    {
        language = code;
    }
    else
    {
        const auto system = systemLanguage.getLanguageCode();
        language = (system == "en" || system == "ja") ? system : juce::String();
    }

    // The resolved code is kept, not the one passed in: an empty code on a Japanese system stores
    // "ja". The file is written by the 3000 ms timer or the next saveIfNeeded().
    if (persist)
        properties->setValue (languageKey, language);

    Translations::install (language);
}

juce::String InstrumentSettings::digestOfTripKey (const juce::String& key)
{
    // MD5 of no bytes is still 32 digits, so without this test a missing key would look like a
    // real one.
    if (key.isEmpty())
        return {};

    return juce::MD5 (key.toUTF8()).toHexString();
}
