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

    // What one scan may read, so that no folder content holds the thread that builds the
    // plug-in (a host's) for long. A preset is one program: the largest factory program is
    // 10.5 KB as a file, with about 500 tags. Parsing costs time and memory per tag and
    // attribute more than per byte (a file of nothing but "<a/>" holds a tag every four
    // bytes), so the scan counts those marks ('<' and '=') as well as bytes. Within these
    // limits no content found costs more than a folder of 1,000 programs does, a fraction
    // of a second.
    struct Limits
    {
        juce::int64 fileBytes = 256 * 1024;       // one preset file: 25 times the largest program
        int files = 1000;                         // files read by one scan
        juce::int64 bytes = 16 * 1024 * 1024;     // bytes read by one scan
        juce::int64 marks = 600000;               // '<' and '=' read by one scan: 1,000 programs
        int entries = 10000;                      // folder entries of any kind the walk looks at
    };

    struct Summary
    {
        int loaded = 0;           // presets kept
        int refused = 0;          // files refused: too large, hostile, not text, not a regular file
        int leftUnread = 0;       // files left unread because the scan reached a limit
        bool walkCut = false;     // the walk stopped at its entry or depth limit
        juce::int64 bytesRead = 0;
    };

    // Every file below `folder` whose name ends with ".xml" (ignoring case), hidden
    // ones included, in the order of the walk (not sorted), among the first `maxEntries`
    // folder entries the walk meets. Symbolic links to folders are followed once: a folder
    // reached again (a link cycle, or two links to one place) is not walked twice, and the
    // walk stops at a fixed depth. `cut` is set when entries were left unseen.
    juce::Array<juce::File> findFiles (const juce::File& folder, int maxEntries, bool& cut);

    // True for a user-preset root.
    bool isPresetRoot (const juce::XmlElement& root);

    // Replaces the children of `into` with the preset roots found below `folder`, reading
    // within `limits` and with the names of the program's texts (ProgramXml::knownNames), so
    // that presets of ever new names cost no more than presets of the same ones. Files that do not parse or are not presets are skipped without a
    // message; refused files and files left unread for a limit are skipped with one
    // diagnostic line for the whole scan.
    Summary scan (const juce::File& folder, juce::XmlElement& into, const Limits& limits = {});
}
