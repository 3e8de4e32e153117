/*
 * Turns a program tree and the plug-in's settings into one binary chunk and back. The chunk is
 * four magic bytes, a 32-bit little-endian length, the XML as UTF-8 and a closing zero byte.
 * write() appends the settings to a copy of the tree through createTree(); read() checks the
 * header, parses with limits and brings each setting into its range. A setting that is missing or
 * empty stays unset in Contents, which lets the caller tell it from a stored value.
 */
#include "processor/ProcessorStateChunk.h"

#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace ProcessorStateChunk
{
// The order ties each tag to its index in fxBypass, for writing and reading alike; a changed order
// would load existing states into the wrong slots.
const char* const fxBypassTags[numEffects] = {
    "FxBypassPhaser", "FxBypassChorus", "FxBypassDelay1", "FxBypassDelay2", "FxBypassReverb"
};

namespace
{
    constexpr char magic[4] = { 'V', 'C', '2', '!' };

    void add (juce::XmlElement& root, const char* tag, const juce::String& text)
    {
        root.createNewChildElement (tag)->addTextElement (text);
    }

    juce::String flag (bool on) { return on ? "1" : "0"; }

    // The text of an element's first child; empty when it has none.
    juce::String valueText (const juce::XmlElement& root, const char* tag)
    {
        if (auto* e = ProgramXml::findChild (root, tag))
            if (auto* first = e->getFirstChildElement(); first != nullptr && first->isTextElement())
                return first->getText();

        return {};
    }

    // Only a missing or empty text gives nullopt. A text without leading digits, such as "abc",
    // counts as 0, which readFlag() then takes as false.
    std::optional<int> readInteger (const juce::XmlElement& root, const char* tag)
    {
        const auto text = valueText (root, tag);

        if (text.isEmpty())
            return std::nullopt;

        return leadingInteger (text);
    }

    std::optional<bool> readFlag (const juce::XmlElement& root, const char* tag)
    {
        if (auto value = readInteger (root, tag))
            return *value != 0;

        return std::nullopt;
    }

    std::optional<int> readController (const juce::XmlElement& root, const char* tag)
    {
        if (auto value = readInteger (root, tag))
            return juce::jlimit (0, maxControllerNumber, *value);

        return std::nullopt;
    }

    std::optional<int> readEditorSize (const juce::XmlElement& root, const char* tag)
    {
        auto value = readInteger (root, tag);

        // A size out of range becomes -1 instead of the nearest limit, while a missing one stays
        // nullopt.
        if (value && (*value < minEditorSize || *value > maxEditorSize))
            value = -1;

        return value;
    }
}

const SafeXml::KnownNames& knownNames()
{
    // Built once, at the first call. The setting names come from a tree made by createTree(), so a
    // tag added there is known to the parser without a second list to maintain.
    static const auto names = [] {
        auto n = ProgramXml::createKnownNames();

        // The settings' tags, as a state is written.
        const auto settings = createTree (juce::XmlElement ("ZORState"), Settings {});

        for (auto* setting : settings->getChildIterator())
            n.addElement (setting->getTagName().toStdString());

        return n;
    }();
    return names;
}

juce::String formatTuning (double hz)
{
    char buffer[32];
    // Six significant digits, independent of the locale: 440.0 gives "440" and 441.23456 gives
    // "441.235". to_chars() writes no terminator, hence the explicit length below.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), hz, std::chars_format::general, 6);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

int leadingInteger (const juce::String& text)
{
    const char* p = text.toRawUTF8();

    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    long long value = 0;

    // Held at INT_MAX + 1 after each digit, so the next multiplication by ten cannot overflow. The
    // extra one lets "-2147483648" through exactly; "99999999999" stops at 2147483648 and is
    // limited to INT_MAX at the end.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (value * 10 + (*p - '0'), (long long) INT_MAX + 1);

    if (negative)
        value = -value;

    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, value);
}

std::unique_ptr<juce::XmlElement> createTree (const juce::XmlElement& programTree, const Settings& s)
{
    // A copy, so the caller's tree stays as it is. The settings are appended without a search for
    // earlier ones, so programTree should not carry any yet.
    auto root = std::make_unique<juce::XmlElement> (programTree);

    add (*root, "ProgramIndex", juce::String (s.programIndex));
    add (*root, "Tuning", formatTuning (s.tuning));
    add (*root, "MidiProgramChangeFilter", flag (s.midiProgramChangeFilter));
    add (*root, "MobileEditor", flag (s.mobileEditor));
    add (*root, "MobileEditorSize", juce::String (s.mobileEditorSize));
    add (*root, "DesktopEditorSize", juce::String (s.desktopEditorSize));
    add (*root, "EditorWidth", juce::String (s.editorWidth));
    add (*root, "EditorHeight", juce::String (s.editorHeight));
    add (*root, "KnobMode", juce::String (s.knobMode));
    add (*root, "BackgroundAudio", flag (s.backgroundAudio));
    add (*root, "BreathCC", juce::String (s.breathCC));
    add (*root, "VibratoCC", juce::String (s.vibratoCC));
    add (*root, "GlideCC", juce::String (s.glideCC));

    for (int e = 0; e < numEffects; ++e)
        add (*root, fxBypassTags[e], flag (s.fxBypass[(size_t) e]));

    return root;
}

juce::MemoryBlock write (const juce::XmlElement& programTree, const Settings& settings)
{
    const auto text = ProgramXml::toStandardText (*createTree (programTree, settings));
    const auto numTextBytes = text.getNumBytesAsUTF8();

    juce::MemoryBlock chunk;

    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, which must happen before chunk is returned.
        juce::MemoryOutputStream out (chunk, false);
        out.write (magic, sizeof (magic));
        out.writeInt ((int) numTextBytes); // little-endian
        out.write (text.toRawUTF8(), numTextBytes);
        // Not included in the stored length, so a text of 100 bytes makes a chunk of 109.
        out.writeByte (0);
    }

    return chunk;
}

