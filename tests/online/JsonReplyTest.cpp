// What the readers of the services' replies take from a field of each kind.

#include "online/JsonReply.h"
#include "online/PatchList.h"
#include "online/PatchRequests.h"
#include "online/UpdateCheck.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::String firstRecordField(const juce::String& reply, juce::String zor::online::ServerPatchInfo::*field)
{
    const auto list = zor::online::parsePatchList(reply);
    return list.patches.isEmpty() ? juce::String("(no record)") : list.patches.getReference(0).*field;
}

juce::String releaseField(const juce::String& reply, juce::String zor::updatecheck::detail::ReleaseInfo::*field)
{
    const auto info = zor::updatecheck::detail::parseReleaseInfo(reply);
    return info ? (*info).*field : juce::String("(no release)");
}

juce::String deleteMessage(const juce::String& reply)
{
    zor::online::HttpResponse response;
    response.outcome = zor::online::HttpResponse::Outcome::completed;
    response.status = 404;
    response.body.append(reply.toRawUTF8(), reply.getNumBytesAsUTF8());
    return zor::online::interpretDeleteReply(response, 1 << 16).message;
}
} // namespace

// An object or an array where text is expected is an absent field, with the fallback the
// field has when it is missing, never its memory address ("Object 0x..."). A number is
// still its decimal text.
TEST(JsonReplyField, OfAKindWithoutTextIsAbsent)
{
    using Record = zor::online::ServerPatchInfo;
    using Release = zor::updatecheck::detail::ReleaseInfo;
    struct Case
    {
        const char* reply;
        std::function<juce::String(const juce::String&)> read;
        const char* expected;
    };
    const auto programName = [](const juce::String& r) { return firstRecordField(r, &Record::programName); };
    const auto storagePath = [](const juce::String& r) { return firstRecordField(r, &Record::s3Path); };
    const auto productPage = [](const juce::String& r) { return releaseField(r, &Release::productPageUrl); };
    const auto downloadPage = [](const juce::String& r) { return releaseField(r, &Release::downloadPageUrl); };
    const auto version = [](const juce::String& r) { return releaseField(r, &Release::latestVersion); };

    const Case cases[] = {
        { R"([{"programName": {"name": "Lead"}}])", programName, "" },
        { R"([{"programName": ["Lead"]}])", programName, "" },
        { R"([{"programName": 42}])", programName, "42" },
        { R"([{"programName": "Lead"}])", programName, "Lead" },
        { R"([{"s3Path": {"path": "patches/u1.zorprog"}}])", storagePath, "" },
        { R"({"productPageUrl": {"url": "https://p.example"}})", productPage, "" },
        { R"({"downloadPageUrl": ["https://p.example"]})", downloadPage, "" },
        { R"({"productPageUrl": "https://p.example"})", productPage, "https://p.example" },
        { R"({"latest": {"mac": {"version": {"major": 2}}}})", version, "" },
        { R"({"latest": {"mac": {"version": [2, 0]}}})", version, "" },
        { R"({"latest": {"mac": {"version": "2.0"}}})", version, "2.0" },
        // An error of any kind still fails the delete; only its text is absent.
        { R"({"error": {"code": 404}, "reason": "gone"})", deleteMessage, ": gone" },
        { R"({"error": "not found", "reason": {"why": "gone"}})", deleteMessage, "not found: " },
        { R"({"error": "not found", "reason": 404})", deleteMessage, "not found: 404" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.reply), juce::String(c.expected)) << c.reply;
}
