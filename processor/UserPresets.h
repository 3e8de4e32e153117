#pragma once

#include <juce_core/juce_core.h>

// User presets: program files ("*.xml", the case compared as the file system compares
// names) at any depth below the folder
// "ZOR/Sounds" of the user's music folder. Only trees whose root tag is exactly
// "ZORState" and that hold CurrentProgram/ZORProgram (any case) count.
namespace UserPresets
{
    // The user's music folder; $ZOR_MUSIC_HOME when set, else "Music" below
    // $ZOR_DATA_HOME when that is set (tests, portable set-ups).
    juce::File getMusicFolder();

    // "<music folder>/ZOR/Sounds", both created when missing (failures leave a folder
    // that does not exist, in which the scan finds nothing).
    juce::File getFolder();

    // Every file below `folder` whose name ends with ".xml" (ignoring case), hidden
    // ones included, in the order of the walk (not sorted). Symbolic links to folders
    // are followed once: a folder reached again (a link cycle, or two links to one
    // place) is not walked twice, and the walk stops at a fixed depth.
    juce::Array<juce::File> findFiles (const juce::File& folder);

    // True for a user-preset root.
    bool isPresetRoot (const juce::XmlElement& root);

    // Replaces the children of `into` with the preset roots found below `folder`.
    // Files that do not parse or are not presets are skipped without a message;
    // refused (hostile or oversized) files get one diagnostic line.
    void scan (const juce::File& folder, juce::XmlElement& into);
}
