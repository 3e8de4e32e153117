// The exact requests of the patch library client and what each reply means, against the
// loopback server.

#include "OnlineTestSupport.h"

#include "online/PatchList.h"
#include "online/PatchRequests.h"

#include <juce_cryptography/juce_cryptography.h>

using online_test::json;
using online_test::ServerTest;
using zor::online::HttpResponse;

namespace
{
// A complete upload that uploadPatch accepts; tests that want a refusal spoil one part of a copy.
// The Japanese name takes three bytes per character in UTF-8, so a length counted in characters
// would cut the body short, and the name, user and comment hold characters that a header needs
// escaped.
zor::online::PatchUpload sampleUpload()
{
    zor::online::PatchUpload upload;
    upload.programXmlText = juce::String::fromUTF8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZORState>"
                                                   "<Name>\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9 Lead</Name></ZORState>\r\n");
    upload.programName = juce::String::fromUTF8("\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9 Lead");
    upload.userName = "Ann (tester)";
    upload.tripKey = "trip-123";
    upload.comment = "warm & soft";
    upload.patchMD5 = "0123456789abcdef0123456789abcdef";
    return upload;
}

// The headers the client set, in the order the server received them (the transport adds
// Host, User-Agent, Accept, Content-Length and the like around them).
juce::StringArray sentHeaders(const test::RecordedRequest& r, const juce::StringArray& names)
{
    juce::StringArray out;
    // Names are matched without regard to case but copied as received, so comparing the result
    // still checks their spelling, their order and any repeated header.
    for (auto& h : r.headers)
        if (names.contains(h.first, true))
            out.add(h.first + ": " + h.second);
    return out;
}

// Each of the slash, the space, the question mark and the hash would change or break the address
// if it went into the path unescaped.
juce::String deleteUuid = "id/with space?#";
} // namespace

// One misbehaviour of the server and what the request then reports.
struct ReplyCase
{
    const char* name;
    // Holds no path: checkReplyCases gives the path to addRule itself, so one kind of case serves
    // both uploads and deletes.
    juce::var rule;
    bool succeeded;
    // The whole expected text, compared exactly; empty where the request succeeds.
    const char* message;
};

class PatchRequests : public ServerTest
{
protected:
    // Runs a table of cases against one address. The caller's send makes the request with its own
    // config, so any limits it needs must be set there beforehand; N is deduced from the table.
    template <size_t N>
    void checkReplyCases(const ReplyCase (&cases)[N], const char* path,
                         const std::function<zor::online::RequestOutcome()>& send)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Drops the rule and the recorded requests of the case before, so that the redirect
            // check below sees this case's requests alone.
            server.reset();
            server.addRule(c.rule, path);
            const auto outcome = send();
            EXPECT_EQ(outcome.succeeded, c.succeeded);
            EXPECT_EQ(outcome.message, c.message);
            // Only the upload's title is compared; the delete tables check the message alone.
            if (juce::String(path) == "/upload")
                EXPECT_EQ(outcome.title, c.succeeded ? "" : "Upload Error");
            // A redirect is never followed: the trip key goes nowhere else.
            for (auto& r : server.getRequests())
                EXPECT_FALSE(r.path.startsWith("/elsewhere"));
        }
    }
};

