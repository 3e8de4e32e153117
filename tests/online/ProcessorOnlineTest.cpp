// The processor's patch arrays, fetch thread, download, delete and upload, against the
// loopback server.

#include "OnlineTestSupport.h"

#include "engine/ZorCore.h"
#include "processor/ProgramXml.h"
#include "support/Alerts.h"

#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using online_test::json;
using zor::test::runMessageLoop;
using zor::test::runMessageLoopUntil;

namespace
{
// Keeps the callbacks as text in the order they arrive, so a test can compare the last one in full
// or count them by kind.
struct PatchListener : ZorAudioProcessor::Listener
{
    juce::StringArray calls;
    void patchListFetched() override { calls.add("fetched"); }
    void patchDownloaded(int32_t i) override { calls.add("downloaded " + juce::String(i)); }
    void patchDownloadFailed(int32_t i, const juce::String& m) override { calls.add("downloadFailed " + juce::String(i) + " " + m); }
    void patchDeleted(const juce::String& id) override { calls.add("deleted " + id); }
    void patchDeleteFailed(const juce::String& id, const juce::String& m) override { calls.add("deleteFailed " + id + " " + m); }
    // Counts by the start of the text: "downloaded" leaves out "downloadFailed", while "download"
    // takes in both. Tests compare a count taken before an action with a later one, so earlier
    // callbacks do not disturb them.
    int count(const juce::String& prefix) const
    {
        int n = 0;
        for (auto& c : calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// The record holds the MD5 of the trip key, not the key itself. The default matches the "trip-123"
// that tests give the processor, so such a record counts as its own; another key makes it somebody
// else's. The patchMD5 here is just a label built from the uuid, not a digest of any program.
juce::var patchJson(const juce::String& name, const juce::String& uuid, const juce::String& author = "ann",
                    const juce::String& tripKey = "trip-123")
{
    return json({ { "programName", name },
                                          { "authorName", author },
                                          { "tripKeyMD5", juce::MD5(tripKey.toUTF8()).toHexString() },
                                          { "comment", "" },
                                          { "uuid", uuid },
                                          { "uploadDate", "2024-01-01" },
                                          { "patchMD5", "md5-" + uuid },
                                          { "s3Path", "patches/" + uuid + ".zorprog" } });
}

// Reduces a patch array to its program names, so one comparison checks both which records are
// there and their order.
juce::StringArray names(const zor::online::PatchArray& patches)
{
    juce::StringArray out;
    for (auto& p : patches)
        out.add(p.programName);
    return out;
}
} // namespace

// Gives each test a fresh processor with a recording listener and a clock the test moves by hand.
// A test that deletes the processor itself must remove the listener first, because TearDown skips
// that step once the pointer is null.
class ProcessorOnline : public online_test::ServerTest
{
protected:
    void SetUp() override
    {
        ::setenv("ZOR_CREDENTIAL_STORE", "memory", 1);
        // The base fixture is set up before the processor is made and torn down after it is
        // deleted, so the processor lives wholly inside the server's lifetime.
        ServerTest::SetUp();
        processor = std::make_unique<ZorAudioProcessor>();
        processor->addListener(&listener);
    }

    void TearDown() override
    {
        // Several tests delete the processor as part of what they check, so it may already be null
        // here.
        if (processor != nullptr)
            processor->removeListener(&listener);
        processor.reset();
        ServerTest::TearDown();
    }

    // Starts a fetch and waits for its notification.
    bool fetch()
    {
        // The count is taken before the start, so the wait below ends on this fetch's notification
        // and not on an earlier one. The result is false both when no fetch is due and when no
        // notification comes in time, so a fetch that fails silently cannot be awaited with this
        // helper.
        const int before = listener.count("fetched");
        if (!processor->fetchPatchListIfDue())
            return false;
        return runMessageLoopUntil([&] { return listener.count("fetched") > before; });
    }

    std::unique_ptr<ZorAudioProcessor> processor;
    PatchListener listener;
    // Declared before the clock, which reads it through this fixture each time it is asked; adding
    // to it moves time on at once, without waiting.
    juce::int64 fakeNow = 1'700'000'000'000;
    zor::online::ScopedClock clock { [this] { return fakeNow; } };
};

TEST_F(ProcessorOnline, RefetchOnlyAfterAListWithRecordsIsOlderThan299999Ms)
{
    // An empty list does not count: the next opening fetches again.
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(processor->allPatches.isEmpty());
    // The time stays 0 after an empty list, which is why the fetch after a step of just 1 ms is
    // due.
    EXPECT_EQ(processor->lastPatchFetchMs.load(), 0);
    fakeNow += 1;

    server.addPatch(patchJson("One", "u1"));
    server.addPatch(patchJson("Two", "u2"));
    ASSERT_TRUE(fetch());
    EXPECT_EQ(names(processor->allPatches), juce::StringArray("One", "Two"));
    EXPECT_EQ(names(processor->filteredPatches), juce::StringArray("One", "Two"));
    EXPECT_EQ(processor->lastPatchFetchMs.load(), fakeNow);

    // With the last fetch at time T, T + 299999 is still too early and T + 300000 is due; the two
    // steps here test both sides of that limit.
    fakeNow += 299999;
    EXPECT_FALSE(processor->fetchPatchListIfDue());
    fakeNow += 1;
    ASSERT_TRUE(fetch());

    // A failed fetch (error status) changes nothing and tells nobody; the time stays.
    const auto lastFetch = processor->lastPatchFetchMs.load();
    // The body is a valid empty list, so the status alone must make the fetch fail. Were it taken
    // as a list, the two records would be lost.
    server.addRule({ { "path", "/patches" }, { "status", 500 }, { "body", "[]" } });
    fakeNow += 300000;
    ASSERT_TRUE(processor->fetchPatchListIfDue());
    const int notifications = listener.count("fetched");
    // A failed fetch sends nothing to wait for, so the test waits for the thread to end and then
    // runs the message loop a little longer. A notification posted by mistake would have arrived
    // by then.
    runMessageLoopUntil([&] { return !processor->fetchThread.isThreadRunning(); });
    runMessageLoop(100);
    EXPECT_EQ(listener.count("fetched"), notifications);
    EXPECT_EQ(processor->allPatches.size(), 2);
    EXPECT_EQ(processor->lastPatchFetchMs.load(), lastFetch);

    // A successful upload resets the time.
    server.clearRules();
    // Makes the list look just fetched, so that the fetch at the end is due because of the upload
    // and not because of its age.
    processor->lastPatchFetchMs.store(fakeNow);
    processor->setUserName("ann");
    processor->setTripKey("trip-123");
    const auto upload = processor->prepareUpload();
    // -1 means the completion callback has not run; it then becomes 1 for success or 0 for
    // failure.
    std::atomic<int> result { -1 };
    // The link is taken in the capture, which is evaluated on the test's thread before the worker
    // starts, so the worker never calls the processor for it.
    std::thread worker([&, link = processor->getUploadLink()] {
        ZorAudioProcessor::sendUpload(upload, link, [&](bool ok) { result = ok ? 1 : 0; });
    });
    // The message loop does not run during this join, so sendUpload must finish without waiting
    // for the message thread. The reset of the fetch time is seen only once the loop runs again,
    // hence the wait below.
    worker.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_TRUE(runMessageLoopUntil([&] { return processor->lastPatchFetchMs.load() == 0; }));
    EXPECT_TRUE(processor->fetchPatchListIfDue());
}

TEST_F(ProcessorOnline, AReplyThatIsNotAnArrayEmptiesAllButKeepsWhatTheBrowsersShow)
{
    server.addPatch(patchJson("Bass Lead", "u1"));
    server.addPatch(patchJson("Flute", "u2"));
    ASSERT_TRUE(fetch());
    // The match ignores case: "bass" finds "Bass Lead" and leaves out "Flute".
    processor->setPatchFilter("bass");
    ASSERT_EQ(names(processor->filteredPatches), juce::StringArray("Bass Lead"));

    // The reply is well-formed JSON, but an object with a list inside it is not itself a list.
    // Listeners are still told, so the fetch below returns true.
    server.addRule({ { "path", "/patches" }, { "body", "{\"patches\": []}" } });
    fakeNow += 300000;
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(processor->allPatches.isEmpty());
    EXPECT_EQ(names(processor->filteredPatches), juce::StringArray("Bass Lead"));
    EXPECT_EQ(processor->patchSearchText, "bass");

    // A good list again is filtered with the stored search text.
    server.clearRules();
    // Clearing the rules leaves the two earlier patches on the server, so the next reply has three
    // records, of which "Flute" fails the stored search. The clock need not move: the refused
    // reply did not renew the fetch time, so the list is still 300000 ms old.
    server.addPatch(patchJson("Sub bass", "u3"));
    ASSERT_TRUE(fetch());
    EXPECT_EQ(names(processor->filteredPatches), juce::StringArray("Bass Lead", "Sub bass"));
}

TEST_F(ProcessorOnline, SortNotifiesAndANewFilterRestoresReplyOrder)
{
    server.addPatch(patchJson("charlie", "u1"));
    server.addPatch(patchJson("Alpha", "u2"));
    server.addPatch(patchJson("bravo", "u3"));
    ASSERT_TRUE(fetch());

    const int before = listener.count("fetched");
    // The array is in its new order as soon as this returns, while the notification waits for the
    // message loop. Code that sorts can therefore read the result at once but must not expect its
    // listener to have run.
    processor->sortPatchList("programName", true);
    EXPECT_EQ(names(processor->filteredPatches), juce::StringArray("Alpha", "bravo", "charlie"));
    EXPECT_EQ(listener.count("fetched"), before);  // posted, not called
    ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("fetched") == before + 1; }));

