// What a hostile or broken service, file host or name service can do to the client: replies
// nested deep enough to overflow a recursive parser or shaped to take long to read, redirects
// to addresses the client never sends to, and name lookups that never end. Against the
// loopback server.

#include "OnlineTestSupport.h"

#include "online/PatchList.h"
#include "online/PatchRequests.h"
#include "online/UpdateCheck.h"
#include "platform/AppGroupContainer.h"

#include <atomic>
#include <string>
#include <thread>

using online_test::json;
using zor::test::runMessageLoopUntil;
using online_test::ServerTest;
using Outcome = zor::online::HttpResponse::Outcome;

namespace
{
juce::String repeated(const char* text, int times)
{
    return juce::String::repeatedString(text, times);
}

} // namespace

class HostileServer : public ServerTest
{
};

//==============================================================================
// Replies that would overflow a recursive parser's stack: plainly deep, and deep behind a
// single-quoted string, which the framework's parser reads as a string too; and a reply of one
// object with 200,000 keys, which took a reader that looks each key up among the earlier ones
// 15 s. Every reader of a reply refuses them with its usual error, and the next good reply is
// read as ever.
TEST_F(HostileServer, NoReplyPassesTheReadersBoundsAndTheClientGoesOn)
{
    const auto config = server.makeConfig();
    const zor::online::CancelToken cancel;
    const juce::String tooDeepUpload = "Failed to parse server response.\nDetails: The reply nests deeper than 64 levels.";
    const juce::String tooDeepDelete = "Error reading response: The reply nests deeper than 64 levels.";
    const juce::String manyKeysUpload = "Failed to parse server response.\nDetails: The reply has an object of more than 256 keys.";
    const juce::String manyKeysDelete = "Error reading response: The reply has an object of more than 256 keys.";
    const juce::String badGateway = "The server reported an error (HTTP 502).";

    std::string keys("[{\"k0\":0");
    for (int i = 1; i < 200000; ++i)
        keys += ",\"k" + std::to_string(i) + "\":0";
    const auto manyKeys = juce::String(keys + "}]");

    struct Case
    {
        const char* name;
        juce::String body;
        juce::String uploadMessage, deleteMessage;  // the replies' status is 502
    };
    const Case cases[] = {
        { "arrays", repeated("[", 65536), tooDeepUpload, tooDeepDelete },
        { "objects", repeated("{\"a\":", 12000), tooDeepUpload, tooDeepDelete },
        { "behind a single-quoted string", "['\"'," + repeated("[", 100000), badGateway, badGateway },
        { "200,000 keys", manyKeys, manyKeysUpload, manyKeysDelete },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        server.reset();
        for (auto* path : { "/patches", "/products/" })
            server.addRule(json({ { "body", c.body } }), path);
        // Upload and delete replies are capped at 64 KB: theirs are a little shorter.
        for (auto* path : { "/upload", "/delete/" })
            server.addRule(json({ { "status", 502 }, { "body", c.body.substring(0, 60000) } }), path);

        const auto list = zor::online::fetchPatchList(config, cancel);
        EXPECT_EQ(list.kind, zor::online::PatchListReply::Kind::notAnArray);
        EXPECT_TRUE(list.patches.isEmpty());

        EXPECT_FALSE(zor::updatecheck::detail::findNewerRelease(config, "zor3", "1.0", cancel).has_value());

        zor::online::PatchUpload upload;
        upload.programXmlText = "<ZORState/>";
        upload.programName = "Lead";
        upload.tripKey = "trip-123";
        const auto uploaded = zor::online::uploadPatch(upload, config, cancel);
        EXPECT_FALSE(uploaded.succeeded);
        EXPECT_EQ(uploaded.message, c.uploadMessage);

        const auto deleted = zor::online::deletePatch(config, "u1", "trip-123", cancel);
        EXPECT_FALSE(deleted.succeeded);
        EXPECT_EQ(deleted.message, c.deleteMessage);
        EXPECT_EQ(server.getRequests().size(), 4);
    }

    server.reset();
    server.addPatch(json({ { "programName", "Found" }, { "uuid", "u1" } }));
    server.setRelease(json({ { "latest", json({ { "mac", json({ { "version", "9.0" } }) } }) } }));
    const auto list = zor::online::fetchPatchList(config, cancel);
    ASSERT_EQ(list.patches.size(), 1);
    EXPECT_EQ(list.patches[0].programName, "Found");
    const auto release = zor::updatecheck::detail::findNewerRelease(config, "zor3", "1.0", cancel);
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->latestVersion, "9.0");
}

