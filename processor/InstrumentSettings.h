#pragma once

#include "platform/AppGroupContainer.h"
#include "processor/ProgramXml.h"
#include "platform/CredentialStore.h"
#include "platform/SystemLanguage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The four settings the instrument keeps outside the plug-in state, shared by every copy of
// the instrument on the machine: the user name, the trip key for the online library, the
// interface language and whether the program bank lives in the cloud container. The name,
// language and cloud choice are kept in "ZOR_Settings.xml" in the application-group
// container; the trip key in the system's credential store.
//
// Message thread only.
class InstrumentSettings
{
public:
    static constexpr const char* fileName = "ZOR_Settings.xml";
    static constexpr const char* userNameKey = "UserName";
    static constexpr const char* languageKey = "Language";
    static constexpr const char* icloudKey = "SaveStatusOnIcloud";
    static constexpr const char* tripKeyKey = "TripKey";

    InstrumentSettings (zor::platform::AppGroupContainer& container,
                        zor::platform::CredentialStore& credentials,
                        const zor::platform::SystemLanguage& systemLanguage);
    ~InstrumentSettings();

    // Opens the file and reads the four settings: the construction step of the processor.
    // Moves a plain-text trip key into the credential store, installs the language's
    // translation and normalises the cloud choice; saves the file when something changed.
    void open();

    // Writes what the processor holds back at shut-down and saves the file.
    void writeAtShutdown();

    const juce::String& getUserName() const noexcept { return userName; }
    const juce::String& getTripKey() const noexcept { return tripKey; }
    const juce::String& getTripKeyDigest() const noexcept { return tripKeyDigest; }
    const juce::String& getLanguage() const noexcept { return language; }

    // The longest user name kept, in characters. The name goes into the programs the player
    // stores and uploads as their author, which a program keeps as long as its name; and
    // the framework writes every character outside ASCII into the file as a reference
    // ("&#12354;"), so a name of thousands would make a file that its own check refuses
    // (SettingsFileCheck). A longer name is cut where it is set and where it is read.
    static constexpr int maxUserNameLength = (int) ProgramXml::maxNameLength;

    // The name cut after maxUserNameLength characters (never inside one).
    static juce::String boundedUserName (const juce::String& name) { return name.substring (0, maxUserNameLength); }

    // Kept exactly as entered (surrounding spaces included), up to maxUserNameLength
    // characters.
    void setUserName (const juce::String& name);

    // Trims the key, computes its digest and stores it in the credential store.
    // Returns true when the credential store confirmed the write.
    bool setTripKey (const juce::String& key);

    bool isIcloudSyncEnabled() const;
    void setIcloudSyncEnabled (bool enabled);

    // Any code but "en" and "ja" means the system's language (when that is English or
    // Japanese; else none). With persist the resolved code is stored.
    void setLanguage (const juce::String& code, bool persist);

    // The settings file: invalid when there is no application-group container (the values
    // then live in memory for the run).
    juce::File getFile() const;

    juce::PropertiesFile& getProperties() noexcept { return *properties; }

    // MD5 of the UTF-8 bytes in lower-case hexadecimal; empty for an empty key.
    static juce::String digestOfTripKey (const juce::String& key);

private:
    void normaliseIcloudChoice();

    zor::platform::AppGroupContainer& container;
    zor::platform::CredentialStore& credentials;
    const zor::platform::SystemLanguage& systemLanguage;
    std::unique_ptr<juce::PropertiesFile> properties;

    juce::String userName, tripKey, tripKeyDigest, language;

    // False while the key is unknown because the credential store could not be read: an
    // empty key must then never be written over the one the store may still hold.
    bool tripKeyKnown = false;

    // The key as the credential store holds it, when known: shut-down writes only a change.
    juce::String storedTripKey;
    bool storedTripKeyKnown = false;
};
