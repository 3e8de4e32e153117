#pragma once

#include "engine/fx/Q7fxCore.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// The plug-in state: the current program tree plus the instrument's settings outside
// programs, in the framework's state container:
//
//   offset 0   "VC2!"
//   offset 4   unsigned 32-bit little-endian n: the number of text bytes
//   offset 8   n bytes of XML text (standard layout, CR LF)
//   offset 8+n one zero byte
//
// The XML root is the program tree ("ZORState") with 18 elements appended after
// "CurrentProgram": ProgramIndex, Tuning, MidiProgramChangeFilter, MobileEditor,
// MobileEditorSize, DesktopEditorSize, EditorWidth, EditorHeight, KnobMode,
// BackgroundAudio, BreathCC, VibratoCC, GlideCC, FxBypassPhaser ... FxBypassReverb.
//
// A chunk comes from a host or a file and is untrusted: the reader accepts any
// well-formed layout through the safe XML reader, limits every value to its range and
// never touches a processor. Applying what it read is the processor's business.
namespace ProcessorStateChunk
{
    constexpr int numEffects = zor::fx::numChainEffects;

    // The largest state read: the container's eight bytes, the largest text the safe reader
    // takes and the closing zero. A longer text is refused and bytes past the stated length
    // are never read, so a state kept elsewhere (the standalone program's settings) is held
    // to this before it is decoded.
    constexpr size_t maxBytes = 8 + SafeXml::defaultMaxBytes + 1;

    // The most nodes and attributes a state's text holds: one program and its 18 settings.
    constexpr int maxNodes = ProgramXml::maxProgramNodes + 256;
    constexpr int maxAttributes = ProgramXml::maxProgramAttributes + 256;

    // Editor sizes outside this range are taken as "none saved" (-1).
    constexpr int minEditorSize = 100;
    constexpr int maxEditorSize = 16384;

    // Breath, vibrato and glide come from controllers 0..95, or from channel pressure,
    // which the engine takes as controller 96; numbers read are limited to that.
    constexpr int maxControllerNumber = 96;

    // The settings as the processor holds them.
    struct Settings
    {
        int programIndex = 0;
        double tuning = 440.0;
        bool midiProgramChangeFilter = false;
        bool mobileEditor = false;
        int mobileEditorSize = 1;
        int desktopEditorSize = 5;
        int editorWidth = -1;
        int editorHeight = -1;
        int knobMode = 1;
        bool backgroundAudio = false;
        int breathCC = 2;
        int vibratoCC = 1;
        int glideCC = 5;
        std::array<bool, numEffects> fxBypass {};
    };

    // What a chunk holds: each value only when its element was present with a text,
    // already limited to its range.
    struct Contents
    {
        std::unique_ptr<juce::XmlElement> root; // the whole tree (program and settings)

        std::optional<int> programIndex;
        std::optional<double> tuning;           // 435..445
        std::optional<bool> midiProgramChangeFilter;
        std::optional<bool> mobileEditor;
        std::optional<int> mobileEditorSize;    // 1 or 2
        std::optional<int> desktopEditorSize;   // 1..5
        std::optional<int> editorWidth;         // -1 or minEditorSize..maxEditorSize
        std::optional<int> editorHeight;
        std::optional<int> knobMode;            // 0 or 1
        std::optional<bool> backgroundAudio;
        std::optional<int> breathCC;            // 0..maxControllerNumber
        std::optional<int> vibratoCC;
        std::optional<int> glideCC;
        std::array<std::optional<bool>, numEffects> fxBypass;
    };

    extern const char* const fxBypassTags[numEffects];

    // The tree of a state: a copy of the program tree with the 18 elements appended.
    std::unique_ptr<juce::XmlElement> createTree (const juce::XmlElement& programTree, const Settings& settings);

    // The chunk's bytes for a program tree and the settings.
    juce::MemoryBlock write (const juce::XmlElement& programTree, const Settings& settings);

    // The names of a state's text: a program's and the settings' (see ProgramXml::knownNames).
    const SafeXml::KnownNames& knownNames();

    // Reads a chunk, leaving out elements of other names. False (and `contents` untouched) for anything that is not a chunk:
    // 8 bytes or fewer, another magic, a length of 0 or below, text that is not XML or
    // is refused by the safe reader (with maxNodes and maxAttributes). A length beyond the
    // data is cut to the data.
    bool read (const void* data, size_t numBytes, Contents& contents);

    // Text helpers (locale-independent).
    juce::String formatTuning (double hz);    // "%g" with six significant digits
    int leadingInteger (const juce::String& text); // blanks, sign, digits; 0 when none; saturates
}