    // Setting a filter builds the shown list anew in the order of the reply, so a sort does not
    // survive it.
    processor->setPatchFilter("");
    EXPECT_EQ(names(processor->filteredPatches), juce::StringArray("charlie", "Alpha", "bravo"));
}

TEST_F(ProcessorOnline, DownloadStoresTheTextInTheShownRecordOnlyAndLoadsIt)
{
    auto program = processor->createCurrentProgramXml();
    ASSERT_NE(program, nullptr);
    // Adding a text element appends to what is there, so the old name has to go first. The new
    // name later shows that the downloaded program was really loaded.
    ProgramXml::findPath(*program, { "CurrentProgram", "ZORProgram", "Name" })->deleteAllTextElements();
    ProgramXml::findPath(*program, { "CurrentProgram", "ZORProgram", "Name" })->addTextElement("From The Library");

    server.addPatch(patchJson("Remote", "u1"), program->toString());
    // This record's file path, "patches/empty", is requested from the server as
    // "/files/patches/empty", which the next rule answers with no content.
    server.addPatch(json({ { "programName", "Empty" }, { "uuid", "u2" }, { "s3Path", "patches/empty" } }));
    server.addRule({ { "path", "/files/patches/empty" }, { "body", "" } });
    ASSERT_TRUE(fetch());

    processor->downloadServerPatchData(0);
    // The one call that may be there is the "fetched" of the list; the download's own result needs
    // the message loop to run.
    EXPECT_TRUE(listener.calls.isEmpty() || listener.calls.size() == 1);  // nothing reported yet
    ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("downloaded") == 1; }));
    EXPECT_EQ(listener.calls.strings.getLast(), "downloaded 0");
    // The text goes into the shown copy of the record, and the full list stays without it. That is
    // why a new filter, which copies from the full list, loses the text and a later load needs
    // another download.
    EXPECT_EQ(processor->filteredPatches[0].programText, program->toString());
    EXPECT_TRUE(processor->allPatches[0].programText.isEmpty());

    // Already there: nothing is sent, the notification still comes.
    const int requestsBefore = server.getRequests().size();
    processor->downloadServerPatchData(0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("downloaded") == 2; }));
    EXPECT_EQ(server.getRequests().size(), requestsBefore);

    // Loading is immediate and uses the text already stored in the shown record.
    processor->loadServerPatch(0);
    EXPECT_EQ(processor->getCurrentProgramName(), "From The Library");

    processor->downloadServerPatchData(1);
    ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("downloadFailed") == 1; }));
    EXPECT_EQ(listener.calls.strings.getLast(), "downloadFailed 1 Downloaded size was 0.");

    // Out of range: nothing.
    processor->downloadServerPatchData(5);
    processor->downloadServerPatchData(-1);
    processor->loadServerPatch(7);
    runMessageLoop(100);
    // The prefix covers both outcomes: two "downloaded" and one "downloadFailed" make 3, so the
    // out-of-range calls added neither kind.
    EXPECT_EQ(listener.count("download"), 3);

    // A new filter drops the downloaded text.
    processor->setPatchFilter("");
    EXPECT_TRUE(processor->filteredPatches[0].programText.isEmpty());
}

