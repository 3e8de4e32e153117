#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// The one door through which XML text from outside the process becomes a tree:
// program files, user presets, opened documents, URL content, online patches,
// state chunks and bank files all come through here.
//
// Why not juce::XmlDocument straight away: the framework's parser expands entities
// declared in a DOCTYPE (so a few hundred bytes of "billion laughs" become gigabytes)
// and resolves external entities relative to the file it reads. Its element reader
// is also recursive, so a deeply nested text can overflow the stack. Here a text is:
//   - read with a size cap (a file or stream larger than the cap is not read at all),
//   - cut at its first zero byte (bank files and state chunks carry one),
//   - checked to be UTF-8 (a UTF-8 byte-order mark is skipped; UTF-16 with a
//     byte-order mark is converted),
//   - refused when it holds any "<!" declaration (DOCTYPE, ENTITY, ELEMENT ...),
//     nests elements deeper than maxDepth or gives an element more than maxAttributes
//     attributes (both parsers compare each attribute with the ones before it, so one
//     element with a million attributes keeps them busy for hours), when its attribute
//     values are long and dense with character references (see maxReferenceCopyBytes),
//     when it uses more than maxNames different names, or when it holds more nodes
//     (elements, comments, CDATA sections and processing instructions) or attributes
//     than the caller allows,
//   - checked to be well-formed by tinyxml2 (the framework's parser can loop forever
//     on some malformed texts),
//   - for a caller that names the names its texts use (KnownNames), left without every
//     element and attribute of another name,
//   - and only then parsed from memory, with no file context for entities.
//
// Usage:
//   auto r = SafeXml::parseFile (file);
//   if (r.root == nullptr) { SafeXml::report ("Program file", r); return; }
//
// None of these calls prints anything; report() writes one diagnostic line to
// standard error for the callers that want one. `refused` tells a hostile or
// oversized text apart from one that is merely not XML.
namespace SafeXml
{
    // Largest text accepted. A bank of 128 programs is about 1.3 MB.
    constexpr size_t defaultMaxBytes = 16u * 1024u * 1024u;

    // Deepest element nesting accepted. Program trees are 5 levels deep, banks 6.
    constexpr int maxDepth = 64;

    // Most attributes accepted on one element. Programs and banks use none, settings
    // files two, the framework's device and plug-in descriptions fewer than twenty.
    constexpr int maxAttributes = 128;

    // The framework's parser builds an attribute value piece by piece, copying the value read
    // so far at each character reference ("&lt;", "&#10;") and at each run of text after one,
    // so a long value dense with references costs it time growing with the square of its
    // length: 4 MB of "&lt;" in one value held it for ten seconds, and a 16 MB bank for many
    // minutes. Counted as the bytes of a value before each of its references, summed over the
    // text, this is the most accepted. Programs and banks carry no attributes, and settings
    // files short values: the framework writes each character outside ASCII as a reference
    // of up to ten bytes ("&#1114111;"), so the user name of at most 256 characters comes to
    // 326,400 at most, and the standalone's audio set-up (its device names and at most 80
    // MIDI inputs, of names up to 63 bytes) to about a million. The bound leaves ample room
    // over them and still takes a Japanese user name of 8,191 characters that an earlier
    // version saved whole. One value at the bound is read in a few milliseconds, a 16 MB text
    // at the bound in a fraction of a second.
    constexpr juce::int64 maxReferenceCopyBytes = juce::int64 (1) << 28;

    // The framework's parser keeps every element and attribute name it reads in one sorted
    // list of all names, moving the names after each new one along, so a text of many
    // different names costs it time growing with the square of their number: 300,000 held
    // it for a minute and a 16 MB text of them for hours. This many different names are
    // accepted. Programs, banks and states use about 250 and settings files a handful, so
    // none that the program or the framework writes comes near it.
    constexpr int maxNames = 4096;

    // No bound on the number of nodes, or of attributes in all (the byte cap bounds them).
    constexpr int anyNumberOfNodes = std::numeric_limits<int>::max();
    constexpr int anyNumberOfAttributes = std::numeric_limits<int>::max();

