// The processor's side of the instrument settings: opening them at construction, writing
// them at shut-down, and the setters the settings views call.

#include "processor/InstrumentSettings.h"
#include "processor/ProgramBankServices.h"

// Deleting needs the complete BankServices type, which is included here, so that its members are
// destroyed too.
void ZorAudioProcessor::BankServicesDeleter::operator() (BankServices* services) const
{
    delete services;
}

void ZorAudioProcessor::openInstrumentSettings()
{
    // Services that are already there are kept. The settings hold references into them, so
    // bankServices has to outlive settings.
    if (bankServices == nullptr)
        bankServices.reset (new BankServices { zor::platform::createPlatformServices(), nullptr });

    auto& platform = bankServices->platform;
    settings = std::make_unique<InstrumentSettings> (*platform.appGroup, *platform.credentials, *platform.systemLanguage);
    settings->open();

    // The processor works on its own copies, so the setters below have to keep both sides equal.
    userName = settings->getUserName();
    tripKey = settings->getTripKey();
    tripKeyDigest = settings->getTripKeyDigest();
    language = settings->getLanguage();
}

void ZorAudioProcessor::closeInstrumentSettings()
{
    if (settings == nullptr)
        return;

    // A name changed only in the processor's copy is carried over first, as writeAtShutdown()
    // writes the settings' own name.
    if (userName != settings->getUserName())
        settings->setUserName (userName);

    settings->writeAtShutdown();
}

void ZorAudioProcessor::setUserName (const juce::String& name)
{
    userName = InstrumentSettings::boundedUserName (name);
    if (settings != nullptr)
        settings->setUserName (userName);
}

void ZorAudioProcessor::setTripKey (const juce::String& key)
{
    if (settings == nullptr)
    {
        // Without settings the key lives in these copies alone, and openInstrumentSettings() later
        // replaces them.
        tripKey = key.trim();
        tripKeyDigest = InstrumentSettings::digestOfTripKey (tripKey);
        return;
    }

    settings->setTripKey (key);
    // Read back instead of taken from the argument, because the settings trim the key.
    tripKey = settings->getTripKey();
    tripKeyDigest = settings->getTripKeyDigest();
}

bool ZorAudioProcessor::isIcloudSyncEnabled() const
{
    return settings != nullptr && settings->isIcloudSyncEnabled();
}

void ZorAudioProcessor::setIcloudSyncEnabled (bool enabled)
{
    if (settings != nullptr)
        settings->setIcloudSyncEnabled (enabled);
}

void ZorAudioProcessor::setLanguage (const juce::String& code, bool persist)
{
    if (settings != nullptr)
    {
        settings->setLanguage (code, persist);
        language = settings->getLanguage();
    }
}