// A planted program must not hang or crash whoever selects its row: the download job reads
// it through the safe reader and reports a refused text as a failed download.
TEST_F(ProcessorOnline, AHostileProgramIsAFailedDownloadAndNeverLoaded)
{
    struct Case
    {
        const char* name;
        juce::String text;
        // A part of the message that is expected after the common prefix, for the cases where the
        // cause is worth pinning down.
        const char* reason;
    };
    const Case cases[] = {
        { "processing instruction", "<?xml ?<?", "" },
        { "processing instruction in a program", "<ZORState><?x ?<?</ZORState>", "" },
        { "50,000 nested elements", juce::String::repeatedString("<a>", 50000) + juce::String::repeatedString("</a>", 50000),
          "nested more than 64 levels deep" },
        { "entity declaration", "<!DOCTYPE d [<!ENTITY e \"x\">]><ZORState>&e;</ZORState>", "declarations" },
        { "not XML", "{\"program\": 1}", "" },
    };
    for (int i = 0; i < (int) std::size(cases); ++i)
    {
        const juce::String uuid = "h" + juce::String(i);
        server.addPatch(patchJson(uuid, uuid), cases[i].text);
    }
    ASSERT_TRUE(fetch());
    // The loop below uses one index for both the case and the shown row, so the list must hold
    // exactly one row for each case, in the order they were added.
    ASSERT_EQ(processor->filteredPatches.size(), (int) std::size(cases));
    const auto nameBefore = processor->getCurrentProgramName();

    for (int i = 0; i < (int) std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // Taken anew for each case, so the wait ends on this row's failure and not on one left
        // from the row before.
        const int failures = listener.count("downloadFailed");
        processor->downloadServerPatchData(i);
        ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("downloadFailed") == failures + 1; }));
        const auto prefix = "downloadFailed " + juce::String(i) + " The downloaded program could not be read: ";
        EXPECT_TRUE(listener.calls.strings.getLast().startsWith(prefix)) << listener.calls.strings.getLast();
        EXPECT_TRUE(listener.calls.strings.getLast().contains(cases[i].reason));
        // A refused text is not kept in the record, so the load that follows has nothing to work
        // with and the current program keeps its name.
        EXPECT_TRUE(processor->filteredPatches[i].programText.isEmpty());
        processor->loadServerPatch(i);
        EXPECT_EQ(processor->getCurrentProgramName(), nameBefore);
    }
    EXPECT_EQ(listener.count("downloaded "), 0);
}

