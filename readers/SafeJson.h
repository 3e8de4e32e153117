#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The one door through which JSON text from outside the process (the online services'
// replies) becomes a value.
//
// Why not juce::JSON::parse: it recurses once per nested array or object, so a few tens of
// kilobytes of "[" overflow the stack of the thread that reads them, and it reads more than
// JSON (single-quoted strings, trailing commas, text after the value), so no count of
// brackets made beforehand can know where its strings end. Here the text is read by a
// parser that keeps its nesting on the heap, and the tree is built with a stack of its own
// that refuses a level deeper than maxDepth as it is opened: neither the parse nor the
// tree (whose destruction recurses) can be deeper than that, whatever the text says.
//
// Only JSON (RFC 8259) in UTF-8 is accepted: no single quotes, comments, trailing commas,
// NaN or Infinity, control characters or invalid UTF-8 in strings, and nothing but white
// space after the value. What a valid text gives is what the framework's parser gives:
//   - objects as DynamicObject (a key given twice keeps its first place and its last value),
//     arrays as Array<var>, true and false as bool, null as void;
//   - a whole number as int when its magnitude is below 2^31, else as int64; a number
//     with a fraction or an exponent as the double the framework reads from its text
//     (juce::CharacterFunctions::readDoubleValue), as is a whole number beyond int64;
//   - strings as juce::String, escapes decoded, a surrogate pair as the one character it
//     stands for.
// Also refused: as the framework refused them, a key that is empty and a string holding
// "\u0000"; a lone surrogate escape, which stands for no character; a number whose
// exponent takes it past the largest double; and a text longer than maxBytes.
namespace SafeJson
{
    // Deepest nesting of arrays and objects accepted. The services' replies nest three deep.
    constexpr int maxDepth = 64;

    // Largest text accepted: the largest reply a service may send (the patch list's). Texts
    // this size are far below those on which the parser's counts of digits could overflow.
    constexpr size_t maxBytes = 16u * 1024u * 1024u;

    struct Result
    {
        juce::var value;        // void on any failure
        juce::String error;     // why the text was refused; empty on success
        bool tooDeep = false;   // refused for nesting deeper than the bound

        explicit operator bool() const noexcept { return error.isEmpty(); }
    };

    // Parses one JSON value (of any kind) from `text`.
    Result parse (const juce::String& text, int maxDepth = SafeJson::maxDepth);
}
