#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zor::wrapper
{
// The wrapper's state block: the framework's XML state container ("VC2!", a 32-bit
// little-endian text length, the XML on one line, a zero byte) with the root
// "WrapperState", a "WrapperSettings" element carrying the settled editor size and, when
// the instrument gave any, its own state as Base64 text in "InternalPluginData".
struct WrapperStateChunk
{
    int editorWidth = -1;
    int editorHeight = -1;
    // Absent: the chunk carries no instrument state (or text that did not decode).
    std::optional<juce::MemoryBlock> instrumentState;
    bool hasSettings = false;
    // The instrument state is there but is not valid Base64 or not safely readable, or the
    // container itself is not safely readable: the chunk is damaged and its reader applies
    // none of it.
    bool damaged = false;

    juce::MemoryBlock write() const;

    // The chunk in these bytes, or nothing when they are not a wrapper chunk (and so
    // are the instrument's own state). Bytes in the framework's XML state container whose
    // text the safe XML reader refuses (hostile, too large, too deep or not XML), or a
    // chunk whose instrument state is such a container, give a damaged chunk: handed on,
    // the framework's hosting side would parse them with its plain parser.
    static std::optional<WrapperStateChunk> read(const void* data, int sizeInBytes);
};

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding to a multiple of four, no line breaks).
juce::String toBase64(const void* data, size_t size);
// Strict decoding: nothing for text whose length is not a multiple of four, with any
// character outside the alphabet (white space included), or with padding anywhere but
// in the last one or two places.
std::optional<juce::MemoryBlock> fromBase64(const juce::String& text);
} // namespace zor::wrapper