TEST_F(ProcessorOnline, DeleteRemovesEveryRecordOfThePatchOnlyOnSuccess)
{
    // Matches the trip key hash in both "u1" records but not in bob's, which was made from another
    // key.
    processor->setTripKey("trip-123");
    server.addPatch(patchJson("Mine", "u1"));
    server.addPatch(patchJson("Other", "u2", "bob", "bobs-key"));
    server.addPatch(patchJson("Mine again", "u1"));
    ASSERT_TRUE(fetch());

    // The row is an index into the shown list, but the answer names the patch by its uuid, which
    // still fits after rows have moved.
    processor->deleteServerPatch(1);  // bob's: refused by the server
    ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("deleteFailed") == 1; }));
    EXPECT_EQ(listener.calls.strings.getLast(), "deleteFailed u2 forbidden: ");
    EXPECT_EQ(processor->filteredPatches.size(), 3);

    // Row 0 has uuid "u1", and so does the third record. One successful delete takes both out of
    // both arrays, leaving 1 record of 3.
    processor->deleteServerPatch(0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("deleted") == 1; }));
    EXPECT_EQ(listener.calls.strings.getLast(), "deleted u1");
    EXPECT_EQ(names(processor->filteredPatches), juce::StringArray("Other"));
    EXPECT_EQ(names(processor->allPatches), juce::StringArray("Other"));

    // A server error is a failure: nothing is removed locally.
    server.addRule({ { "path", "/delete/" }, { "status", 500 }, { "body", "<html>oops</html>" } });
    // Row 0 is now bob's record, since the rows above it are gone. The error page is not JSON, so
    // the message is made from the status code.
    processor->deleteServerPatch(0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return listener.count("deleteFailed") == 2; }));
    EXPECT_EQ(listener.calls.strings.getLast(), "deleteFailed u2 The server reported an error (HTTP 500).");
    EXPECT_EQ(processor->allPatches.size(), 1);
}

