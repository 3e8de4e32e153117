#include "readers/SafeJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace SafeJson
{
namespace
{
// The parser's events become the tree. Arrays and objects being filled wait on `open`, so
// nothing here recurses; a container joins its parent when it closes.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder>
{
public:
    explicit TreeBuilder (int maxDepthToAccept) : maxDepth (maxDepthToAccept)
    {
        open.reserve ((size_t) juce::jmax (0, maxDepth));
    }

    bool Null()                  { return add ({}); }
    bool Bool (bool b)           { return add (b); }
    bool Int (int i)             { return add (wholeNumber (i)); }
    bool Uint (unsigned u)       { return add (wholeNumber (u)); }
    bool Int64 (int64_t i)       { return add (wholeNumber (i)); }
    bool Double (double d)       { return add (d); }

    bool Uint64 (uint64_t u)
    {
        if (u <= (uint64_t) std::numeric_limits<juce::int64>::max())
            return add (wholeNumber ((juce::int64) u));
        return add ((double) u);
    }

    bool String (const char* text, rapidjson::SizeType length, bool)
    {
        juce::String s;
        return takeText (text, length, s) && add (s);
    }

    bool Key (const char* text, rapidjson::SizeType length, bool)
    {
        juce::String s;
        if (! takeText (text, length, s))
            return false;
        if (s.isEmpty())
            return refuse ("A key is empty.");
        open.back().key = juce::Identifier (s);
        return true;
    }

    bool StartObject()                      { return openContainer (juce::var (new juce::DynamicObject())); }
    bool StartArray()                       { return openContainer (juce::var (juce::Array<juce::var>())); }
    bool EndObject (rapidjson::SizeType)    { return closeContainer(); }
    bool EndArray (rapidjson::SizeType)     { return closeContainer(); }

    juce::var root;
    juce::String problem;   // why this builder stopped the parse
    bool tooDeep = false;

private:
    struct Container
    {
        juce::var value;
        juce::Identifier key;   // an object's key waiting for its value
    };

    // The framework's parser gives int below 2^31 in magnitude and int64 from there on.
    static juce::var wholeNumber (juce::int64 i)
    {
        constexpr juce::int64 limit = juce::int64 (1) << 31;
        return i > -limit && i < limit ? juce::var ((int) i) : juce::var (i);
    }

    bool refuse (const char* why)
    {
        problem = why;
        return false;
    }

    bool takeText (const char* text, rapidjson::SizeType length, juce::String& out)
    {
        // The input is checked UTF-8, so a zero byte or a UTF-16 surrogate's three bytes
        // (0xED 0xA0..0xBF) can only come from an escape.
        for (rapidjson::SizeType i = 0; i < length; ++i)
        {
            const auto byte = (unsigned char) text[i];
            if (byte == 0)
                return refuse ("A string holds \\u0000.");
            if (byte == 0xed && i + 1 < length && (unsigned char) text[i + 1] >= 0xa0)
                return refuse ("A string holds a lone surrogate.");
        }
        out = juce::String::fromUTF8 (text, (int) length);
        return true;
    }

    bool add (juce::var value)
    {
        if (open.empty())
        {
            root = std::move (value);
            return true;
        }
        auto& parent = open.back();
        if (auto* array = parent.value.getArray())
            array->add (std::move (value));
        else
            parent.value.getDynamicObject()->setProperty (parent.key, std::move (value));
        return true;
    }

    bool openContainer (juce::var container)
    {
        if ((int) open.size() >= maxDepth)
        {
            tooDeep = true;
            problem = "Nests deeper than " + juce::String (maxDepth) + " levels.";
            return false;
        }
        open.push_back ({ std::move (container), {} });
        return true;
    }

    bool closeContainer()
    {
        auto closed = std::move (open.back().value);
        open.pop_back();
        return add (std::move (closed));
    }

    const int maxDepth;
    std::vector<Container> open;
};
} // namespace

Result parse (const juce::String& text, int maxDepthToAccept)
{
    // Iterative: the parser keeps its nesting on the heap; the builder bounds it.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
                             | rapidjson::kParseFullPrecisionFlag;
    TreeBuilder builder (maxDepthToAccept);
    rapidjson::StringStream stream (text.toRawUTF8());
    rapidjson::Reader reader;
    const auto parsed = reader.Parse<flags> (stream, builder);

    Result result;
    if (! parsed.IsError())
    {
        result.value = std::move (builder.root);
        return result;
    }
    const auto why = parsed.Code() == rapidjson::kParseErrorTermination
                         ? builder.problem
                         : juce::String (rapidjson::GetParseError_En (parsed.Code()));
    result.error = "Not JSON (at byte " + juce::String ((juce::int64) parsed.Offset()) + "): " + why;
    result.tooDeep = builder.tooDeep;
    return result;
}
} // namespace SafeJson