TEST_F(PatchRequests, EachRequestIsSentExactly)
{
    const auto config = server.makeConfig();
    const zor::online::CancelToken cancel;

    // The stored digest is made from the same trip key that the delete below sends, the s3Path is
    // the one the download asks for, and the patchMD5 differs from that of the sample upload.
    server.addPatch(json({ { "uuid", deleteUuid }, { "tripKeyMD5", juce::MD5(juce::String("trip-123").toUTF8()).toHexString() },
                                                   { "patchMD5", "other" }, { "s3Path", "p/x.zorprog" } }),
                    "<ZORState/>");

    zor::online::fetchPatchList(config, cancel);
    // The last argument fixes the uuid, which is otherwise generated, so that the file-name and
    // file-uuid headers can be written out in the table.
    zor::online::uploadPatch(sampleUpload(), config, cancel, "00112233445566778899aabbccddeeff");
    zor::online::downloadPatch(config, "p/x.zorprog", cancel);
    zor::online::deletePatch(config, deleteUuid, "trip-123", cancel);

    const auto requests = server.getRequests();
    // An assertion, because the loop below indexes four requests.
    ASSERT_EQ(requests.size(), 4);

    struct Expected
    {
        const char* method;
        const char* path;
        juce::StringArray headers;
        juce::String body;
    };
    // Every request is filtered by this same list, so a header that turns up on the wrong request
    // fails too: the bearer token, for one, is expected on the list request and on no other.
    const juce::StringArray ours { "Content-Type", "Authorization", "file-name", "file-uuid", "program-name",
                                   "author-name", "trip-key", "comment", "patch-md5" };
    // In the order of the calls above, with the headers in the order they arrive. Each Japanese
    // character becomes three escaped bytes, such as %E3%83%99, while the parentheses of the
    // author's name stay as they are. The download sends none of the listed headers.
    const Expected expected[] = {
        { "GET", "/patches",
          { "Content-Type: application/json", juce::String("Authorization: Bearer ") + test::LoopbackServer::token }, {} },
        { "POST", "/upload",
          { "Content-Type: application/xml", "file-name: 00112233445566778899aabbccddeeff.zorprog",
            "file-uuid: 00112233445566778899aabbccddeeff", "program-name: %E3%83%99%E3%83%BC%E3%82%B9%20Lead",
            "author-name: Ann%20(tester)", "trip-key: trip-123", "comment: warm%20%26%20soft",
            "patch-md5: 0123456789abcdef0123456789abcdef" },
          sampleUpload().programXmlText },
        { "GET", "/files/p/x.zorprog", {}, {} },
        { "DELETE", "/delete/id%2Fwith%20space%3F%23", { "Content-Type: application/json" }, "{\"tripKey\": \"trip-123\"}" },
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto& r = requests.getReference(i);
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(r.method, expected[i].method);
        EXPECT_EQ(r.path, expected[i].path);
        EXPECT_EQ(sentHeaders(r, ours), expected[i].headers);
        EXPECT_EQ(r.bodyText(), expected[i].body);
    }
    // The body carries every UTF-8 byte of the program text.
    EXPECT_EQ(requests.getReference(1).body.getSize(), sampleUpload().programXmlText.getNumBytesAsUTF8());
}

