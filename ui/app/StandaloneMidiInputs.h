#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The MIDI inputs that the standalone program's saved audio set-up keeps. The framework saves
// with the set-up every input it has enabled and every input the saved set-up listed that is
// not there now, and it never lets one of those go. On Linux an input is known by its client
// and port numbers, so a software MIDI bridge that gets a new client number at each start
// adds an entry at each start: after a few hundred starts the settings file held more nodes
// than its check allows (SettingsFileCheck::maxNodes) and was set aside, and the player's
// saved sound and audio set-up with it.
//
// The set-up keeps the inputs that are there now, at most maxAvailable, and the first
// maxRemembered of those that are gone: the framework lists the inputs it enabled first and
// then the gone ones in the order the set-up had them, so the first gone ones are the latest.
// The framework enables an input that comes back by its identifier or, failing that, by its
// name, and the holder enables every input that appears while the program runs, so the ones
// let go of are only old numbers of inputs that are there under a new one or long gone.
//
// The set-up is held to this where the program saves it (boundSettings, at shut-down) and in
// the file before the settings check reads it at start (boundFile), so a file written before
// keeps the player's data too.
namespace StandaloneMidiInputs
{
    constexpr int maxAvailable = 64;
    constexpr int maxRemembered = 16;
    constexpr int maxKept = maxAvailable + maxRemembered;

    // Removes the MIDIINPUT children of a DEVICESETUP element past those kept, given the
    // inputs there now; returns how many it removed.
    int bound (juce::XmlElement& deviceSetup, const juce::Array<juce::MidiDeviceInfo>& available);

    // The same for the audio set-up ("audioSetup") held in the settings, before they are saved.
    void boundSettings (juce::PropertySet& settings);

    // The same for the audio set-up saved in a settings file, before the settings check reads
    // it. The file is read through the safe reader and written back as the framework writes
    // it, only when an input was removed; one that cannot be read is left to the check.
    void boundFile (const juce::File& settingsFile);
}
