#pragma once

#include <juce_core/juce_core.h>

// What the views may ask of the standalone application. Each is safe to call in a plug-in
// build, where it answers false or does nothing.

// True when the program runs as the standalone application (the framework's standalone
// holder exists); false in a plug-in build.
bool isStandaloneApplication();

// A key of the standalone application's properties file; the fallback when the key is
// missing or in a plug-in build.
juce::var getStandaloneAppSetting (const juce::String& key, const juce::var& fallback);

// Sets a key of the standalone application's properties file and saves the file at once
// when that changed it; does nothing in a plug-in build.
void setStandaloneAppSetting (const juce::String& key, const juce::var& value);

// Opens the framework's audio and MIDI settings of the standalone holder.
void showAudioSettings();
