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
    // a "PROPERTIES" document the safe reader accepts, in which the XML values of `decoded`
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