    // The element and attribute names a caller's texts use. The framework keeps every name it
    // reads in one list for the whole process, which only grows, so texts of ever new names
    // slow down every later read however small each text is. Given to the reader, only these
    // names reach the framework: a name read as it is listed is kept as it is, one that
    // differs from a listed name only in case is kept spelt in lower case (so readers that
    // match names ignoring case still find it, and those that match exactly still do not),
    // and an element of any other name is left out with all it holds, as is an attribute.
    // The root element keeps its name, so a text that is not the caller's is still told by it.
    class KnownNames
    {
    public:
        void addElement (std::string name);
        void addAttribute (std::string name);

        // Elements directly inside an element of this name (in any case) keep their place
        // whatever their name: one not listed is spelt `spelling`.
        void keepAnyChildOf (std::string parent, std::string spelling);

        // The spelling an element or attribute inside `parent` (as kept) is kept with; null
        // when it is left out.
        const std::string* spellingOf (std::string_view name, std::string_view parent, bool attribute) const;

    private:
        struct Spellings
        {
            std::unordered_set<std::string> exact;
            std::unordered_map<std::string, std::string> byLowerCase; // another case -> its spelling
            void add (std::string name);
        };

        Spellings elements, attributes;
        std::unordered_map<std::string, std::string> anyChild; // lower-case parent -> spelling
    };

    struct Result
    {
        std::unique_ptr<juce::XmlElement> root; // null on any failure
        juce::String error;                     // why root is null; empty on success
        bool refused = false;                   // true: too large, hostile or not text

        explicit operator bool() const noexcept { return root != nullptr; }
    };

    // Parses raw bytes (UTF-8, or UTF-16 with a byte-order mark). A text with more than
    // maxNodes elements, comments, CDATA sections and processing instructions, or more
    // than maxAttributesInAll attributes on all its elements together, is refused before
    // either parser reads it.
    // With `names`, elements and attributes of other names are left out (see KnownNames).
    Result parse (const void* data, size_t numBytes, size_t maxBytes = defaultMaxBytes,
                  int maxNodes = anyNumberOfNodes, int maxAttributesInAll = anyNumberOfAttributes,
                  const KnownNames* names = nullptr);

    // Parses a text that is already in memory. A string made from outside bytes need not be
    // valid UTF-8; one that is not is refused as the bytes themselves would be.
    Result parse (const juce::String& text, size_t maxBytes = defaultMaxBytes,
                  int maxNodes = anyNumberOfNodes, int maxAttributesInAll = anyNumberOfAttributes,
                  const KnownNames* names = nullptr);

    // Reads at most maxBytes of the stream; a longer stream is refused.
    Result parse (juce::InputStream& stream, size_t maxBytes = defaultMaxBytes);

    // Reads a file (a regular file no longer than maxBytes) and parses it.
    Result parseFile (const juce::File& file, size_t maxBytes = defaultMaxBytes,
                      int maxNodes = anyNumberOfNodes, int maxAttributesInAll = anyNumberOfAttributes,
                      const KnownNames* names = nullptr);

    // Reads at most maxBytes of a file into `out`; false (with `error`) when the file
    // is missing, not a regular file, unreadable or too large. `numRead`, when given, is
    // set to the bytes taken from the file, a failed read's included (at most maxBytes + 1).
    bool readFile (const juce::File& file, juce::MemoryBlock& out, juce::String& error,
                   size_t maxBytes = defaultMaxBytes, size_t* numRead = nullptr);

    // Checks a text for declarations, nesting depth, attributes, character references in
    // attribute values, different names and the number of nodes and attributes without
    // parsing it; returns an empty text when it may be parsed, else the reason.
    juce::String checkStructure (const juce::String& text, int maxNodes = anyNumberOfNodes,
                                 int maxAttributesInAll = anyNumberOfAttributes);

    // A well-formed text without the elements and attributes that `names` leaves out, the
    // others spelt as it keeps them.
    std::string keepKnownNames (std::string_view text, const KnownNames& names);

    // Writes "<what>: <error>" as one line to standard error and flushes it.
    void report (const char* what, const Result& result);

    // Moves a file the reader refused beside itself, as "<name>.unreadable-<date>-<time>"
    // (another free name if that is taken), so that nothing is lost and the next start does
    // not meet it again. Returns where it went, or no file when it could not be moved.
    juce::File setAside (const juce::File& file);
}
