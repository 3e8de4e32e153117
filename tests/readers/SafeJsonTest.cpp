#include "readers/SafeJson.h"

#include "support/SameJsonValue.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

juce::String repeated (const char* text, int times) { return juce::String::repeatedString (text, times); }

juce::String nestedArrays (int depth) { return repeated ("[", depth) + repeated ("]", depth); }

juce::String nestedObjects (int depth) { return repeated ("{\"a\":", depth) + "1" + repeated ("}", depth); }

// "[v,v,...,v]" with `count` elements. (Built as bytes: a juce::String grows by what each
// append needs, so many appends to one take quadratic time.)
juce::String arrayOf (const std::string& value, int count)
{
    std::string text ("[");
    text.reserve ((size_t) count * (value.size() + 1) + 2);
    for (int i = 0; i < count; ++i)
        text.append (i > 0 ? "," : "").append (value);
    return juce::String::fromUTF8 ((text + "]").c_str());
}

// Objects of up to `perObject` members, `count` members in all, keyed "k<first>", "k<first+1>"...
// (or all "k0" when not distinct).
juce::String objectsWithKeys (int count, int perObject, bool distinct = true)
{
    std::string text ("[");
    for (int i = 0; i < count; ++i)
        text.append (i == 0 ? "{" : i % perObject == 0 ? "},{" : ",")
            .append ("\"k" + std::to_string (distinct ? i : 0) + "\":0");
    return juce::String::fromUTF8 ((text + "}]").c_str());
}

// The framework's parser reads every text below the same way, and they nest too little to
// trouble it: what the reader gives must be what it gave.
TEST (SafeJson, GivesWhatTheFrameworksParserGaveForValidJson)
{
    const juce::String texts[] = {
        "{}",
        "[]",
        " \r\n\t[1] \n",
        // The services' replies.
        R"([{"programName": "Lead", "authorName": "ann", "tripKeyMD5": "0f1e", "comment": "",
            "uuid": "u1", "uploadDate": "2024-01-01", "patchMD5": "md5-u1", "s3Path": "patches/u1.zorprog"}])",
        R"({"productPageUrl": "https://zor3.example/p", "downloadPageUrl": null,
            "latest": {"mac": {"version": "1.50.100"}, "linux": {"version": "1.50.101"}}})",
        R"({"error": "duplicate", "details": {"existingProgramName": "x", "existingAuthorName": "y"}})",
        R"({"error": "not found", "reason": 404})",
        // Every kind of number: int below 2^31 in magnitude, int64 from there, double with a
        // fraction or an exponent.
        "[0, -0, 7, -7, 2147483647, -2147483647, 2147483648, -2147483648, 4294967295, 4294967296,"
        " -4294967296, 9223372036854775807, -9223372036854775807]",
        "[1.5, -1.5, 0.1, 1e2, 1E+2, 1e-7, -2.5E-3, 0.0, -0.0, 1.7976931348623157e308, 5e-324, 3.141592653589793,"
        " 0.30000000000000004441, 0.123456789012345678901234567890, 1e-400, -1e-0000000000000000000005]",
        "[true, false, null, [null], {}]",
        // Escapes and characters beyond ASCII, written and escaped.
        R"(["a\"b\\c\/d\b\f\n\r\t", "\u0041\u00e9\u4e2d\uFFFD", "", " "])",
        utf8 ("[\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x8e\xb9\"]"),
        R"({"k\u00e9y": 1, "\"q\"": 2})",
        // A key given twice keeps its first place and its last value.
        R"({"a": 1, "b": 2, "a": 3})",
        // As deep as allowed, and wide.
        nestedArrays (64),
        nestedObjects (64),
        "[" + repeated ("[1,{\"a\":[]}],", 2000) + "0]",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 60));
        const auto result = SafeJson::parse (text);
        ASSERT_TRUE (result) << result.error;
        EXPECT_FALSE (result.tooDeep);
        juce::var expected;
        ASSERT_TRUE (juce::JSON::parse (text, expected).wasOk());
        EXPECT_TRUE (zor::test::sameJsonValue (result.value, expected))
            << juce::JSON::toString (result.value, true) << " vs " << juce::JSON::toString (expected, true);
    }
}

