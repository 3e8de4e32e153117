#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The framework keeps binary data inside XML and settings values as a block of text:
// the byte count in decimal, a dot, then the bytes at six bits a character from its own
// alphabet (".A-Za-z0-9+"). Its decoder trusts the count and sizes its memory from it before
// it reads one character: "-1.AAAA" asks for 2^64 - 1 bytes and throws std::bad_alloc,
// "2000000000.A" takes two gigabytes for one character. So a block from outside (a hosted
// plug-in's state in a project, the saved state in the settings file) passes this check
// before the framework may decode it.
namespace Base64Block
{
    // Why the framework must not decode `text` as a block, or an empty text when it may:
    //   - the count is a plain decimal number (leading white space aside, no sign) no
    //     larger than `maxBytes`,
    //   - the characters after the dot are the framework's alphabet (white space between
    //     them is skipped, as the framework skips it),
    //   - and there are exactly as many as `count` bytes take, (8 * count + 5) / 6.
    juce::String problemWith (juce::StringRef text, size_t maxBytes);

    // The same check for every element named `tagName` (at any depth) below and including
    // `root`, on the element's whole text as the framework reads it; the first problem
    // found, naming the element, or an empty text.
    juce::String problemInElements (const juce::XmlElement& root, const juce::String& tagName, size_t maxBytes);
}
