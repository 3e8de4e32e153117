// The release update check: version comparison, the reply, the once-a-day rule, the alert
// and its answers, and the worker against the loopback server.

#include "OnlineTestSupport.h"

#include "online/UpdateCheck.h"
#include "online/WebPageOpener.h"
#include "platform/AppGroupContainer.h"
#include "support/Alerts.h"

using online_test::json;
using zor::test::runMessageLoop;
using zor::test::runMessageLoopUntil;
namespace uc = zor::updatecheck;

// Parts are compared as numbers, so 1.50.100 is newer than 1.50.91, although as text "91" would
// sort after "100". A missing part counts as zero: 1.2 and 1.2.0 are equal, and a trailing .0 does
// not make a release newer.
TEST(UpdateVersion, ComparesPartsAsNumbers)
{
    struct Case
    {
        const char* installed;
        const char* latest;
        bool newer;
    };
    // Letters directly after a number are accepted, as in "2.0beta", but a space before them makes
    // the whole text malformed. The twenty-digit case is beyond what 64 bits can hold; it has to
    // be refused rather than wrap or clamp to some large version.
    const Case cases[] = {
        { "1.50.91", "1.50.100", true },
        { "1.50.91", "1.50.91.0", false },
        { "1.50.91", "1.50.91", false },
        { "1.2", "1.2.0", false },
        { "1.50", "1.50.1", true },
        { "1.50.91", "2.0beta", true },
        { "1.50.91", "1.50.90", false },
        { "1.50.91", "1.49.200", false },
        { "1.50.91", "10", true },
        // Malformed latest texts never count as newer.
        { "1.50.91", "", false },
        { "1.50.91", "v2.0", false },
        { "1.50.91", "2..0", false },
        { "1.50.91", "2.0.", false },
        { "1.50.91", "99999999999999999999", false },
        { "1.50.91", "2.0 beta", false },
        { "1.50.91", "<script>", false },
        { "1.50.91", "-1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(uc::detail::isNewerVersion(c.installed, c.latest), c.newer) << c.installed << " vs " << c.latest;
}

TEST(UpdateReply, ReadsPagesAndThePlatformsVersion)
{
    // The text "null" as an address is read as no address. The dialog depends on this, since an
    // empty page is what makes it turn to the other one. With no entry for this platform, the mac
    // version is taken.
    auto info = uc::detail::parseReleaseInfo(R"({"productPageUrl": "https://p.example/zor3", "downloadPageUrl": "null",
                                                 "latest": {"mac": {"version": "1.60.0"}}})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->productPageUrl, "https://p.example/zor3");
    EXPECT_EQ(info->downloadPageUrl, "");
    EXPECT_EQ(info->latestVersion, "1.60.0");

    // This platform's own entry wins when the reply has one.
    info = uc::detail::parseReleaseInfo(R"({"latest": {"mac": {"version": "1.60.0"}, "linux": {"version": "1.55.2"}}})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->latestVersion, "1.55.2");
    EXPECT_EQ(info->productPageUrl, "");

    // An object without any version still parses. Its version is empty, which the comparison above
    // never takes for newer, so such a reply ends without an offer.
    info = uc::detail::parseReleaseInfo(R"({"latest": {}})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->latestVersion, "");

    // Text that is not a complete JSON object gives no value at all, even when it is valid JSON,
    // such as an array or a string.
    for (auto* text : { "", "[]", "not json", "\"text\"", "{\"latest\": " })
        EXPECT_FALSE(uc::detail::parseReleaseInfo(text).has_value()) << text;

    // Both trailing slashes of the base address are dropped, so the joined path has single
    // slashes.
    EXPECT_EQ(uc::detail::makeReleaseAddress("https://r.example//", "zor3"), "https://r.example/products/zor3/release");
}

TEST(UpdatePageOpener, OnlyStrictHttpsAddressesAsOneArgument)
{
    struct Case
    {
        const char* url;
        bool opened;
    };
    // Query and fragment characters such as ?, & and # must pass, while spaces, quotes, shell
    // characters and a user name before the host are refused.
    const Case cases[] = {
        { "https://zor3.example/download?ver=1.60&os=linux#top", true },
        { "http://zor3.example/download", false },
        { "https://zor3.example/a b", false },
        { "https://zor3.example/$(reboot)", false },
        { "https://zor3.example/`id`", false },
        { "https://zor3.example/a;b", false },
        { "https://zor3.example/'quoted'", false },
        { "https://user@zor3.example/", false },
        { "file:///etc/passwd", false },
        { "--help", false },
        { "https://", false },
    };
    for (const auto& c : cases)
    {
        // Refusal is an empty list. An accepted address has to come back unchanged as the single
        // element after the program name.
        const auto command = zor::online::makeOpenCommand(c.url);
        if (c.opened)
            EXPECT_EQ(command, juce::StringArray("xdg-open", c.url));
        else
            EXPECT_TRUE(command.isEmpty()) << c.url;
    }
}

// Puts the update check on a fake clock, a recording page opener and a fresh settings folder, so
// the tests can move time by days and see which page would have been opened.
class UpdateCheck : public online_test::ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        container = zor::platform::SystemAppGroupContainer().getContainerFolder();
        ASSERT_TRUE(container.createDirectory());
        // Settings left by an earlier test would count as a recent prompt or a skipped version,
        // and the dialogs expected here would not appear.
        container.getChildFile("ZOR3").deleteRecursively();
        anchor.setSize(1200, 800);
    }

    // Alerts are closed first, then the workers are waited for, and the server goes last, because
    // a running worker may still be talking to it. The loop ends because Escape removes the alert
    // it is sent to.
    void TearDown() override
    {
        // Close any alert left open.
        while (auto* a = alert())
            a->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_TRUE(runMessageLoopUntil([] { return uc::detail::getRunningWorkerCount() == 0; }));
        ServerTest::TearDown();
    }

    q7juce::Q7AlertComponent* alert() { return zor::test::alertOver(anchor); }

    // The two marker texts let a failed expectation show whether the key was never stored or the
    // file could not be opened.
    juce::String setting(const char* key)
    {
        auto s = uc::openSettingsFile();
        return s != nullptr ? s->getValue(key, "<missing>") : juce::String("<no file>");
    }

    // Saves at once, so that the code under test finds the value when it opens the file itself. A
    // failed assertion here leaves this helper but not the calling test.
    void setSetting(const char* key, const juce::String& value)
    {
        auto s = uc::openSettingsFile();
        ASSERT_NE(s, nullptr);
        s->setValue(key, value);
        s->saveIfNeeded();
    }

    // The two pages differ, so a test can tell which of them was opened.
    static uc::detail::ReleaseInfo release(const juce::String& version)
    {
        return { version, "https://zor3.example/product", "https://zor3.example/download" };
    }

    juce::File container;
    juce::Component anchor;
    // Milliseconds. It is declared before the clock that reads it, as is the list before the
    // opener that fills it, so both outlive the callbacks that refer to them.
    juce::int64 fakeNow = 1'700'000'000'000;
    // The callback reads the member at every call, so a test moves time just by adding to fakeNow.
    zor::online::ScopedClock clock { [this] { return fakeNow; } };
    juce::Array<juce::StringArray> opened;
    // Records the command instead of starting a browser, and reports success.
    zor::online::ScopedWebPageOpener opener { [this](const juce::StringArray& args) {
        opened.add(args);
        return true;
    } };
};