// Each step builds on what the server kept from the one before: the upload makes the record whose
// uuid and s3Path the later calls use, so the steps cannot be reordered.
TEST_F(PatchRequests, ProtocolRoundTripUploadListDownloadDelete)
{
    const auto config = server.makeConfig();
    const zor::online::CancelToken cancel;

    const auto uploaded = zor::online::uploadPatch(sampleUpload(), config, cancel);
    ASSERT_TRUE(uploaded.succeeded) << uploaded.message;

    auto list = zor::online::fetchPatchList(config, cancel);
    ASSERT_EQ(list.kind, zor::online::PatchListReply::Kind::list);
    ASSERT_EQ(list.patches.size(), 1);
    // A copy, and the source of the uuid and path from here on; the assertion on the size above
    // makes sure there is one.
    const auto record = list.patches.getFirst();
    // The name went out as a percent-escaped header and has to come back as the original text.
    EXPECT_EQ(record.programName, sampleUpload().programName);
    EXPECT_EQ(record.authorName, "Ann (tester)");
    EXPECT_EQ(record.comment, "warm & soft");
    // No uuid was passed to this upload, so this checks the generated one: 32 lower-case
    // hexadecimal digits without dashes.
    EXPECT_EQ(record.uuid.length(), 32);
    EXPECT_TRUE(record.uuid.containsOnly("0123456789abcdef"));

    const auto downloaded = zor::online::downloadPatch(config, record.s3Path, cancel);
    ASSERT_TRUE(downloaded.succeeded) << downloaded.message;
    // Compares the whole text, line endings and Japanese characters included, so a change of
    // either on the way up or down shows here.
    EXPECT_EQ(downloaded.text, sampleUpload().programXmlText);

    // The same program again: the server's duplicate reply names the existing patch.
    const auto duplicate = zor::online::uploadPatch(sampleUpload(), config, cancel);
    EXPECT_FALSE(duplicate.succeeded);
    EXPECT_EQ(duplicate.title, "Upload Error");
    // The existing patch is the one uploaded above, so the name and author quoted are the sample's
    // own.
    EXPECT_EQ(duplicate.message, juce::String::fromUTF8("This patch is already in the library.\n"
                                                        "This patch matches the following existing patch:\n"
                                                        "Program Name: \xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9 Lead\n"
                                                        "Author: Ann (tester)"));

    const auto wrongKey = zor::online::deletePatch(config, record.uuid, "not-my-key", cancel);
    EXPECT_FALSE(wrongKey.succeeded);
    // The text is the error, then ": ", then the reason; without a reason the separator still ends
    // it.
    EXPECT_EQ(wrongKey.message, "forbidden: ");

    // The same uuid with the right key: its success also shows that the refused delete left the
    // record in place.
    const auto deleted = zor::online::deletePatch(config, record.uuid, "trip-123", cancel);
    EXPECT_TRUE(deleted.succeeded) << deleted.message;
    EXPECT_TRUE(zor::online::fetchPatchList(config, cancel).patches.isEmpty());
}

TEST_F(PatchRequests, ListReplyCases)
{
    using Kind = zor::online::PatchListReply::Kind;
    struct Case
    {
        const char* name;
        juce::var rule;
        Kind kind;
        int count;
    };
    // An address on this same server, so that a redirect wrongly followed would appear among its
    // recorded requests.
    const auto redirectTarget = server.getBaseUrl() + "/elsewhere";
    // The status is judged before the body: with a 500 even a good array gives nothing. With a
    // 200, a body that is not an array gives notAnArray and an empty one gives nothing. Transfers
    // that fail, run out of time or grow too large give nothing as well.
    const Case cases[] = {
        { "success", json({ { "body", "[{\"programName\": \"A\"}, {\"programName\": \"B\"}]" } }), Kind::list, 2 },
        { "empty array", json({ { "body", "[]" } }), Kind::list, 0 },
        { "error status with an array", json({ { "status", 500 }, { "body", "[{\"programName\": \"A\"}]" } }), Kind::nothing, 0 },
        { "HTML error page", json({ { "status", 502 }, { "body", "<html>Bad Gateway</html>" }, { "contentType", "text/html" } }), Kind::nothing, 0 },
        { "HTML page with 200", json({ { "body", "<html>Login</html>" }, { "contentType", "text/html" } }), Kind::notAnArray, 0 },
        { "empty body", json({ { "body", "" } }), Kind::nothing, 0 },
        { "not an array", json({ { "body", "{\"patches\": []}" } }), Kind::notAnArray, 0 },
        { "malformed JSON", json({ { "body", "[{\"programName\": " } }), Kind::notAnArray, 0 },
        { "closed connection", json({ { "behaviour", "close" } }), Kind::nothing, 0 },
        { "redirect", json({ { "behaviour", "redirect" }, { "location", redirectTarget } }), Kind::nothing, 0 },
        { "stalled", json({ { "behaviour", "stall" }, { "seconds", 20 } }), Kind::nothing, 0 },
        { "trickle", json({ { "behaviour", "trickle" }, { "interval", 0.005 }, { "size", 100000 } }), Kind::nothing, 0 },
        { "huge body", json({ { "behaviour", "huge" }, { "size", 64 << 20 } }), Kind::nothing, 0 },
    };

    auto config = server.makeConfig();
    // Far shorter than the 20 s stall, so the client's limit is what ends that case.
    config.listLimits.totalTimeoutMs = 1500;
    // 1,048,576 bytes; the huge body is 64 times as large and must be given up on rather than read
    // in full.
    config.listLimits.maxBytes = 1 << 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the earlier rule, which would otherwise still stand for the same path, and the
        // requests checked at the end of the loop.
        server.reset();
        server.addRule(c.rule, "/patches");
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // The token made here is out of reach of any other code, so nothing but the reply or the
        // limits can end the request.
        const auto reply = zor::online::fetchPatchList(config, {});
        // Cut off by the 1.5 s limit, not by the server (a stall lasts 20 s); the margin is
        // for loaded and sanitizer builds.
        EXPECT_LT(online_test::elapsedMs(started), 10000.0);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.patches.size(), c.count);

        // Nothing followed the redirect: the bearer token never went elsewhere.
        for (auto& r : server.getRequests())
            EXPECT_FALSE(r.path.startsWith("/elsewhere"));
    }
}