bool read (const void* data, size_t numBytes, Contents& contents)
{
    if (data == nullptr || numBytes <= 8)
        return false;

    const auto* bytes = static_cast<const char*> (data);

    if (std::memcmp (bytes, magic, sizeof (magic)) != 0)
        return false;

    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    // Tested while still signed: a negative length would become a huge size_t in the next step.
    if (length <= 0)
        return false;

    // A length beyond the data is cut to what is there: 108 bytes with a stored length of 500
    // leave 100 to parse.
    const auto numTextBytes = std::min ((size_t) length, numBytes - 8);
    auto parsed = SafeXml::parse (bytes + 8, numTextBytes, SafeXml::defaultMaxBytes, maxNodes, maxAttributes, &knownNames());

    if (parsed.root == nullptr)
    {
        // Only a text the parser refused is reported; other parse failures just return false.
        if (parsed.refused)
            SafeXml::report ("Plug-in state", parsed);

        return false;
    }

    const auto& root = *parsed.root;
    // Filled apart and assigned at the end, so a failed read leaves contents untouched and a
    // successful one leaves no old values in it.
    Contents c;

    c.programIndex = readInteger (root, "ProgramIndex");

    if (const auto tuningText = valueText (root, "Tuning"); tuningText.isNotEmpty())
    {
        float hz = 0.0f;

        // An unreadable number ends at the lower limit, 435, whereas a missing "Tuning" stays
        // unset.
        if (! ProgramXml::parseDecimal (tuningText.toRawUTF8(), hz))
            hz = 0.0f;

        c.tuning = juce::jlimit (435.0, 445.0, (double) hz);
    }

    c.midiProgramChangeFilter = readFlag (root, "MidiProgramChangeFilter");
    c.mobileEditor = readFlag (root, "MobileEditor");

    // Anything below 2 becomes 1 and anything above becomes 2, so 0 gives 1 and 7 gives 2.
    if (auto size = readInteger (root, "MobileEditorSize"))
        c.mobileEditorSize = *size < 2 ? 1 : 2;

    if (auto size = readInteger (root, "DesktopEditorSize"))
        c.desktopEditorSize = juce::jlimit (1, 5, *size);

    c.editorWidth = readEditorSize (root, "EditorWidth");
    c.editorHeight = readEditorSize (root, "EditorHeight");

    // An unknown mode falls back to 0 and is not moved to the nearest valid one: 5 gives 0, not 1.
    if (auto mode = readInteger (root, "KnobMode"))
        c.knobMode = (*mode == 0 || *mode == 1) ? *mode : 0;

    c.backgroundAudio = readFlag (root, "BackgroundAudio");
    c.breathCC = readController (root, "BreathCC");
    c.vibratoCC = readController (root, "VibratoCC");
    c.glideCC = readController (root, "GlideCC");

    for (int e = 0; e < numEffects; ++e)
        c.fxBypass[(size_t) e] = readFlag (root, fxBypassTags[e]);

    // Handed over last, because root refers to the tree that parsed holds.
    c.root = std::move (parsed.root);
    contents = std::move (c);
    return true;
}
}
