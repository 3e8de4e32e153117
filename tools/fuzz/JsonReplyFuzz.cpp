// libFuzzer entry for the replies of the online services: the patch list, the release
// information and the upload and delete replies, read as the client reads them, through the
// safe JSON reader. Whatever the text, no value it gives nests deeper than the bound, and a
// reply it accepts is one the framework's parser (safe at that depth) reads to the same value,
// but where that parser gave no meaning (surrogate pairs, whole numbers beyond int64).
//
//   ninja -C <build> json_reply_fuzzer
//   <build>/tools/fuzz/json_reply_fuzzer -dict=tools/fuzz/json.dict -max_total_time=600 <corpus folder> tools/fuzz/seeds/json

#include "online/JsonReply.h"
#include "online/PatchList.h"
#include "online/PatchRequests.h"
#include "online/UpdateCheck.h"
#include "tests/support/SameJsonValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The deepest nesting in `value`, counted no further than `limit` + 1.
int depthOf(const juce::var& value, int limit)
{
    if (limit < 0)
        return 1;
    int deepest = 0;
    if (auto* array = value.getArray())
        for (const auto& element : *array)
            deepest = juce::jmax(deepest, depthOf(element, limit - 1));
    else if (auto* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            deepest = juce::jmax(deepest, depthOf(property.value, limit - 1));
    else
        return 0;
    return deepest + 1;
}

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
        if (depthOf(reply.value, zor::online::maxJsonReplyDepth) > zor::online::maxJsonReplyDepth)
            __builtin_trap();
        juce::var before;
        if (frameworkGaveItsMeaning(text.toRawUTF8())
            && (juce::JSON::parse(text, before).failed() || !zor::test::sameJsonValue(reply.value, before)))
            __builtin_trap();
    }

    const auto list = zor::online::parsePatchList(text);
    if (list.kind != zor::online::PatchListReply::Kind::list && !list.patches.isEmpty())
        __builtin_trap();

    zor::updatecheck::detail::parseReleaseInfo(text);
    zor::online::interpretUploadReply(response, 1 << 20);
    zor::online::interpretDeleteReply(response, 1 << 20);
    return 0;
}