TEST_F(PatchRequests, UploadReplyCases)
{
    // With a 200, anything but an empty body or an error given as text is a success, even an HTML
    // page or an error that is an object. With another status the message is the reply's error
    // text if it has one, else the status number. Details are added only when complete: a program
    // name without an author leaves just "Dup". The huge body, 1,048,576 bytes, exceeds the 65,536
    // byte cap on replies.
    const ReplyCase cases[] = {
        { "JSON success", json({ { "body", "{\"message\": \"ok\"}" } }), true, "" },
        { "JSON array", json({ { "body", "[1]" } }), true, "" },
        { "HTML page with 200", json({ { "body", "<html>ok</html>" } }), true, "" },
        { "error text", json({ { "status", 400 }, { "body", "{\"error\": \"Bad patch\"}" } }), false, "Bad patch" },
        { "error with half the details", json({ { "status", 409 }, { "body", "{\"error\": \"Dup\", \"details\": {\"existingProgramName\": \"X\"}}" } }), false, "Dup" },
        { "error object, not text", json({ { "body", "{\"error\": {\"code\": 1}}" } }), true, "" },
        { "error status, HTML page", json({ { "status", 503 }, { "body", "<html>Unavailable</html>" } }), false, "The server reported an error (HTTP 503)." },
        { "empty body", json({ { "body", "" } }), false, "No response from server." },
        { "closed connection", json({ { "behaviour", "close" } }), false, "Unable to connect to server. Please check your network." },
        { "redirect", json({ { "behaviour", "redirect" }, { "location", "/elsewhere" } }), false, "The server reported an error (HTTP 302)." },
        { "stalled", json({ { "behaviour", "stall" }, { "seconds", 20 } }), false, "Failed to parse server response.\nDetails: The reply did not end in time." },
        { "huge body", json({ { "behaviour", "huge" }, { "size", 1 << 20 } }), false, "Failed to parse server response.\nDetails: The reply is larger than 65536 bytes." },
    };

    auto config = server.makeConfig();
    // Only the stalled case needs this; it would otherwise hold the test for as long as the usual
    // limit allows.
    config.uploadLimits.totalTimeoutMs = 1500;
    // Capturing config by reference is sound because every call of the function happens before
    // checkReplyCases returns.
    checkReplyCases(cases, "/upload", [&] { return zor::online::uploadPatch(sampleUpload(), config, {}); });
}

