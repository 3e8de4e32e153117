#include "readers/Base64Block.h"

#include <cstdint>
#include <vector>

namespace Base64Block
{
namespace
{
bool isInAlphabet (juce::juce_wchar c) noexcept
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// What the framework's decoder steps over without reading it.
bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

juce::String problemWith (juce::StringRef text, size_t maxBytes)
{
    auto p = text.text;
    while (isSpace (*p))
        ++p;

    // The count: digits only, read in 64 bits and stopped as soon as it passes the limit,
    // so no number of digits can overflow it.
    uint64_t count = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
    {
        count = count * 10 + (uint64_t) (*p - '0');
        if (count > (uint64_t) maxBytes)
            return "the block's byte count is larger than " + juce::String ((juce::uint64) maxBytes);
    }
    if (digits == 0 || *p != '.')
        return "the block does not begin with a byte count and a dot";
    ++p;

    uint64_t characters = 0;
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (isSpace (c))
            continue;
        if (! isInAlphabet (c))
            return "the block holds a character outside its alphabet";
        ++characters;
    }

    if (characters != (count * 8 + 5) / 6)
        return "the block's byte count (" + juce::String ((juce::uint64) count) + ") does not agree with its "
               + juce::String ((juce::uint64) characters) + " characters";
    return {};
}

juce::String problemInElements (const juce::XmlElement& root, const juce::String& tagName, size_t maxBytes)
{
    // Walked with a list of its own rather than by recursion: the tree came from outside.
    std::vector<const juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        if (element->hasTagName (tagName))
            if (auto problem = problemWith (element->getAllSubText(), maxBytes); problem.isNotEmpty())
                return "<" + tagName + ">: " + problem;
        for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.push_back (child);
    }
    return {};
}
} // namespace Base64Block