TEST_F(UpdateCheck, SettingsFileLiesInTheContainersZor3Folder)
{
    setSetting(uc::skippedVersionKey, "1.0");
    const auto file = container.getChildFile("ZOR3").getChildFile("ZOR3UpdateCheck.settings");
    ASSERT_TRUE(file.existsAsFile());
    auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    // Key names are compared ignoring case.
    EXPECT_EQ(uc::openSettingsFile()->getValue("SKIPPEDUPDATEVERSION"), "1.0");
}

TEST_F(UpdateCheck, PromptedRecentlyMeansLessThanADayAgo)
{
    struct Case
    {
        const char* stored;
        juce::int64 offsetFromNow;  // now - stored
        bool recent;
    };
    // This has to come before the loop, which stores a value in every round.
    EXPECT_FALSE(uc::wasPromptedRecently());  // nothing stored
    // The limit is exact: 86399999 ms is one millisecond short of a day and still recent, 86400000
    // ms no longer is. Zero and unreadable text count as never prompted.
    const Case cases[] = {
        { nullptr, 0, true },
        { nullptr, 86399999, true },
        { nullptr, 86400000, false },
        { nullptr, -5 * 86400000LL, true },  // a time in the future counts as recent
        { "0", 0, false },
        { "garbage", 0, false },
    };
    for (const auto& c : cases)
    {
        // Rows without a stored text get one worked out from the fake time. An offset of minus
        // five days gives now + 432000000, a time in the future.
        const auto stored = c.stored != nullptr ? juce::String(c.stored) : juce::String(fakeNow - c.offsetFromNow);
        setSetting(uc::lastPromptKey, stored);
        EXPECT_EQ(uc::wasPromptedRecently(), c.recent) << stored;
    }
}