TEST_F(PatchRequests, UploadChecksBeforeSending)
{
    auto noName = sampleUpload();
    // Not empty but blank: the check has to look past the spaces.
    noName.programName = "   ";
    auto controlInKey = sampleUpload();
    // In a header, the line break would end the trip key's line and begin a header of its own. The
    // key is refused for it, whereas a program name is escaped and sent.
    controlInKey.tripKey = "key\r\nX-Injected: 1";
    auto notGathered = sampleUpload();
    // An upload that already carries an error is not sent, though its other fields are good;
    // uploadPatch hands back this title and message unchanged.
    notGathered.errorTitle = "Error";
    notGathered.errorMessage = "No data to upload.";

    struct Case
    {
        zor::online::PatchUpload upload;
        const char* title;
        const char* message;
    };
    // Refusals made before sending have the title "Error"; those that follow a reply have "Upload
    // Error".
    const Case cases[] = {
        { noName, "Error", "Cannot upload without program name." },
        { controlInKey, "Error", "Your trip key contains characters that cannot be sent." },
        { notGathered, "Error", "No data to upload." },
    };
    for (const auto& c : cases)
    {
        const auto outcome = zor::online::uploadPatch(c.upload, server.makeConfig(), {});
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.title, c.title);
        EXPECT_EQ(outcome.message, c.message);
    }
    // Checked once after the loop, as the record of requests was last cleared in SetUp and covers
    // all three cases.
    EXPECT_TRUE(server.getRequests().isEmpty());

    // An unconfigured build sends nothing and reports no connection.
    auto unconfigured = server.makeConfig();
    // Host names ending in .invalid are reserved never to exist, and isSendableAddress turns them
    // down even under https.
    unconfigured.libraryBaseUrl = "https://patches.zor3.invalid";
    EXPECT_EQ(zor::online::uploadPatch(sampleUpload(), unconfigured, {}).message,
              "Unable to connect to server. Please check your network.");
}

TEST_F(PatchRequests, DeleteReplyCases)
{
    // Unlike an upload, a delete puts the reason after the error text, and a missing one leaves
    // "forbidden: ". An error in the reply fails the delete even with a 200, while a 200 whose
    // body is not JSON succeeds. The empty, closed and stalled cases have wordings of their own,
    // different from the upload's.
    const ReplyCase cases[] = {
        { "success", json({ { "body", "{\"message\": \"Deleted\"}" } }), true, "" },
        { "not JSON, 200", json({ { "body", "deleted" } }), true, "" },
        { "error and reason", json({ { "status", 404 }, { "body", "{\"error\": \"not found\", \"reason\": \"gone\"}" } }), false, "not found: gone" },
        { "error without reason", json({ { "status", 403 }, { "body", "{\"error\": \"forbidden\"}" } }), false, "forbidden: " },
        { "error even with 200", json({ { "body", "{\"error\": \"no\"}" } }), false, "no: " },
        { "error status, HTML", json({ { "status", 500 }, { "body", "<html>oops</html>" } }), false, "The server reported an error (HTTP 500)." },
        { "empty body", json({ { "body", "" } }), false, "Empty response received" },
        { "closed connection", json({ { "behaviour", "close" } }), false, "No response stream received." },
        { "redirect", json({ { "behaviour", "redirect" }, { "location", "/elsewhere" } }), false, "The server reported an error (HTTP 302)." },
        { "stalled", json({ { "behaviour", "stall" }, { "seconds", 20 } }), false, "Error reading response: The reply did not end in time." },
    };

    auto config = server.makeConfig();
    // Ends the stalled case after 1.5 s instead of the server's 20 s.
    config.deleteLimits.totalTimeoutMs = 1500;
    // The rule's path is the beginning of the one requested, /delete/u1.
    checkReplyCases(cases, "/delete/", [&] { return zor::online::deletePatch(config, "u1", "trip-123", {}); });
}

