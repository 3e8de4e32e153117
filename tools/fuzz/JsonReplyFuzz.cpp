// libFuzzer entry for the replies of the online services: the patch list, the release
// information and the upload and delete replies, read as the client reads them, through the
// safe JSON reader. Whatever the text, no value it gives passes the reader's bounds (nesting,
// values, arrays and objects, keys per object, distinct keys), and a reply it accepts is one
// the framework's parser (safe within those bounds) reads to the same value, but where that
// parser gave no meaning (surrogate pairs, whole numbers beyond int64).
//
// The longest input worth trying is one just past the bound on values ("[0,0,...]", 1.2 MB),
// and a slow input is a finding: the slowest inputs of that length that the bounds let through
// take 1 to 2 s in this instrumented build (up to 5 s on a machine loaded three times over),
// while one that brings back a quadratic read takes minutes. So run it with a maximum length
// above that and a time limit per input of ten seconds.
//
//   ninja -C <build> json_reply_fuzzer
//   <build>/tools/fuzz/json_reply_fuzzer -dict=tools/fuzz/json.dict -max_len=1300000 -timeout=10 \
//       -max_total_time=600 <corpus folder> tools/fuzz/seeds/json

#include "online/JsonReply.h"
#include "online/PatchList.h"
#include "online/PatchRequests.h"
#include "online/UpdateCheck.h"
#include "tests/support/SameJsonValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

namespace
{
// What a value holds, counted as the reader counts it.
struct Shape
{
    int depth = 0;           // deepest nesting of arrays and objects
    int values = 0;          // every value, the outermost one included
    int containers = 0;      // arrays and objects
    int mostKeys = 0;        // members of the largest object
    std::set<juce::String> keys;

    // Walks `value` at `level` (0 for the outermost), no deeper than `limit` + 1 levels.
    void add(const juce::var& value, int level, int limit)
    {
        ++values;
        const bool container = value.isArray() || value.getDynamicObject() != nullptr;
        if (!container)
            return;
        ++containers;
        depth = juce::jmax(depth, level + 1);
        if (level > limit)
            return;
        if (auto* array = value.getArray())
            for (const auto& element : *array)
                add(element, level + 1, limit);
        else if (auto* object = value.getDynamicObject())
        {
            mostKeys = juce::jmax(mostKeys, object->getProperties().size());
            for (const auto& property : object->getProperties())
            {
                keys.insert(property.name.toString());
                add(property.value, level + 1, limit);
            }
        }
    }
};

// Texts on which the framework's parser gave no meaning: a "\uD..." escape (it wrote each
// half of a surrogate pair on its own), a run of 19 digits (its whole numbers overflowed) or
// a negative exponent of 10 digits (so did its exponents).
bool frameworkGaveItsMeaning(const char* text)
{
    int digits = 0;
    bool inNegativeExponent = false;
    for (auto* c = text; *c != 0; ++c)
    {
        if (c[0] == '\\' && c[1] == 'u' && (c[2] == 'd' || c[2] == 'D'))
            return false;
        if (*c >= '0' && *c <= '9')
        {
            if (++digits >= (inNegativeExponent ? 10 : 19))
                return false;
        }
        else
        {
            digits = 0;
            inNegativeExponent = *c == '-' && c > text && (c[-1] == 'e' || c[-1] == 'E');
        }
    }
    return true;
}

constexpr size_t comparedBytes = 64u << 10;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zor::online::HttpResponse response;
    response.outcome = zor::online::HttpResponse::Outcome::completed;
    response.status = size > 0 && (data[0] & 1) != 0 ? 200 : 409;
    response.body.append(data, size);
    const auto text = response.getBodyText();

    const auto reply = zor::online::parseJsonReply(text);
    if (!reply)
    {
        if (!reply.value.isVoid())
            __builtin_trap();
    }
    else
    {
        Shape shape;
        shape.add(reply.value, 0, zor::online::maxJsonReplyDepth);
        if (shape.depth > zor::online::maxJsonReplyDepth || shape.values > SafeJson::maxValues
            || shape.containers > SafeJson::maxContainers || shape.mostKeys > SafeJson::maxKeysPerObject
            || (int) shape.keys.size() > SafeJson::maxDistinctKeys)
            __builtin_trap();
        // Where the two parsers could differ (numbers, escapes, strings) shows in short texts;
        // the framework's parser, which allocates as much again, reads only those, so that
        // a long text costs little more than the readers themselves.
        juce::var before;
        if (size <= comparedBytes && frameworkGaveItsMeaning(text.toRawUTF8())
            && (juce::JSON::parse(text, before).failed() || !zor::test::sameJsonValue(reply.value, before)))
            __builtin_trap();
    }

    const auto list = zor::online::parsePatchList(text);
    if (list.kind != zor::online::PatchListReply::Kind::list && !list.patches.isEmpty())
        __builtin_trap();

    // Each reader sees only the replies its request's size cap lets through.
    const zor::online::ServiceConfig limits;
    if (size <= limits.releaseLimits.maxBytes)
        zor::updatecheck::detail::parseReleaseInfo(text);
    if (size <= limits.uploadLimits.maxBytes)
        zor::online::interpretUploadReply(response, limits.uploadLimits.maxBytes);
    if (size <= limits.deleteLimits.maxBytes)
        zor::online::interpretDeleteReply(response, limits.deleteLimits.maxBytes);
    return 0;
}