TEST_F(ProcessorOnline, UploadSendsWhatWasGatheredOnTheMessageThread)
{
    processor->setUserName("");
    processor->setTripKey("");
    // A refusal comes back in the returned object, with a title and message ready to show; nothing
    // is sent.
    auto refused = processor->prepareUpload();
    EXPECT_FALSE(refused.canBeSent());
    EXPECT_EQ(refused.errorTitle, "Error");
    EXPECT_EQ(refused.errorMessage, "Cannot upload without your name and trip key. You need to specify your name "
                                    "and trip key in settings to upload your patch.");

    // The line feed shows the two uses of the name: the program's author ends at it and becomes
    // "Ann", while the request header carries the whole name in encoded form.
    processor->setUserName("Ann\nSecond line");
    processor->setTripKey("trip-123");
    processor->engine->program.comment = "a comment";
    const auto upload = processor->prepareUpload();
    ASSERT_TRUE(upload.canBeSent());
    // The author is set before the upload and stays; it is cut at the line feed.
    EXPECT_EQ(juce::String(processor->engine->program.author), "Ann");
    auto sent = juce::parseXML(upload.programXmlText);
    ASSERT_NE(sent, nullptr);
    // The digest travels twice, inside the program text and as a header, and the two must agree.
    EXPECT_EQ(ProgramXml::findPath(*sent, { "CurrentProgram", "ZORProgram", "PatchMD5" })->getAllSubText(), upload.patchMD5);
    EXPECT_EQ(upload.patchMD5.length(), 32);
    EXPECT_TRUE(upload.programXmlText.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    // The program changes after gathering; the worker sends what was gathered.
    processor->engine->program.comment = "changed later";
    std::atomic<int> result { -1 };
    std::thread worker([&, link = processor->getUploadLink()] {
        ZorAudioProcessor::sendUpload(upload, link, [&](bool ok) { result = ok ? 1 : 0; });
    });
    worker.join();
    ASSERT_EQ(result.load(), 1);

    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].bodyText(), upload.programXmlText);
    EXPECT_EQ(requests[0].header("comment"), "a%20comment");
    // The line feed is sent as %0A and the space as %20, so a name of two lines cannot break the
    // header.
    EXPECT_EQ(requests[0].header("author-name"), "Ann%0ASecond%20line");
    EXPECT_EQ(requests[0].header("patch-md5"), upload.patchMD5);

    // A failure reports false, after posting its alert to the open editor's view.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    auto* view = processor->getEditorComponent();
    ASSERT_NE(view, nullptr);
    server.addRule({ { "path", "/upload" }, { "status", 500 }, { "body", "{\"error\": \"Server down\"}" } });
    std::thread failing([&, link = processor->getUploadLink()] {
        ZorAudioProcessor::sendUpload(upload, link, [&](bool ok) { result = ok ? 1 : 0; });
    });
    // The alert has only been posted when the worker ends; it appears once the message loop runs,
    // in the wait below.
    failing.join();
    EXPECT_EQ(result.load(), 0);

    q7juce::Q7AlertComponent* alert = nullptr;
    ASSERT_TRUE(runMessageLoopUntil([&] { return (alert = zor::test::alertOver(*view)) != nullptr; }));
    EXPECT_EQ(alert->getTitleLabel().getText(), "Upload Error");
    EXPECT_EQ(alert->getMessageLabel().getText(), "Server down");
    EXPECT_EQ(alert->getNumButtons(), 1);
    // Answers the alert's single button, so that it is finished with before its editor is deleted.
    alert->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    editor.reset();
}

