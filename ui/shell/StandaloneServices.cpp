/*
 * Looks up the framework's standalone holder afresh for each request and passes the request on to
 * it when there is one.
 */
#include "ui/shell/StandaloneServices.h"

#include "ui/shell/StandaloneWindow.h"

bool isStandaloneApplication()
{
    return juce::StandalonePluginHolder::getInstance() != nullptr;
}

juce::var getStandaloneAppSetting (const juce::String& key, const juce::var& fallback)
{
    // A stored value comes back as text, whatever type was set; the fallback keeps its own type.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        if (auto* settings = holder->settings.get(); settings != nullptr && settings->containsKey (key))
            return settings->getValue (key);
    return fallback;
}

void setStandaloneAppSetting (const juce::String& key, const juce::var& value)
{
    // The holder's settings are the application's user file.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        if (auto* file = dynamic_cast<juce::PropertiesFile*> (holder->settings.get()))
        {
            // Setting the value the key already has does not mark the file as changed.
            file->setValue (key, value);
            if (file->needsToBeSaved())
                file->save();
        }
}

void showAudioSettings()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->showAudioSettingsDialog();
}