//==============================================================================
// Downloads and the release check follow redirects, each hop under the request's own rules.
TEST_F(HostileServer, ARedirectIsFollowedOnlyToAnAddressTheClientSendsTo)
{
    const auto config = server.makeConfig();
    const zor::online::CancelToken cancel;
    server.addPatch(json({ { "uuid", "u1" }, { "s3Path", "patches/real.zorprog" } }), "<ZORState/>");

    struct Case
    {
        juce::String location;
        Outcome outcome;
    };
    const Case cases[] = {
        { "/files/patches/real.zorprog", Outcome::completed },
        { server.getBaseUrl() + "/files/patches/real.zorprog", Outcome::completed },
        { "http://127.0.0.2:" + juce::String(server.getPort()) + "/files/patches/real.zorprog", Outcome::refused },
        { "http://192.168.1.1/admin", Outcome::refused },
        { "https://files.zor3.invalid/patches/real.zorprog", Outcome::refused },
        { "file:///etc/hostname", Outcome::refused },
        { "ftp://127.0.0.1/patches/real.zorprog", Outcome::refused },
        { "https://user@127.0.0.1/", Outcome::refused },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        server.clearRules();
        server.addRule(json({ { "behaviour", "redirect" }, { "location", c.location } }), "/files/hop");
        zor::online::HttpRequest request = zor::online::makeDownloadRequest(config, "hop");
        const auto response = zor::online::performRequest(request, cancel);
        EXPECT_EQ(response.outcome, c.outcome);
        if (c.outcome == Outcome::completed)
        {
            EXPECT_EQ(response.status, 200);
            EXPECT_EQ(response.getBodyText(), "<ZORState/>");
        }
        const auto download = zor::online::downloadPatch(config, "hop", cancel);
        EXPECT_EQ(download.succeeded, c.outcome == Outcome::completed);
    }

    // An address is the server's bytes, not necessarily text: a byte outside ASCII (here one
    // that starts a four-byte character and ends the address) is escaped before it is used.
    server.clearRules();
    server.addRule(json({ { "behaviour", "redirect" }, { "location", "/files/patches/real.zorprog" + juce::String::charToString(0xf0) } }), "/files/hop");
    const auto escaped = zor::online::performRequest(zor::online::makeDownloadRequest(config, "hop"), cancel);
    EXPECT_EQ(escaped.outcome, Outcome::completed);
    const auto sent = server.getRequests();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.getLast().path.toUpperCase(), "/FILES/PATCHES/REAL.ZORPROG%F0");

    // The release check: a redirect to a plain address is not followed either.
    server.clearRules();
    server.setRelease(json({ { "latest", json({ { "mac", json({ { "version", "9.0" } }) } }) } }));
    server.addRule(json({ { "behaviour", "redirect" }, { "location", "http://127.0.0.2:" + juce::String(server.getPort()) + "/products/zor3/release" } }), "/products/");
    EXPECT_FALSE(zor::updatecheck::detail::findNewerRelease(config, "zor3", "1.0", cancel).has_value());

    // A chain longer than the request allows ends with the last redirect's status.
    server.clearRules();
    server.addRule(json({ { "behaviour", "redirect" }, { "location", "/files/loop" } }), "/files/loop");
    const auto looped = zor::online::performRequest(zor::online::makeDownloadRequest(config, "loop"), cancel);
    EXPECT_EQ(looped.outcome, Outcome::completed);
    EXPECT_EQ(looped.status, 302);
    int hops = 0;
    for (auto& r : server.getRequests())
        hops += r.path == "/files/loop" ? 1 : 0;
    EXPECT_EQ(hops, 1 + zor::online::makeDownloadRequest(config, "loop").maxRedirects);
}