// The upload's thread reads nothing of the processor: the processor may go while the
// upload waits for its reply, and the upload then ends as stopped, with no alert.
TEST_F(ProcessorOnline, AnUploadOutlivesItsProcessor)
{
    server.addRule({ { "path", "/upload" }, { "behaviour", "stall" }, { "seconds", 20 } });
    processor->setUserName("ann");
    processor->setTripKey("trip-123");
    const auto upload = processor->prepareUpload();
    // Taken while the processor is alive; from here on the worker needs the link and the gathered
    // upload, not the processor.
    const auto link = processor->getUploadLink();

    std::atomic<int> result { -1 };
    std::thread worker([&] { ZorAudioProcessor::sendUpload(upload, link, [&](bool ok) { result = ok ? 1 : 0; }); });
    // The outcomes are kept and asserted only after the join. An assertion that failed earlier
    // would leave the test with a running std::thread, whose destructor ends the whole program.
    const bool sent = runMessageLoopUntil([&] { return server.getRequests().size() == 1; });
    processor->removeListener(&listener);
    processor.reset();
    const bool ended = runMessageLoopUntil([&] { return result.load() >= 0; });
    worker.join();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(ended);
    EXPECT_EQ(result.load(), 0);
    // Deleting the processor does two things to the link: it signals the stop that ends the
    // waiting request, and it clears the reference, so a late result finds no processor.
    EXPECT_TRUE(link.stopped.isCancelled());
    EXPECT_EQ(link.processor.get(), nullptr);
}

// The processor goes while its fetch waits for a name service that never answers.
TEST_F(ProcessorOnline, ClosingWhileTheNameLookupStallsEndsTheFetch)
{
    online_test::StalledNameService names;
    const auto scoped = names.install();
    // The server is addressed by name instead of by number, so that the fetch has to go through
    // the stalled lookup.
    const zor::online::ScopedServiceConfig stalled(online_test::configByName(server));

    ASSERT_TRUE(processor->fetchPatchListIfDue());
    ASSERT_TRUE(runMessageLoopUntil([&] { return names.started.load() == 1; }));
    processor->removeListener(&listener);
    processor.reset();
    // Checked without a wait: by the time the processor is deleted, its fetch must already have
    // given up the lookup.
    EXPECT_EQ(names.abandoned.load(), 1);
    EXPECT_EQ(listener.count("fetched"), 0);
}

TEST_F(ProcessorOnline, StoppingWhileTheServerStallsReturnsAtOnce)
{
    // Done first so that work on the wave tables does not count in the times measured below.
    ASSERT_TRUE(processor_test::waitForWaveTables(*processor));
    // The server holds every request for two minutes and the limits are longer still: only
    // the stop can end the requests before then.
    server.addRule({ { "path", "/" }, { "behaviour", "stall" }, { "seconds", 120 } });
    server.addPatch(patchJson("One", "u1"));
    const zor::online::ScopedServiceConfig patient(server.makePatientConfig());

    ASSERT_TRUE(processor->fetchPatchListIfDue());
    // Waits until the request has reached the server; stopping sooner would not test a fetch held
    // up by a reply.
    ASSERT_TRUE(runMessageLoopUntil([&] { return server.getRequests().size() == 1; }));
    ASSERT_TRUE(processor->fetchThread.isThreadRunning());

    auto started = juce::Time::getMillisecondCounterHiRes();
    processor->stopOnlineActivity();
    EXPECT_LT(online_test::elapsedMs(started), online_test::promptMs);
    EXPECT_FALSE(processor->fetchThread.isThreadRunning());

    // Deleting the processor with a fetch and a delete in flight.
    processor->allPatches.add({});
    processor->filteredPatches.add({});
    fakeNow += 1;
    // The stopped fetch stored no time, so another is due at once, and this one must start: a stop
    // does not bar later fetches.
    ASSERT_TRUE(processor->fetchPatchListIfDue());
    processor->deleteServerPatch(0);
    // Three requests in all: the fetch that was stopped, the new fetch and the delete.
    ASSERT_TRUE(runMessageLoopUntil([&] { return server.getRequests().size() == 3; }));
    started = juce::Time::getMillisecondCounterHiRes();
    processor->removeListener(&listener);
    processor.reset();
    EXPECT_LT(online_test::elapsedMs(started), online_test::promptMs);
    ASSERT_TRUE(zor::test::deliverPostedMessages());  // anything posted by then finds no processor
    EXPECT_EQ(listener.count("fetched"), 0);
}