// Where the framework's parser gave something that is not the text's meaning, the reader
// gives the meaning; also, unlike it, the reader takes a lone value.
TEST (SafeJson, GivesTheMeaningWhereTheFrameworksParserGaveNone)
{
    struct Case
    {
        juce::String text;
        juce::var expected;
    };
    const Case cases[] = {
        // A surrogate pair is one character (the framework wrote each half on its own,
        // which is not UTF-8).
        { R"(["\ud83c\udfb9"])", juce::Array<juce::var> { utf8 ("\xf0\x9f\x8e\xb9") } },
        // A whole number beyond int64 (the framework's overflowed).
        { "[18446744073709551615]", juce::Array<juce::var> { 18446744073709551615.0 } },
        { "[-9223372036854775809]", juce::Array<juce::var> { -9223372036854775809.0 } },
        // A negative exponent too long for the framework's int (it made any number 0).
        { "[1e-99999999999, -2.5E-00012345678901]", juce::Array<juce::var> { 0.0, -0.0 } },
        { "\"text\"", "text" },
        { "12", 12 },
        { "null", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto result = SafeJson::parse (c.text);
        ASSERT_TRUE (result) << result.error;
        EXPECT_TRUE (zor::test::sameJsonValue (result.value, c.expected)) << juce::JSON::toString (result.value, true);
    }
}

TEST (SafeJson, RefusesWhatJsonDoesNotAllow)
{
    struct Case
    {
        juce::String text;
        bool tooDeep;
    };
    const Case cases[] = {
        // Single quotes, and the reply they once smuggled past a count of brackets.
        { "['a']", false },
        { "{'a': 1}", false },
        { "['\"'," + repeated ("[", 100000), false },
        // Comments, trailing text, trailing commas.
        { "[1] // note", false },
        { "/* note */ [1]", false },
        { "[1] x", false },
        { "[1][2]", false },
        { "{\"a\": 1}}", false },
        { "[1,]", false },
        { "{\"a\": 1,}", false },
        // Numbers JSON does not write.
        { "[NaN]", false },
        { "[Infinity]", false },
        { "[-Infinity]", false },
        { "[01]", false },
        { "[+1]", false },
        { "[.5]", false },
        { "[1.]", false },
        { "[- 1]", false },
        { "[0x10]", false },
        { "[1e400]", false },
        // Strings: raw control characters, escapes JSON lacks, \u0000, lone surrogates,
        // bytes that are not UTF-8.
        { "[\"a\tb\"]", false },
        { "[\"a\nb\"]", false },
        { R"(["\x41"])", false },
        { R"(["\a"])", false },
        { R"(["\'"])", false },
        { R"(["\u12"])", false },
        { R"(["a\u0000b"])", false },
        { R"(["\ud800"])", false },
        { R"(["\udc00"])", false },
        { R"(["\ud800\u0041"])", false },
        { juce::String (juce::CharPointer_UTF8 ("[\"\xed\xa0\x80\"]")), false },
        // Keys: unquoted, single-quoted, empty; a missing value or colon.
        { "{a: 1}", false },
        { "{\"\": 1}", false },
        { "{\"a\"}", false },
        { "{\"a\" 1}", false },
        // Nothing, or not the whole of a value.
        { "", false },
        { " \n", false },
        { "[1", false },
        { "[\"abc", false },
        { "tru", false },
        { "nul", false },
        // Too deep, however the depth is made up; a syntax error before the bound is just that.
        { nestedArrays (65), true },
        { nestedObjects (65), true },
        { repeated ("[{\"a\":", 33), true },
        { repeated ("[", 100000), true },
        { "[\"\\\"" + repeated ("[", 100), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 60));
        const auto result = SafeJson::parse (c.text);
        EXPECT_FALSE (result);
        EXPECT_TRUE (result.error.startsWith ("Not JSON (at byte ")) << result.error;
        EXPECT_TRUE (result.value.isVoid());
        EXPECT_EQ (result.tooDeep, c.tooDeep) << result.error;
    }
    EXPECT_EQ (SafeJson::parse (nestedArrays (65)).error, "Not JSON (at byte 64): Nests deeper than 64 levels.");
    EXPECT_EQ (SafeJson::parse ("['a']").error, "Not JSON (at byte 1): Invalid value.");
}

TEST (SafeJson, TheBoundsHold)
{
    const auto largest = juce::String::repeatedString (" ", (int) SafeJson::maxBytes - 2) + "[]";
    EXPECT_TRUE (SafeJson::parse (largest));
    EXPECT_EQ (SafeJson::parse (largest + " ").error, "The text is larger than 16777216 bytes.");

    EXPECT_TRUE (SafeJson::parse ("1", 0));
    EXPECT_TRUE (SafeJson::parse ("[]", 1));
    EXPECT_TRUE (SafeJson::parse ("[1, [], {}]", 2));
    EXPECT_TRUE (SafeJson::parse ("[[]]", 1).tooDeep);
    EXPECT_TRUE (SafeJson::parse ("{\"a\": {}}", 1).tooDeep);
    EXPECT_TRUE (SafeJson::parse (nestedArrays (1000), 1000));
    EXPECT_TRUE (SafeJson::parse (nestedArrays (1001), 1000).tooDeep);
}

// Each bound on what a text holds is met before what passes it is built: the text at the
// bound is read, one value or key more is refused with the bound it passed.
TEST (SafeJson, RefusesATextThatHoldsMoreThanItsBounds)
{
    const juce::String keysPerObject = "has an object of more than 256 keys";
    const juce::String distinctKeys = "has more than 1024 distinct keys";
    const juce::String values = "holds more than 600000 values";
    const juce::String containers = "holds more than 131072 arrays and objects";
    struct Case
    {
        const char* name;
        juce::String text;
        juce::String beyond;    // empty: read
    };
    const Case cases[] = {
        { "one object of 256 keys", objectsWithKeys (256, 256), {} },
        { "one object of 257 keys", objectsWithKeys (257, 257), keysPerObject },
        { "one object of 200,000 keys", objectsWithKeys (200000, 200000), keysPerObject },
        { "257 members of one key", objectsWithKeys (257, 257, false), keysPerObject },
        { "1024 distinct keys over objects of 8", objectsWithKeys (1024, 8), {} },
        { "1025 distinct keys over objects of 8", objectsWithKeys (1025, 8), distinctKeys },
        { "one key in 200,000 objects", objectsWithKeys (200000, 1, false) , containers },
        { "the most values", arrayOf ("0", SafeJson::maxValues - 1), {} },
        { "one value more", arrayOf ("0", SafeJson::maxValues), values },
        { "the most arrays", arrayOf ("[]", SafeJson::maxContainers - 1), {} },
        { "one array more", arrayOf ("[]", SafeJson::maxContainers), containers },
        { "one object more", arrayOf ("{}", SafeJson::maxContainers), containers },
        { "16 MB of small arrays", arrayOf ("[]", (int) SafeJson::maxBytes / 3 - 1), containers },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = SafeJson::parse (c.text);
        EXPECT_EQ (result.beyond, c.beyond);
        if (c.beyond.isEmpty())
        {
            EXPECT_TRUE (result) << result.error;
            EXPECT_FALSE (result.value.isVoid());
            continue;
        }
        EXPECT_FALSE (result);
        EXPECT_TRUE (result.isBeyondBound());
        EXPECT_FALSE (result.tooDeep);
        EXPECT_TRUE (result.value.isVoid());
        EXPECT_TRUE (result.error.startsWith ("Not JSON (at byte ")) << result.error;
        EXPECT_TRUE (result.error.endsWith (c.beyond.substring (1) + ".")) << result.error;
    }
    EXPECT_EQ (SafeJson::parse (nestedArrays (65)).beyond, "nests deeper than 64 levels");
    EXPECT_EQ (SafeJson::parse (juce::String::repeatedString (" ", (int) SafeJson::maxBytes) + "[]").beyond,
               "is larger than 16777216 bytes");
}

// A read asks every few thousand values whether to stop, and ends when told to.
TEST (SafeJson, StopsWhenTheCallerSaysSo)
{
    const auto text = arrayOf ("\"v\"", 100000);
    int asked = 0;
    const auto read = SafeJson::parse (text, SafeJson::maxDepth, [&asked] { return ++asked < 0; });
    ASSERT_TRUE (read) << read.error;
    EXPECT_EQ (read.value.size(), 100000);
    EXPECT_GT (asked, 10);
    EXPECT_LT (asked, 100);

    asked = 0;
    const auto stopped = SafeJson::parse (text, SafeJson::maxDepth, [&asked] { return ++asked == 3; });
    EXPECT_FALSE (stopped);
    EXPECT_TRUE (stopped.stopped);
    EXPECT_FALSE (stopped.isBeyondBound());
    EXPECT_TRUE (stopped.value.isVoid());
    EXPECT_EQ (asked, 3);
    EXPECT_TRUE (stopped.error.endsWith ("The read was stopped.")) << stopped.error;
}
} // namespace