//==============================================================================
// A name service that never answers: the time limits and cancels still hold, and the
// abandoned lookup is let go.
TEST_F(HostileServer, AStalledNameLookupNeverHoldsTheCaller)
{
    online_test::StalledNameService names;
    const auto scoped = names.install();

    // The total limit.
    auto request = zor::online::makeListRequest(online_test::configByName(server));
    request.limits.connectTimeoutMs = 600000;
    request.limits.totalTimeoutMs = 200;
    EXPECT_EQ(zor::online::performRequest(request).outcome, Outcome::timedOut);
    EXPECT_EQ(names.lastHost, "localhost");

    // The connection limit counts the lookup.
    request.limits.connectTimeoutMs = 200;
    request.limits.totalTimeoutMs = 600000;
    EXPECT_EQ(zor::online::performRequest(request).outcome, Outcome::noConnection);

    // A cancel from another thread, once the lookup has started (the limits would only
    // end the request after a minute).
    request.limits.connectTimeoutMs = 60000;
    request.limits.totalTimeoutMs = 60000;
    const zor::online::CancelToken cancel;
    const auto before = names.started.load();
    std::thread canceller([&] {
        while (names.started.load() == before)
            juce::Thread::sleep(2);
        cancel.cancel();
    });
    EXPECT_EQ(zor::online::performRequest(request, cancel).outcome, Outcome::cancelled);
    canceller.join();

    EXPECT_EQ(names.abandoned.load(), names.started.load());
    EXPECT_EQ(zor::online::getRunningExchangeCount(), 0);
    EXPECT_TRUE(server.getRequests().isEmpty());
}

TEST_F(HostileServer, ANameIsLookedUpByTheClientAndItsAddressUsed)
{
#if defined(__SANITIZE_THREAD__)
    // The C library starts the system lookup's thread itself, unseen by ThreadSanitizer,
    // whose allocator then crashes on that thread: the one test of the system resolver is
    // left to the other builds.
    GTEST_SKIP() << "the system resolver's thread cannot run under ThreadSanitizer";
#endif
    // The system's resolver, then a test's that names the loopback address for any host.
    auto config = server.makeConfig();
    config.libraryBaseUrl = "http://localhost:" + juce::String(server.getPort());
    server.addPatch(json({ { "programName", "Found" }, { "uuid", "u1" } }));
    EXPECT_EQ(zor::online::fetchPatchList(config, {}).patches.size(), 1);

    struct Fixed : zor::online::NameLookup
    {
        State wait(int) override { return State::found; }
        juce::StringArray getAddresses() const override { return { "127.0.0.1" }; }
    };
    juce::StringArray asked;
    const zor::online::ScopedNameLookup scoped([&](const juce::String& host) -> std::unique_ptr<zor::online::NameLookup> {
        asked.add(host);
        return std::make_unique<Fixed>();
    });
    const auto reply = zor::online::fetchPatchList(config, {});
    EXPECT_EQ(reply.patches.size(), 1);
    EXPECT_EQ(asked, juce::StringArray("localhost"));
    EXPECT_EQ(server.getRequests().getLast().header("Host"), "localhost:" + juce::String(server.getPort()));
}

// The release check's worker belongs to the module: stopping the checks (as unloading the
// module does) ends a worker whose lookup never answers.
TEST_F(HostileServer, AReleaseCheckStuckInItsLookupIsStopped)
{
    online_test::StalledNameService names;
    const auto scoped = names.install();
    const zor::online::ScopedServiceConfig stalled(online_test::configByName(server));

    auto container = zor::platform::SystemAppGroupContainer().getContainerFolder();
    ASSERT_TRUE(container.createDirectory());
    container.getChildFile("ZOR3").deleteRecursively();

    juce::Component anchor;
    zor::updatecheck::maybeStartUpdateCheck(anchor, "zor3", "1.50.91");
    ASSERT_TRUE(runMessageLoopUntil([&] { return names.started.load() == 1; }));
    EXPECT_EQ(zor::updatecheck::detail::getRunningWorkerCount(), 1);

    zor::updatecheck::stopUpdateChecks();
    EXPECT_EQ(zor::updatecheck::detail::getRunningWorkerCount(), 0);
    EXPECT_EQ(names.abandoned.load(), 1);
}
