#include "readers/SafeJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace SafeJson
{
namespace
{
// The parser's events become the tree. Arrays and objects being filled wait on `open`, so
// nothing here recurses; a container joins its parent when it closes. Every value is counted
// as it comes (a container as it opens), and every key against its object's count and the
// text's distinct keys, so a bound is met before what passes it is built.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder>
{
public:
    TreeBuilder (int maxDepthToAccept, const StopCheck& stopCheck)
        : maxDepth (maxDepthToAccept), shouldStop (stopCheck)
    {
        open.reserve ((size_t) juce::jmax (0, maxDepth));
    }

    bool Null()         { return count() && add ({}); }
    bool Bool (bool b)  { return count() && add (b); }

    // Every number comes as its text (checked against JSON's grammar), read here as the
    // framework's parser read it.
    bool RawNumber (const char* text, rapidjson::SizeType length, bool)
    {
        if (! count())
            return false;
        const bool negative = text[0] == '-';
        const char* const digits = text + (negative ? 1 : 0);
        const char* const end = text + length;
        if (std::none_of (digits, end, [] (char c) { return c == '.' || c == 'e' || c == 'E'; }))
        {
            // A whole number: int below 2^31 in magnitude, else int64 while it fits.
            constexpr uint64_t intLimit = uint64_t (1) << 31;
            constexpr uint64_t int64Limit = uint64_t (1) << 63;
            uint64_t magnitude = 0;
            const char* p = digits;
            for (; p < end && magnitude <= int64Limit / 10; ++p)
                magnitude = magnitude * 10 + (uint64_t) (*p - '0');
            if (p == end && magnitude <= (negative ? int64Limit : int64Limit - 1))
            {
                if (magnitude < intLimit)
                    return add (negative ? -(int) magnitude : (int) magnitude);
                return add (negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude);
            }
        }
        // The framework's reader adds the exponent's digits up in an int, so a negative
        // exponent of ten digits or more (which makes any number 0) does not go to it. The
        // parser refuses positive exponents long before that.
        if (const auto* e = std::find_if (digits, end, [] (char c) { return c == 'e' || c == 'E'; });
            e != end && e[1] == '-')
        {
            const auto* first = std::find_if (e + 2, end, [] (char c) { return c != '0'; });
            if (end - first >= 10)
                return add (negative ? -0.0 : 0.0);
        }
        // The text is the parser's copy, which ends with a zero byte.
        auto p = juce::CharPointer_UTF8 (digits);
        const double d = juce::CharacterFunctions::readDoubleValue (p);
        return add (negative ? -d : d);
    }

    bool String (const char* text, rapidjson::SizeType length, bool)
    {
        juce::String s;
        return count() && takeText (text, length, s) && add (s);
    }

    // A name is pooled (made an Identifier) once per text, however often it comes.
    bool Key (const char* text, rapidjson::SizeType length, bool)
    {
        auto& object = open.back();
        if (++object.keys > maxKeysPerObject)
            return passBound ("has an object of more than " + juce::String (maxKeysPerObject) + " keys");
        if (length == 0)
            return refuse ("A key is empty.");

        std::string name (text, length);
        auto known = names.find (name);
        if (known == names.end())
        {
            if ((int) names.size() >= maxDistinctKeys)
                return passBound ("has more than " + juce::String (maxDistinctKeys) + " distinct keys");
            juce::String s;
            if (! takeText (text, length, s))
                return false;
            known = names.emplace (std::move (name), juce::Identifier (s)).first;
        }
        object.key = known->second;
        return true;
    }

    bool StartObject()                      { return countContainer() && openContainer (juce::var (new juce::DynamicObject())); }
    bool StartArray()                       { return countContainer() && openContainer (juce::var (juce::Array<juce::var>())); }
    bool EndObject (rapidjson::SizeType)    { return closeContainer(); }
    bool EndArray (rapidjson::SizeType)     { return closeContainer(); }

    juce::var root;
    juce::String problem;   // why this builder stopped the parse
    juce::String beyond;    // the bound the text passed
    bool tooDeep = false;
    bool stopped = false;

private:
    struct Container
    {
        juce::var value;
        juce::Identifier key;   // an object's key waiting for its value
        int keys = 0;           // an object's members so far
    };

    // How often the caller is asked whether to stop: rarely enough to cost nothing, often
    // enough that a stop is seen within a millisecond or so.
    static constexpr int valuesPerStopCheck = 4096;

    bool refuse (const juce::String& why)
    {
        problem = why;
        return false;
    }

    bool passBound (const juce::String& what)
    {
        beyond = what;
        return refuse (what.substring (0, 1).toUpperCase() + what.substring (1) + ".");
    }

    bool count()
    {
        if (++values > maxValues)
            return passBound ("holds more than " + juce::String (maxValues) + " values");
        if (values % valuesPerStopCheck == 0 && shouldStop && shouldStop())
        {
            stopped = true;
            return refuse ("The read was stopped.");
        }
        return true;
    }

    bool countContainer()
    {
        if (++containers > maxContainers)
            return passBound ("holds more than " + juce::String (maxContainers) + " arrays and objects");
        return count();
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
            return passBound ("nests deeper than " + juce::String (maxDepth) + " levels");
        }
        open.push_back ({ std::move (container), {}, 0 });
        return true;
    }

    bool closeContainer()
    {
        auto closed = std::move (open.back().value);
        open.pop_back();
        return add (std::move (closed));
    }

    const int maxDepth;
    const StopCheck& shouldStop;
    std::vector<Container> open;
    std::unordered_map<std::string, juce::Identifier> names;
    int values = 0, containers = 0;
};
} // namespace

Result parse (const juce::String& text, int maxDepthToAccept, const StopCheck& shouldStop)
{
    // Iterative: the parser keeps its nesting on the heap; the builder bounds it. Numbers
    // come as text: the builder reads them as the framework did, and the library's own
    // conversion of long fractions and exponents (wrong in places in 1.1.0) is never used.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
                             | rapidjson::kParseNumbersAsStringsFlag;
    Result result;
    if (text.getNumBytesAsUTF8() > maxBytes)
    {
        result.beyond = "is larger than " + juce::String ((juce::int64) maxBytes) + " bytes";
        result.error = "The text " + result.beyond + ".";
        return result;
    }

    TreeBuilder builder (maxDepthToAccept, shouldStop);
    rapidjson::StringStream stream (text.toRawUTF8());
    rapidjson::Reader reader;
    const auto parsed = reader.Parse<flags> (stream, builder);

    if (! parsed.IsError())
    {
        result.value = std::move (builder.root);
        return result;
    }
    const auto why = parsed.Code() == rapidjson::kParseErrorTermination
                         ? builder.problem
                         : juce::String (rapidjson::GetParseError_En (parsed.Code()));
    result.error = "Not JSON (at byte " + juce::String ((juce::int64) parsed.Offset()) + "): " + why;
    result.beyond = builder.beyond;
    result.tooDeep = builder.tooDeep;
    result.stopped = builder.stopped;
    return result;
}
} // namespace SafeJson
