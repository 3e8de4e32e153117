// Uploading against the loopback server: the question, the upload and its result, cancel.
// The task's progress window needs a display; its sending part is driven here on a thread of
// the test's own, as the task's thread drives it.

#include "MainViewTestSupport.h"
#include "support/online/LoopbackServer.h"

#include "online/OnlineConfig.h"

#include <thread>

using namespace mainview_test;

namespace
{
class Upload : public MainViewTest
{
protected:
    static test::LoopbackServer& server()
    {
        static test::LoopbackServer instance;
        return instance;
    }

    void SetUp() override
    {
        MainViewTest::SetUp();
        ASSERT_TRUE (server().isRunning()) << "python3 and the loopback server are needed";
        server().reset();
        config = std::make_unique<zor::online::ScopedServiceConfig> (server().makeConfig());
        proc().setUserName ("ann");
        proc().setTripKey ("trip-123");
    }
    void TearDown() override
    {
        config.reset();
        EXPECT_TRUE (zor::online::waitForRunningExchanges (20000));
        MainViewTest::TearDown();
    }

    int uploadRequests()
    {
        int n = 0;
        for (auto& r : server().getRequests())
            n += r.path.startsWith ("/upload") ? 1 : 0;
        return n;
    }

    struct Result
    {
        std::atomic<int> calls { 0 }, succeeded { -1 }, cancelled { -1 };
    };
    static UploadSender::ResultCallback recordInto (Result& r)
    {
        return [&r] (bool ok, bool cancelled) {
            r.succeeded = ok ? 1 : 0;
            r.cancelled = cancelled ? 1 : 0;
            ++r.calls;
        };
    }

    // Starts an upload the server holds for two minutes (with limits longer still), on a thread
    // of its own, and waits until the server has its request; `stop` must then end it: the
    // sending thread returns within a bound that only an upload left to run out reaches.
    void stopStalledUpload (const std::function<void (UploadSender&)>& stop)
    {
        server().addRule ({ { "path", "/upload" }, { "behaviour", "stall" }, { "seconds", 120 } });
        const zor::online::ScopedServiceConfig patient (server().makePatientConfig());
        UploadSender sender (&proc(), view->startUploadToken());
        Result result;
        std::atomic<bool> returned { false };
        std::thread worker ([&] { sender.send (recordInto (result)); returned = true; });
        ASSERT_TRUE (runMessageLoopUntil ([&] { return uploadRequests() == 1; }));

        stop (sender);
        const bool ended = runMessageLoopUntil ([&] { return returned.load(); });
        worker.join();
        ASSERT_TRUE (ended);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return result.calls.load() > 0; }));
        EXPECT_EQ (result.cancelled.load(), 1);
    }

    std::unique_ptr<zor::online::ScopedServiceConfig> config;
};
} // namespace

TEST_F (Upload, TheQuestionAndItsNo)
{
    view->handleButton (&view->upload);
    auto* alert = alertOver (*view);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Upload your program");
    EXPECT_EQ (alert->getMessageLabel().getText(), "You can upload your program only. Do you agree?");
    EXPECT_EQ (alert->getNumButtons(), 2);
    alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoop (300);
    EXPECT_EQ (uploadRequests(), 0);
}

TEST_F (Upload, SendsTheProgramAndReportsOnTheMessageThread)
{
    UploadSender sender (&proc(), view->startUploadToken());
    Result result;
    std::thread worker ([&] { sender.send (recordInto (result)); });
    worker.join();
    // Posted, not called on the sending thread.
    EXPECT_EQ (result.calls.load(), 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return result.calls.load() > 0; }));
    EXPECT_EQ (result.succeeded.load(), 1);
    EXPECT_EQ (result.cancelled.load(), 0);
    ASSERT_EQ (uploadRequests(), 1);
    EXPECT_TRUE (server().getRequests()[0].bodyText().contains ("<ZORState"));
}

TEST_F (Upload, CancelStopsTheRequestAndMarksItsResult)
{
    stopStalledUpload ([] (UploadSender& sender) { sender.cancel(); });
    // No error alert for a request the user stopped.
    runMessageLoop (100);
    EXPECT_EQ (alertOver (*view), nullptr);
}

TEST_F (Upload, ClosingTheViewCancelsItsUpload)
{
    stopStalledUpload ([this] (UploadSender&) { view.reset(); });
}