// A list reply of one object with 200,000 keys (which a reader that looks each key up among
// the earlier ones took 15 s over, and one of 16 MB 40 minutes) is refused like any reply that
// is not a list of patches. One as large as the list's size cap allows, its fetch under way,
// ends with the processor.
TEST_F(ProcessorOnline, AListReplyOfManyKeysIsRefusedAndOneUnderWayEndsWithTheProcessor)
{
    server.addPatch(patchJson("One", "u1"));
    ASSERT_TRUE(fetch());

    server.addRule({ { "path", "/patches" }, { "behaviour", "keys" }, { "count", 200000 } });
    fakeNow += 300000;
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(processor->allPatches.isEmpty());
    EXPECT_EQ(names(processor->filteredPatches), juce::StringArray("One"));
    // The time is still that of the first fetch, 300000 ms ago, so a refused reply leaves the next
    // fetch due.
    EXPECT_EQ(processor->lastPatchFetchMs.load(), fakeNow - 300000);

    server.addRule({ { "path", "/patches" }, { "behaviour", "keys" }, { "count", 1300000 } });  // 15.8 MB
    fakeNow += 300000;
    const int fetched = listener.count("fetched");
    ASSERT_TRUE(processor->fetchPatchListIfDue());
    // The third request follows the good list and the refused one. Once it has arrived, the
    // processor is deleted with that fetch under way.
    ASSERT_TRUE(runMessageLoopUntil([&] { return server.getRequests().size() == 3; }));
    processor->removeListener(&listener);
    processor.reset();
    ASSERT_TRUE(zor::test::deliverPostedMessages());
    EXPECT_EQ(listener.count("fetched"), fetched);
}

// A fetch held in a step that does not notice its cancel (here a name lookup that keeps the
// thread until the test lets it go) is waited for only within a bound: the processor goes
// without it, and the fetch, let go, later ends on its own without reaching the processor.
TEST_F(ProcessorOnline, AFetchThatOutlastsTheStopsBoundIsLetGoAndNeverReachesTheProcessor)
{
    // Shared by the test and the lookup. Shared ownership keeps the event alive while the fetch
    // thread waits on it, even after the processor is gone.
    struct HeldNameService
    {
        // Manual reset: once signalled it stays so, and the second signal from the guard does no
        // harm.
        juce::WaitableEvent letGo { true };
        std::atomic<int> started { 0 }, ended { 0 };
    };
    struct HeldLookup : zor::online::NameLookup
    {
        explicit HeldLookup(std::shared_ptr<HeldNameService> s) : service(std::move(s)) {}
        // Counts the moment the fetch gives up its lookup, which is how the test sees the detached
        // fetch come to its end.
        ~HeldLookup() override { ++service->ended; }
        // Ignores the time limit it is given and blocks until let go. It then answers "pending",
        // not a result, so the fetch must notice its cancel by itself.
        State wait(int) override
        {
            service->letGo.wait(-1);
            return State::pending;
        }
        juce::StringArray getAddresses() const override { return {}; }
        std::shared_ptr<HeldNameService> service;
    };
    auto held = std::make_shared<HeldNameService>();
    struct LetGoOnExit
    {
        std::shared_ptr<HeldNameService> service;
        // Lets the thread go however the test ends; without it, an assertion that fails early
        // would leave the fetch blocked for good.
        ~LetGoOnExit() { service->letGo.signal(); }
    } const guard { held };

    const zor::online::ScopedNameLookup lookups([held](const juce::String&) -> std::unique_ptr<zor::online::NameLookup> {
        ++held->started;
        return std::make_unique<HeldLookup>(held);
    });
    const zor::online::ScopedServiceConfig byName(online_test::configByName(server));

    ASSERT_TRUE(processor->fetchPatchListIfDue());
    ASSERT_TRUE(runMessageLoopUntil([&] { return held->started.load() == 1; }));
    processor->removeListener(&listener);
    // Returns although the lookup is still blocked, which shows that the wait for the fetch has a
    // limit.
    processor.reset();
    EXPECT_EQ(held->ended.load(), 0);  // the fetch still holds its lookup

    held->letGo.signal();
    // Deleting the lookup is the fetch's own doing, since no processor is left to end it. Posted
    // messages are then delivered to show that nothing reaches the listener.
    EXPECT_TRUE(zor::test::waitUntil([&] { return held->ended.load() == 1; }));
    ASSERT_TRUE(zor::test::deliverPostedMessages());
    EXPECT_EQ(listener.count("fetched"), 0);
}