TEST_F(PatchRequests, DownloadCasesAndStoragePathRules)
{
    // One real file and two ruled paths; "p/missing.zorprog" matches none of them and so gets the
    // server's 404.
    server.addPatch(json({ { "s3Path", "p/a.zorprog" } }), "<ZORState/>");
    server.addRule({ { "path", "/files/p/empty" }, { "body", "" } });
    server.addRule({ { "path", "/files/p/error" }, { "status", 500 }, { "body", "<html>oops</html>" } });
    const auto config = server.makeConfig();

    struct Case
    {
        const char* path;
        bool succeeded;
        const char* message;
    };
    // The path comes from a list reply and is joined to the file host's address, so it may only
    // name a file below it. Parent segments, plain or percent-encoded, empty segments,
    // backslashes, queries, fragments, full addresses and an empty path are refused, each with the
    // same message. A 200 without any bytes is a failure too, as there is no program to load.
    const Case cases[] = {
        { "p/a.zorprog", true, "" },
        { "/p/a.zorprog", true, "" },  // one leading slash: the same file
        { "p/empty", false, "Downloaded size was 0." },
        { "p/error", false, "The server reported an error (HTTP 500)." },
        { "p/missing.zorprog", false, "The server reported an error (HTTP 404)." },
        { "../secret", false, "The patch's storage path was refused." },
        { "p/../../etc/passwd", false, "The patch's storage path was refused." },
        { "p/a.zorprog?x=1", false, "The patch's storage path was refused." },
        { "p/a.zorprog#frag", false, "The patch's storage path was refused." },
        { "//evil.example/x", false, "The patch's storage path was refused." },
        { "p//a.zorprog", false, "The patch's storage path was refused." },
        { "https://evil.example/x", false, "The patch's storage path was refused." },
        { "p\\..\\x", false, "The patch's storage path was refused." },
        { "p/%2e%2e/x", false, "The patch's storage path was refused." },
        { "", false, "The patch's storage path was refused." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const auto outcome = zor::online::downloadPatch(config, c.path, {});
        EXPECT_EQ(outcome.succeeded, c.succeeded);
        EXPECT_EQ(outcome.message, c.message);
        // On failure only the flag and the message are compared.
        if (c.succeeded)
            EXPECT_EQ(outcome.text, "<ZORState/>");
    }
    // Refused paths never reach the server.
    for (auto& r : server.getRequests())
        EXPECT_TRUE(r.path.startsWith("/files/p/")) << r.path;
}

TEST(PatchRequestText, EscapingAndDeleteBody)
{
    // Letters, digits, and the characters _ - . ~ ( ) stay; the rest become a percent sign and two
    // upper-case hexadecimal digits, the percent sign itself included, so that escaped text can be
    // told from plain.
    EXPECT_EQ(zor::online::escapeHeaderText("a b_c-d.e~f(g)h/i?&%"), "a%20b_c-d.e~f(g)h%2Fi%3F%26%25");
    // Escaped line breaks cannot end the header line they stand in.
    EXPECT_EQ(zor::online::escapeHeaderText("line\r\nbreak"), "line%0D%0Abreak");
    // Stricter than the header form, since parentheses are escaped as well. The slash becomes %2F,
    // which keeps the text one segment; the dots are left, as between escaped slashes they no
    // longer form a segment of their own.
    EXPECT_EQ(zor::online::escapePathSegment("a(b)~c/../d"), "a%28b%29~c%2F..%2Fd");
    // The key holds a quote and a backslash, and each gains a backslash in the JSON. The body is
    // compared as exact text, so the space after the colon counts.
    EXPECT_EQ(zor::online::makeDeleteBody("k\"ey\\"), "{\"tripKey\": \"k\\\"ey\\\\\"}");
    EXPECT_EQ(zor::online::makeDeleteBody("plain"), "{\"tripKey\": \"plain\"}");
}

TEST(HttpAddresses, OnlyHttpsOrLoopbackAndNeverInvalidHosts)
{
    struct Case
    {
        const char* url;
        bool sendable;
    };
    // Plain http passes for the loopback address and for localhost, but not for another host,
    // where the token and trip key would travel unencrypted. A user name in the address, a space,
    // another scheme or no scheme is refused even where the host would do.
    const Case cases[] = {
        { "https://patches.example.com/patches", true },
        { "http://127.0.0.1:8080/patches", true },
        { "http://localhost:1/x", true },
        { "http://patches.example.com/patches", false },
        { "https://patches.zor3.invalid/patches", false },
        { "https://user@host.example/x", false },
        { "ftp://host.example/x", false },
        { "https://host.example/a b", false },
        { "patches.example.com/x", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(zor::online::isSendableAddress(c.url), c.sendable) << c.url;
}

TEST_F(PatchRequests, HeaderValuesWithLineBreaksAreNeverSent)
{
    auto config = server.makeConfig();
    // The token goes into the Authorization header as it is, not escaped, so a line break in it
    // has to stop the whole request.
    config.bearerToken = "token\r\nX-Injected: yes";
    const auto reply = zor::online::fetchPatchList(config, {});
    // The caller sees the same kind as for a failed connection.
    EXPECT_EQ(reply.kind, zor::online::PatchListReply::Kind::nothing);
    EXPECT_TRUE(server.getRequests().isEmpty());
}

TEST_F(PatchRequests, CancelAbandonsAStalledRequestAtOnce)
{
    // The server holds the request for two minutes and the request's own limits are longer
    // still: only the cancel can end it before then.
    server.addRule({ { "path", "/patches" }, { "behaviour", "stall" }, { "seconds", 120 } });
    // This token, held and cancelledAt are used by the thread through references, so they are
    // declared before it and outlive it thanks to the join.
    zor::online::CancelToken cancel;
    std::atomic<bool> held { false };
    std::atomic<double> cancelledAt { 0.0 };
    std::thread canceller([&] {
        // Once the server holds the request, so the cancel reaches a transfer under way.
        held = zor::test::waitUntil([&] { return server.getRequests().size() == 1; });
        // Taken before the cancel, so that the time measured covers all of the cancel's own work.
        cancelledAt = juce::Time::getMillisecondCounterHiRes();
        // Done even if the wait above gave up, since the request below would otherwise run on
        // until the server let go.
        cancel.cancel();
    });
    const auto response = zor::online::performRequest(zor::online::makeListRequest(server.makePatientConfig()), cancel);
    // Read before the join, so that waiting for the other thread is not counted.
    const auto returnedAt = juce::Time::getMillisecondCounterHiRes();
    canceller.join();
    // Only after the join: an assertion that returned earlier would destroy a thread still
    // joinable, which ends the program.
    ASSERT_TRUE(held.load());
    EXPECT_EQ(response.outcome, HttpResponse::Outcome::cancelled);
    // Moments after the cancel, long before the server would have let go; the bound is for a
    // loaded machine.
    EXPECT_LT(returnedAt - cancelledAt.load(), online_test::promptMs);
}

TEST(HttpTls, AnUntrustedCertificateIsRefused)
{
    // A server of its own that speaks TLS; the fixture's shared one is plain http.
    test::LoopbackServer tlsServer(true);
    ASSERT_TRUE(tlsServer.isRunning());
    juce::StreamingSocket probe;
    // A bare TCP connection, without TLS. It rules out a closed port as the cause of the
    // noConnection expected below.
    ASSERT_TRUE(probe.connect("127.0.0.1", tlsServer.getPort(), 3000)) << "the server listens";
    probe.close();

    auto config = tlsServer.makeConfig();
    // Were the address plain http, no certificate would be involved and the test would show
    // nothing.
    ASSERT_TRUE(config.libraryBaseUrl.startsWith("https://127.0.0.1:"));
    const auto response = zor::online::performRequest(zor::online::makeListRequest(config), {});
    // A refused certificate has no outcome of its own: it is reported as if the server could not
    // be reached.
    EXPECT_EQ(response.outcome, HttpResponse::Outcome::noConnection);
    EXPECT_EQ(zor::online::fetchPatchList(config, {}).kind, zor::online::PatchListReply::Kind::nothing);
}
