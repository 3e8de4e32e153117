#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zor::test
{
// The framework's state container around a text, as the instrument's and the wrapper's
// readers take it: "VC2!", the text's length in bytes (32-bit little-endian), the text and a
// zero byte. `lengthField`, when given, is written in place of the true length, for states
// that lie about it.
inline juce::MemoryBlock stateContainer (const juce::String& text, std::optional<int> lengthField = std::nullopt)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (lengthField.value_or ((int) text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}
} // namespace zor::test
