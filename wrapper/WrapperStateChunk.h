#pragma once

#include "readers/SafeXml.h"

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
    // The largest instrument state the wrapper takes. Its own chunk carries the state as
    // Base64 (four characters for three bytes) in a text the safe reader must take again, so
    // a larger one, accepted, would be written back as a chunk no reader takes. The
    // instrument's own states are a small fraction of this.
    static constexpr size_t maxInstrumentStateBytes = (SafeXml::defaultMaxBytes - 4096) / 4 * 3;

    // The most nodes (elements, comments and the like) and attributes the text of a state
    // container may hold, the wrapper's own or one it hands on: the wrapper writes four nodes
    // and two attributes, the framework's hosting side a handful, and the instrument's own
    // state, which a host may hand over bare, one program and its settings (its reader takes
    // 1,280 of each).
    static constexpr int maxNodes = 2048;
    static constexpr int maxAttributes = 2048;

    int editorWidth = -1;
    int editorHeight = -1;
    // Absent: the chunk carries no instrument state (or text that did not decode).
    std::optional<juce::MemoryBlock> instrumentState;
    bool hasSettings = false;
    // Why the chunk is damaged, for the one line that says so; empty when it is not. It is
    // damaged when the instrument state is there but is not valid Base64, not safely readable
    // or larger than maxInstrumentStateBytes, or the container itself is not safely readable;
    // its reader applies none of it.
    juce::String problem;
    bool damaged() const { return problem.isNotEmpty(); }

    juce::MemoryBlock write() const;

    // The chunk in these bytes, or nothing when they are not a wrapper chunk (and so
    // are the instrument's own state). Bytes in the framework's XML state container whose
    // text the safe XML reader refuses (hostile, too large, too deep or not XML), or whose
    // blocks the framework's hosting side decodes ("IComponent", "IEditController") fail
    // the block check, give a damaged chunk, and so does a chunk whose instrument state is
    // such a container: handed on, the framework's hosting side would parse them with its
    // plain parser, or size its memory from a block's byte count before reading a character.
    static std::optional<WrapperStateChunk> read(const void* data, int sizeInBytes);
};

// What a state a host gives the wrapper comes to: the one decision about what reaches the
// framework's hosting of the instrument.
struct HostState
{
    // The wrapper's own chunk, whose settings apply; absent for the instrument's own state.
    std::optional<WrapperStateChunk> chunk;
    // The bytes handed on to the instrument, if any.
    std::optional<juce::MemoryBlock> toHandOn;
    // Not empty: the state is damaged (so is an instrument state given bare that is larger
    // than maxInstrumentStateBytes). None of it applies and nothing is handed on.
    juce::String problem;
};
HostState readHostState(const void* data, int sizeInBytes);

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding to a multiple of four, no line breaks).
juce::String toBase64(const void* data, size_t size);
// Strict decoding: nothing for text whose length is not a multiple of four, with any
// character outside the alphabet (white space included), or with padding anywhere but
// in the last one or two places.
std::optional<juce::MemoryBlock> fromBase64(const juce::String& text);
} // namespace zor::wrapper
