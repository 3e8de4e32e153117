/*
 * Walks the text once with an explicit stack that holds one frame per open object or array. Colons
 * and commas decide whether a string is a key or a value, and each object gathers its own CID and
 * Name in its frame. When an object closes, its CID is compared with the wanted one, and the first
 * match that has a name ends the scan. The bundle variant loads the file and passes its bytes to
 * the same scan.
 */
#include "platform/ModuleInfoScan.h"

#include <cctype>
#include <string>
#include <vector>

namespace zor::platform
{

namespace
{
    // One open object or array: its keys' string values that the scan needs.
    struct Frame
    {
        bool isObject = false;
        bool expectingKey = false; // objects: a string now is a key
        std::string key, cid, name;
    };

    // Reads a quoted string starting after its opening quote; returns the position after
    // the closing quote, or size when it never closes. Escapes keep the escaped byte.
    size_t readString(const char* text, size_t pos, size_t size, std::string& out)
    {
        out.clear();
        while (pos < size)
        {
            const char c = text[pos++];
            if (c == '"')
                return pos;
            if (c == '\\' && pos < size)
            {
                out.push_back(text[pos++]);
                continue;
            }
            // Plain characters past 1024 are dropped, but reading goes on so that the returned
            // position still lies after the closing quote.
            if (out.size() < 1024)
                out.push_back(c);
        }
        return size;
    }

    // The class id compared byte by byte: a text that is not plain hex never matches.
    bool sameHex(const std::string& text, const juce::String& hex)
    {
        if ((int) text.size() != hex.length())
            return false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const auto c = (unsigned char) text[i];
            if (c >= 0x80 || std::tolower(c) != std::tolower((int) hex[(int) i]))
                return false;
        }
        return true;
    }

    // Each path returns a position past the slash, so the main loop always advances; a block
    // comment left open returns size and ends the scan.
    size_t skipComment(const char* text, size_t pos, size_t size)
    {
        if (pos + 1 >= size)
            return size;
        if (text[pos + 1] == '/')
        {
            while (pos < size && text[pos] != '\n')
                ++pos;
            return pos;
        }
        if (text[pos + 1] == '*')
        {
            for (pos += 2; pos + 1 < size; ++pos)
                if (text[pos] == '*' && text[pos + 1] == '/')
                    return pos + 2;
            return size;
        }
        return pos + 1;
    }
} // namespace

juce::String ModuleInfoScan::findClassName(const char* text, size_t size, const juce::String& classId)
{
    if (text == nullptr || size > maxFileBytes || classId.length() != 32)
        return {};

    std::vector<Frame> stack;
    stack.reserve(maxDepth);
    std::string token;
    bool afterColon = false;

    for (size_t pos = 0; pos < size;)
    {
        const char c = text[pos];
        switch (c)
        {
            case '{':
            case '[':
                if ((int) stack.size() >= maxDepth)
                    return {};
                stack.push_back({ c == '{', c == '{', {}, {}, {} });
                afterColon = false;
                ++pos;
                break;
            case '}':
            case ']':
            {
                // A closing bracket that does not match the open one, as in "[}", ends the scan
                // without a result.
                if (stack.empty() || stack.back().isObject != (c == '}'))
                    return {};
                const auto frame = stack.back();
                stack.pop_back();
                // Comparing at the close lets Name come before or after CID. A nested object has
                // its own frame, so its Name cannot replace the one outside.
                if (frame.isObject && sameHex(frame.cid, classId) && ! frame.name.empty())
                    return juce::String::fromUTF8(frame.name.data(), (int) frame.name.size());
                afterColon = false;
                ++pos;
                break;
            }
            case ',':
                // Only objects expect a key after a comma; in an array the next string is an
                // element.
                if (! stack.empty())
                    stack.back().expectingKey = stack.back().isObject;
                afterColon = false;
                ++pos;
                break;
            case ':': afterColon = true; ++pos; break;
            case '/': pos = skipComment(text, pos, size); break;
            case '"':
            {
                pos = readString(text, pos + 1, size, token);
                if (stack.empty() || ! stack.back().isObject)
                    break;
                auto& frame = stack.back();
                const auto& value = token;
                // With {"CID":"X","Name":"Y"}, the first string becomes the key, the colon makes
                // "X" its value, and the comma makes "Name" the next key.
                if (frame.expectingKey && ! afterColon)
                {
                    frame.key = value;
                    frame.expectingKey = false;
                }
                else if (afterColon)
                {
                    if (frame.key == "CID")
                        frame.cid = value;
                    else if (frame.key == "Name")
                        frame.name = value;
                }
                afterColon = false;
                break;
            }
            default: ++pos; break;
        }
    }
    return {};
}

juce::String ModuleInfoScan::findClassNameInBundle(const juce::File& bundle, const juce::String& classId)
{
    const auto file = bundle.getChildFile("Contents").getChildFile("Resources").getChildFile("moduleinfo.json");
    // The size is checked before loading, so a file already over the limit is not read into
    // memory; exactly 1048576 bytes still passes.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxFileBytes)
        return {};
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData(bytes))
        return {};
    return findClassName(static_cast<const char*>(bytes.getData()), bytes.getSize(), classId);
}

} // namespace zor::platform
