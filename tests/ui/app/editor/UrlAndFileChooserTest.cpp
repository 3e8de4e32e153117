// Programs handed over as URLs are read in the background with limits; program files are
// chosen through the file-chooser seam.

#include "EditorTestSupport.h"
#include "ui/app/AppTestSupport.h"

#include "engine/ZorCore.h"
#include "platform/FileChooser.h"
#include "ui/app/UrlProgramFetcher.h"

#include <atomic>
#include <functional>

namespace
{
using app_test::fixtureName;
using app_test::fixtureProgram;
using zor::test::runMessageLoopUntil;

// A one-connection-at-a-time HTTP server on the loopback interface: it answers every
// request with `body`, or never answers when silent.
class LoopbackServer : private juce::Thread
{
public:
    LoopbackServer (juce::MemoryBlock replyBody, bool silentServer)
        : juce::Thread ("LoopbackServer"), body (std::move (replyBody)), silent (silentServer)
    {
        for (port = 47300; port < 47400 && ! listener.createListener (port, "127.0.0.1"); ++port) {}
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (20000); // a thread outliving the wait would be killed, ending the program
    }

    juce::URL url() const { return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/program.zorprog"); }

    // Connections accepted so far.
    std::atomic<int> connections { 0 };

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                return;
            ++connections;
            char request[4096];
            client->read (request, sizeof (request), false);
            if (silent)
            {
                // Holds the connection without a word until the client lets go of it (or the
                // server stops), then takes the next one.
                char byte;
                for (;;)
                {
                    const int ready = threadShouldExit() ? -1 : client->waitUntilReady (true, 20);
                    if (ready < 0 || (ready > 0 && client->read (&byte, 1, false) <= 0))
                        break;
                }
                continue;
            }
            const auto header = "HTTP/1.0 200 OK\r\nContent-Type: application/xml\r\nContent-Length: "
                                + juce::String ((int) body.getSize()) + "\r\nConnection: close\r\n\r\n";
            client->write (header.toRawUTF8(), (int) header.getNumBytesAsUTF8());
            client->write (body.getData(), (int) body.getSize());
        }
    }

    juce::StreamingSocket listener;
    int port = 0;
    juce::MemoryBlock body;
    bool silent;
};

struct Received
{
    std::atomic<int> count { 0 };
    std::unique_ptr<juce::XmlElement> last;

    UrlProgramFetcher::Receiver receiver()
    {
        return [this] (std::unique_ptr<juce::XmlElement> tree) {
            last = std::move (tree);
            ++count;
        };
    }
};

juce::MemoryBlock textBlock (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

TEST (UrlProgramFetcher, AProgramServedOverHttpArrivesOnTheMessageThread)
{
    juce::MemoryBlock program;
    ASSERT_TRUE (fixtureProgram.loadFileAsData (program));
    LoopbackServer server (program, false);

    Received received;
    UrlProgramFetcher fetcher ({}, received.receiver());
    fetcher.fetch (server.url());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return received.count > 0; }));
    ASSERT_NE (received.last, nullptr);
    EXPECT_TRUE (received.last->hasTagName ("ZORState"));
    auto expected = juce::parseXML (fixtureProgram);
    EXPECT_TRUE (received.last->isEquivalentTo (expected.get(), false));
}

TEST (UrlProgramFetcher, ALocalFileUrlArrives)
{
    Received received;
    UrlProgramFetcher fetcher ({}, received.receiver());
    fetcher.fetch (juce::URL (fixtureProgram));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return received.count > 0; }));
    EXPECT_TRUE (received.last->hasTagName ("ZORState"));
}

TEST (UrlProgramFetcher, AnAddressThatNeverAnswersCostsNoWait)
{
    LoopbackServer server ({}, true);
    Received received;
    UrlProgramFetcher::Limits limits;
    limits.connectionTimeoutMs = 1000;
    limits.totalTimeMs = 2000;

    {
        // The read gives up by itself within its limits (two seconds; without them the
        // framework's own time-out would end it after thirty).
        UrlProgramFetcher fetcher (limits, received.receiver());
        fetcher.fetch (server.url());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return fetcher.getNumPending() == 0; }, 15000));
        EXPECT_EQ (received.count, 0);
    }

    // With the default limits (8 s to connect, 20 s in all) the read is still under way when
    // fetch returns: the caller never waits for it.
    UrlProgramFetcher fetcher ({}, received.receiver());
    const int connectionsBefore = server.connections.load();
    fetcher.fetch (server.url());
    EXPECT_EQ (fetcher.getNumPending(), 1);

    // Closing while the read hangs on the connection: the read is cancelled, not waited out
    // (the closing wait gives up after 3 s and would leave the read pending).
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.connections.load() > connectionsBefore; }));
    fetcher.cancelAll();
    EXPECT_EQ (fetcher.getNumPending(), 0);
    runMessageLoopUntil ([] { return false; }, 50);
    EXPECT_EQ (received.count, 0);
}

struct BadContent
{
    const char* name;
    juce::String text;
    size_t maxBytes;
};

class UrlProgramFetcherRefuses : public ::testing::TestWithParam<BadContent> {};

TEST_P (UrlProgramFetcherRefuses, ContentThatIsNoProgram)
{
    const auto& c = GetParam();
    LoopbackServer server (textBlock (c.text), false);
    Received received;
    UrlProgramFetcher::Limits limits;
    limits.maxBytes = c.maxBytes;
    UrlProgramFetcher fetcher (limits, received.receiver());
    fetcher.fetch (server.url());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return fetcher.getNumPending() == 0; }));
    runMessageLoopUntil ([] { return false; }, 50); // a result would have been posted by now
    EXPECT_EQ (received.count, 0);
}

INSTANTIATE_TEST_SUITE_P (
    Table, UrlProgramFetcherRefuses,
    ::testing::Values (
        BadContent { "NotXml", "this is no program", 1 << 20 },
        BadContent { "Empty", "", 1 << 20 },
        BadContent { "EntityExpansion",
                     "<?xml version=\"1.0\"?><!DOCTYPE z [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                     "<ZORState>&b;</ZORState>", 1 << 20 },
        BadContent { "LargerThanTheCap", "<ZORState>" + juce::String::repeatedString ("x", 5000) + "</ZORState>", 4096 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (FileChooserSeam, LoadingAProgramFileAsksTheSeamAndLoadsTheAnswer)
{
    ZorAudioProcessor processor;
    zor::platform::FileChooserRequest asked;
    juce::File answer = fixtureProgram;
    zor::platform::setFileChooserHandler ([&] (const zor::platform::FileChooserRequest& request,
                                               zor::platform::FileChooserCallback callback) {
        asked = request;
        callback (answer);
    });

    // Cancelled: nothing changes.
    const auto before = processor.getCurrentProgramName();
    answer = juce::File();
    processor.loadCurrentProgramWithUI();
    EXPECT_EQ (asked.mode, zor::platform::FileChooserRequest::Mode::open);
    EXPECT_EQ (asked.title, "Select the program file to load...");
    EXPECT_EQ (processor.getCurrentProgramName(), before);

    answer = fixtureProgram;
    processor.loadCurrentProgramWithUI();
    EXPECT_EQ (processor.getCurrentProgramName(), fixtureName);
    EXPECT_EQ (juce::String (processor.engine->program.name), fixtureName);

    zor::platform::setFileChooserHandler ({});
}
} // namespace
