#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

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
// exponent takes it past the largest double; and a text past one of the bounds below.
//
// The bounds keep what a text can cost in line with its size: without them one object of
// many keys is read in quadratic time (each key is looked up among the object's earlier ones
// as it is added), many distinct keys fill the framework's global pool of names (a sorted
// array, so that is quadratic too, and the pool keeps them), and a text of small values
// takes many times its size to hold. Within them, any text up to maxBytes is read in well
// under a second and held in a few tens of megabytes.
namespace SafeJson
{
    // Deepest nesting of arrays and objects accepted. The services' replies nest three deep.
    constexpr int maxDepth = 64;

    // Largest text accepted: the largest reply a service may send (the patch list's). Texts
    // this size are far below those on which the parser's counts of digits could overflow.
    constexpr size_t maxBytes = 16u * 1024u * 1024u;

    // Most values (strings, numbers, true, false, null, arrays and objects, the outermost
    // one included) in one text, and most arrays and objects among them. The patch list is
    // the largest reply: an array of records of nine values each. The fewest bytes a real
    // record takes (its eight keys, two digests, an identifier, a file name and a date) are
    // about 260, so a list of maxBytes holds at most some 64,000 records and 580,000 values:
    // its size bound is always met first. A container holding anything takes some hundreds
    // of bytes to hold, a string or an empty container some tens, so within these bounds no
    // text takes much more to hold than a real list of maxBytes, about 40 MB.
    constexpr int maxValues = 600000;
    constexpr int maxContainers = 1 << 17;

    // Most members of one object (a key given twice counts twice). The services' largest
    // objects, the patch records, have eight.
    constexpr int maxKeysPerObject = 256;

    // Most distinct keys in one text. The services use about twenty names in all.
    constexpr int maxDistinctKeys = 1024;

    struct Result
    {
        juce::var value;        // void on any failure
        juce::String error;     // why the text was refused; empty on success
        // The bound the text passed, said of it ("nests deeper than 64 levels", "holds more
        // than 1048576 values", ...); empty when it passed none.
        juce::String beyond;
        bool tooDeep = false;   // refused for nesting deeper than the bound
        bool stopped = false;   // the caller asked the read to stop

        explicit operator bool() const noexcept { return error.isEmpty(); }
        bool isBeyondBound() const noexcept { return beyond.isNotEmpty(); }
    };

    // Asked now and then while a text is read (every few thousand values); returning true
    // ends the read, which then fails as `stopped`. Any thread.
    using StopCheck = std::function<bool()>;

    // Parses one JSON value (of any kind) from `text`.
    Result parse (const juce::String& text, int maxDepth = SafeJson::maxDepth, const StopCheck& shouldStop = {});
}