TEST_F(UpdateCheck, DialogAnswersAndTheOnceADayRule)
{
    // The steps below build on each other: each one depends on the prompt time and skipped version
    // stored before it and on how far fakeNow has moved since.
    uc::detail::showUpdateDialog(anchor, release("1.60.0"), "1.50.91");
    auto* a = alert();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTitleLabel().getText(), "Update Available");
    EXPECT_EQ(a->getMessageLabel().getText(),
              "A newer version of ZOR3 is available.\n\nInstalled: 1.50.91\nLatest: 1.60.0");
    // Button numbers start at 1.
    ASSERT_EQ(a->getNumButtons(), 3);
    EXPECT_EQ(a->getButton(1).getButtonText(), "Download");
    EXPECT_EQ(a->getButton(2).getButtonText(), "Skip this version");
    EXPECT_EQ(a->getButton(3).getButtonText(), "Close");
    EXPECT_EQ(setting(uc::lastPromptKey), juce::String(fakeNow));  // stored when shown

    // Escape picks Close: the time is stored again, nothing else.
    fakeNow += 1000;
    a->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(setting(uc::lastPromptKey), juce::String(fakeNow));
    EXPECT_EQ(setting(uc::skippedVersionKey), "<missing>");
    EXPECT_TRUE(opened.isEmpty());

    // Within a day: no dialog.
    fakeNow += 86399999;
    // The day runs from the answer, not from the showing. Counted from the showing, 1000 +
    // 86399999 = 86400999 ms have passed, which would already allow a new dialog.
    uc::detail::showUpdateDialog(anchor, release("1.60.0"), "1.50.91");
    EXPECT_EQ(alert(), nullptr);

    // A day later: shown; "Skip this version" stores the version.
    fakeNow += 1;
    uc::detail::showUpdateDialog(anchor, release("1.60.0"), "1.50.91");
    ASSERT_NE(alert(), nullptr);
    alert()->buttonClicked(&alert()->getButton(2));
    EXPECT_EQ(setting(uc::skippedVersionKey), "1.60.0");

    // The skipped version never prompts again; a different one does, and Download opens the
    // product page.
    fakeNow += 2 * 86400000LL;
    // Two days have passed, so the skipped version alone keeps the dialog away. This silent call
    // must not store a prompt time either, or the 1.61.0 dialog right after it would be held back.
    uc::detail::showUpdateDialog(anchor, release("1.60.0"), "1.50.91");
    EXPECT_EQ(alert(), nullptr);
    uc::detail::showUpdateDialog(anchor, release("1.61.0"), "1.50.91");
    ASSERT_NE(alert(), nullptr);
    // Return picks Download.
    alert()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], juce::StringArray("xdg-open", "https://zor3.example/product"));
    EXPECT_EQ(setting(uc::skippedVersionKey), "1.60.0");

    // Without a product page the download page opens; an unsafe address opens nothing.
    fakeNow += 2 * 86400000LL;
    uc::detail::showUpdateDialog(anchor, { "1.62.0", "", "https://zor3.example/download" }, "1.50.91");
    alert()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    fakeNow += 2 * 86400000LL;
    // The refused product page is not replaced by another address, as the download page is empty
    // here. The list therefore stays at two entries.
    uc::detail::showUpdateDialog(anchor, { "1.63.0", "https://zor3.example/$(id)", "" }, "1.50.91");
    alert()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], juce::StringArray("xdg-open", "https://zor3.example/download"));

    // Disabled: no dialog.
    fakeNow += 2 * 86400000LL;
    setSetting(uc::disabledKey, "1");
    // The time has run out and 1.70.0 is not the skipped version, so nothing but the disabled key
    // can stop this dialog.
    uc::detail::showUpdateDialog(anchor, release("1.70.0"), "1.50.91");
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(UpdateCheck, WorkerAsksTheServiceAndOffersANewerRelease)
{
    server.setRelease(json(
        { { "productPageUrl", "https://zor3.example/product" },
          { "downloadPageUrl", "null" },
          { "latest", json({ { "mac", json({ { "version", "1.50.100" } }) } }) } }));

    uc::maybeStartUpdateCheck(anchor, "zor3", "1.50.91");
    // The worker's result reaches the dialog through the message loop, so the test has to run the
    // loop while it waits.
    ASSERT_TRUE(runMessageLoopUntil([&] { return alert() != nullptr; }));
    EXPECT_TRUE(alert()->getMessageLabel().getText().endsWith("Latest: 1.50.100"));

    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/products/zor3/release");

    // Asked within the day: the next start sends nothing.
    alert()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    uc::maybeStartUpdateCheck(anchor, "zor3", "1.50.91");
    // The once-a-day rule is applied before a worker starts, so the count can be checked right
    // after the call, without waiting.
    EXPECT_EQ(uc::detail::getRunningWorkerCount(), 0);
    EXPECT_EQ(server.getRequests().size(), 1);
}

