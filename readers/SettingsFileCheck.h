#pragma once

#include <juce_core/juce_core.h>

// The check that every settings file passes before the framework's properties file reads
// it. The framework parses a settings file (and later the XML kept in its values) with its
// plain parser, which can hang or overflow the stack on a hostile or damaged text, and
// decodes the binary blocks kept in its values trusting the byte count they state; a file
// that did either would stop every start of the program. So a settings file is read through
// the safe XML reader first, the values the program reads as XML through it as well, and
// the values it reads as binary blocks through the block check (Base64Block). A file that
// does not pass is moved beside itself ("<name>.unreadable-<date>-<time>", as an unreadable
// program bank is kept), the program starts from defaults, and the player is told once: one
// line on standard error and one notice that the interface shows (takeNotices).
//
// Usage, before the properties file is made:
//   SettingsFileCheck::check (file, "The instrument settings");
//   auto properties = std::make_unique<juce::PropertiesFile> (file, options);
namespace SettingsFileCheck
{
    // Largest settings file read; a larger one is set aside unread.
    constexpr size_t maxBytes = 4u * 1024u * 1024u;

    // Most nodes a settings file may hold (elements, comments and the like: each value is one
    // element, the XML of a value kept as elements is more); an XML value read back as a
    // document of its own is held to it as well. The framework's properties file looks each
    // name it reads up among the names before it, so its reading takes time growing with the
    // square of the values: 50,000 names held the instrument's construction for half a minute
    // and more. The files hold a dozen values at most: the standalone program's seven (its
    // audio set-up, with an element for each MIDI input it keeps, its state, the window's
    // place and a few switches), the instrument's four and the release check's three. The
    // standalone keeps at most 80 MIDI inputs, and holds its file to that before this check
    // reads it (StandaloneMidiInputs), so the largest file the program writes has 90 nodes;
    // a user name that looks like markup is written as elements, at most 64 of them.
    constexpr int maxNodes = 256;

    // Longest value name read, in characters. The names are the program's and the
    // framework's own, none longer than 21; each look-up compares a name with the earlier
    // ones, so a few hundred long names that differ only at their ends would be as slow
    // as tens of thousands of short ones.
    constexpr int maxNameLength = 256;

    // The values of a settings file that are decoded once the framework has read it: those
    // read back as XML (PropertySet::getXmlValue) and those read back as a binary block
    // (MemoryBlock::fromBase64Encoding), with the largest block the code that takes them
    // accepts. Names are matched ignoring case, so the check holds whichever case rule the
    // properties file keeps.
    struct DecodedValues
    {
        juce::StringArray xml;
        juce::StringArray blocks;
        size_t maxBlockBytes = 0;
    };

    // Why the text of a settings file cannot be read safely, or an empty text when it can:
    // a "PROPERTIES" document the safe reader accepts, of at most maxNodes nodes and value
    // names of at most maxNameLength characters, in which the XML values of `decoded`
    // are, when given as text, XML that the safe reader accepts as well, and its block values
    // are, when not empty, blocks that the block check accepts (a count no larger than
    // decoded.maxBlockBytes that agrees with the characters).
    juce::String problemWith (const void* data, size_t numBytes, const DecodedValues& decoded = {});

    // True when the framework may read the file: it is missing, the check accepts it, or
    // it did not pass and was moved aside (the properties file then starts from defaults).
    // Any file set aside is reported to the player; `what` names the settings (e.g. "The
    // instrument settings"). False when a file that did not pass could not be moved: it is
    // left as it is and the caller keeps its settings in memory for the run.
    bool check (const juce::File& file, const juce::String& what, const DecodedValues& decoded = {});

    // The notices of settings set aside since the last call, oldest first; each is
    // returned once. Any thread.
    juce::StringArray takeNotices();
}