TEST_F(UpdateCheck, ReplyCasesThatOfferNothing)
{
    struct Case
    {
        const char* name;
        juce::var rule;
    };
    // 9.0 is above the installed 1.50.91, so in the error status case the status itself must be
    // what rejects the reply.
    const juce::String newer = R"({"latest": {"mac": {"version": "9.0"}}})";
    const Case cases[] = {
        { "error status", json({ { "status", 503 }, { "body", newer } }) },
        { "HTML page", json({ { "body", "<html>maintenance</html>" } }) },
        { "empty body", json({ { "body", "" } }) },
        { "not an object", json({ { "body", "[{\"version\": \"9.0\"}]" } }) },
        { "no version", json({ { "body", "{\"latest\": {}}" } }) },
        { "same version", json({ { "body", R"({"latest": {"mac": {"version": "1.50.91"}}})" } }) },
        { "malformed version", json({ { "body", R"({"latest": {"mac": {"version": "9.0; rm -rf"}}})" } }) },
        { "closed connection", json({ { "behaviour", "close" } }) },
        { "stalled", json({ { "behaviour", "stall" }, { "seconds", 20 } }) },
    };
    auto config = server.makeConfig();
    // The stalled case would hold the connection for 20 seconds; this limit ends it after 1.5.
    config.releaseLimits.totalTimeoutMs = 1500;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        server.reset();
        server.addRule(c.rule, "/products/");
        // Called directly on the test's thread, so neither a dialog nor the once-a-day rule plays
        // a part.
        EXPECT_FALSE(uc::detail::findNewerRelease(config, "zor3", "1.50.91", {}).has_value());
    }
    server.reset();
    server.addRule({ { "path", "/products/" }, { "body", newer } });
    // The counterpart: with the same limits and a plain reply the release is found, so the cases
    // above failed because of their replies and not the setup.
    EXPECT_TRUE(uc::detail::findNewerRelease(config, "zor3", "1.50.91", {}).has_value());
}

TEST_F(UpdateCheck, NothingHappensWhenDisabledUnconfiguredOrTheEditorIsGone)
{
    server.setRelease(json(
        { { "latest", json({ { "mac", json({ { "version", "9.0" } }) } }) } }));

    // Disabled: no request at all.
    setSetting(uc::disabledKey, "true");
    uc::maybeStartUpdateCheck(anchor, "zor3", "1.50.91");
    EXPECT_EQ(uc::detail::getRunningWorkerCount(), 0);
    // Without this the remaining steps would stop at the disabled rule and prove nothing.
    setSetting(uc::disabledKey, "false");

    // The build's defaults name hosts that cannot exist: nothing is sent.
    {
        auto defaults = zor::online::getBuildConfig();
        // Replaces the configuration until the end of this block; the last step needs the loopback
        // server again.
        zor::online::ScopedServiceConfig unconfigured(defaults);
        EXPECT_TRUE(defaults.releaseBaseUrl.contains(".invalid"));
        uc::maybeStartUpdateCheck(anchor, uc::getProductId(), uc::getInstalledVersion());
        EXPECT_EQ(uc::detail::getRunningWorkerCount(), 0);
    }
    EXPECT_TRUE(server.getRequests().isEmpty());

    // The editor closes before the reply arrives: no dialog, nothing stored.
    server.addRule({ { "path", "/products/" }, { "delay", 0.5 },
                     { "body", R"({"latest": {"mac": {"version": "9.0"}}})" } });
    {
        // Destroyed at the end of the block, while the worker still waits out the half second
        // before the reply.
        juce::Component editor;
        uc::maybeStartUpdateCheck(editor, "zor3", "1.50.91");
        EXPECT_EQ(uc::detail::getRunningWorkerCount(), 1);
    }
    ASSERT_TRUE(runMessageLoopUntil([] { return uc::detail::getRunningWorkerCount() == 0; }));
    // The worker may have left a message for the dialog behind when it ended; this gives it time
    // to be delivered.
    runMessageLoop(100);
    EXPECT_EQ(server.getRequests().size(), 1);
    EXPECT_EQ(setting(uc::lastPromptKey), "<missing>");
}
