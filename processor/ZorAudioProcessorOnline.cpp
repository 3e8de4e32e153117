// The processor's side of the online patch library: the patch arrays, the list fetch, filter
// and sort, and the upload, download and delete requests with their notifications.
//
// Threads: the arrays live on the message thread. The fetch thread builds a new list and
// posts it there; downloads and deletes run on a small pool and post their outcome; the
// upload runs on the upload task's thread with what prepareUpload and getUploadLink gathered
// beforehand, and never reads the processor. Every request watches onlineCancel, and a
// request (its name lookup and the reading of its reply included) returns within
// milliseconds of a cancel, so the processor's destructor waits for its fetch thread and its
// pool only that long. Those waits have one bound all the same: a thread past it is let go,
// which is safe because no thread of this file touches the processor but through a weak
// reference on the message thread, reached through postToMessageThread.

#include "processor/ZorAudioProcessor.h"

#include "engine/ZorCore.h"
#include "online/MessageThreadPost.h"
#include "online/PatchList.h"
#include "processor/DownloadedProgram.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"
#include "widgets/Q7AlertComponent.h"

#include <iostream>

namespace
{
using WeakProcessor = juce::WeakReference<ZorAudioProcessor>;

// Runs `f` with the processor on the message thread, unless it is gone by then. Other
// threads only copy the weak reference the constructor made.
template <typename Function>
void postToProcessor(WeakProcessor weak, Function&& f)
{
    zor::online::postToMessageThread([weak, f = std::forward<Function>(f)]() mutable {
        if (auto* p = weak.get())
            f(*p);
    });
}

// Where a record is now: `index` when it still holds the same patch, else its first
// position; -1 when the list no longer has it.
int findRecord(const zor::online::PatchArray& patches, int index, const juce::String& uuid, const juce::String& path)
{
    auto matches = [&](const ServerPatchInfo& r) { return r.uuid == uuid && r.s3Path == path; };
    if (juce::isPositiveAndBelow(index, patches.size()) && matches(patches.getReference(index)))
        return index;
    for (int i = 0; i < patches.size(); ++i)
        if (matches(patches.getReference(i)))
            return i;
    return -1;
}
} // namespace

//==============================================================================
ZorAudioProcessor::FetchPatchDataThread::FetchPatchDataThread(ZorAudioProcessor& owner) : processor(owner)
{
}

ZorAudioProcessor::FetchPatchDataThread::~FetchPatchDataThread()
{
    stop(zor::online::stopDeadlineIn(zor::online::threadStopWaitMs));
}

void ZorAudioProcessor::FetchPatchDataThread::start()
{
    if (thread.isRunning())
        return;
    thread.finish(0);
    cancel = zor::online::CancelToken();
    thread.start("FetchPatchDataThread", [weak = processor.onlineSelf, cancel = cancel] { run(weak, cancel); });
}

bool ZorAudioProcessor::FetchPatchDataThread::stop(zor::online::StopDeadline deadline)
{
    cancel.cancel();
    return thread.finish(zor::online::msLeftUntil(deadline));
}

bool ZorAudioProcessor::FetchPatchDataThread::isThreadRunning() const
{
    return thread.isRunning();
}

void ZorAudioProcessor::FetchPatchDataThread::run(WeakProcessor weak, zor::online::CancelToken cancel)
{
    auto reply = zor::online::fetchPatchList(zor::online::getServiceConfig(), cancel);
    if (cancel.isCancelled() || reply.kind == zor::online::PatchListReply::Kind::nothing)
        return;

    if (reply.kind == zor::online::PatchListReply::Kind::notAnArray)
        std::cerr << "JSON data is not an array." << std::endl;

    postToProcessor(weak, [reply = std::move(reply)](ZorAudioProcessor& p) {
        p.allPatches = reply.patches;
        if (reply.kind == zor::online::PatchListReply::Kind::list)
            p.setPatchFilter(p.patchSearchText);
        if (!p.allPatches.isEmpty())
            p.lastPatchFetchMs.store(zor::online::nowMs());
        p.callListeners([](ZorAudioProcessor::Listener& l) { l.patchListFetched(); });
    });
}

//==============================================================================
bool ZorAudioProcessor::fetchPatchListIfDue()
{
    if (fetchThread.isThreadRunning() || zor::online::nowMs() - lastPatchFetchMs.load() <= patchListRefetchMs)
        return false;
    fetchThread.start();
    return true;
}

void ZorAudioProcessor::setPatchFilter(const juce::String& text)
{
    patchSearchText = text;
    filteredPatches = zor::online::filterPatches(allPatches, text);
}

void ZorAudioProcessor::sortPatchList(const juce::String& columnKey, bool ascending)
{
    zor::online::sortPatches(filteredPatches, columnKey, ascending);
    tellListenersFetchedCompleted();
}

void ZorAudioProcessor::tellListenersFetchedCompleted()
{
    postToProcessor(onlineSelf, [](ZorAudioProcessor& p) { p.callListeners([](ZorAudioProcessor::Listener& l) { l.patchListFetched(); }); });
}

void ZorAudioProcessor::stopOnlineActivity()
{
    // The fetch and the jobs together get one bound.
    const auto deadline = zor::online::stopDeadlineIn(zor::online::threadStopWaitMs);
    onlineCancel.cancel();
    fetchThread.stop(deadline);
    if (onlineJobs != nullptr)
        onlineJobs->removeAllJobs(zor::online::msLeftUntil(deadline));
    // Later requests (a new fetch, a job) get a fresh token.
    onlineCancel = zor::online::CancelToken();
}

void ZorAudioProcessor::endOnlineActivity()
{
    const auto deadline = zor::online::stopDeadlineIn(zor::online::threadStopWaitMs);
    onlineCancel.cancel();
    fetchThread.stop(deadline);
    if (onlineJobs != nullptr)
        onlineJobs->end(deadline);
}

//==============================================================================
// Upload

zor::online::PatchUpload ZorAudioProcessor::prepareUpload()
{
    JUCE_ASSERT_MESSAGE_THREAD
    zor::online::PatchUpload upload;
    auto fail = [&upload](const juce::String& title, const juce::String& message) {
        upload.errorTitle = title;
        upload.errorMessage = message;
        return upload;
    };

    if (userName.isEmpty() || tripKey.isEmpty())
        return fail("Error", "Cannot upload without your name and trip key. You need to specify your name and trip "
                             "key in settings to upload your patch.");

    engine->setProgramAuthor(userName.toStdString());

    auto tree = createCurrentProgramXml();
    if (tree == nullptr)
        return fail("Error", "No data to upload.");

    refreshPatchMD5(*tree);
    if (auto* md5 = ProgramXml::findPath(*tree, { "CurrentProgram", "ZORProgram", "PatchMD5" }))
        upload.patchMD5 = md5->getAllSubText();

    upload.programXmlText = tree->toString();
    upload.programName = getCurrentProgramName();
    upload.userName = userName;
    upload.tripKey = tripKey;
    upload.comment = juce::String::fromUTF8(engine->program.comment.c_str());
    return upload;
}

ZorAudioProcessor::UploadLink ZorAudioProcessor::getUploadLink() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return { onlineCancel, onlineSelf };
}

void ZorAudioProcessor::sendUpload(const zor::online::PatchUpload& upload, const UploadLink& link,
                                   std::function<void(bool)> onFinished, const zor::online::CancelToken& cancel)
{
    const auto either = cancel.alsoStoppedBy(link.stopped);
    const auto outcome = zor::online::uploadPatch(upload, zor::online::getServiceConfig(), either);
    const bool stopped = either.isCancelled();
    if (!outcome.succeeded)
    {
        if (!stopped)
            showServerErrorToUser(link.processor, outcome.title, outcome.message);
        onFinished(false);
        return;
    }
    // The next browser opening fetches the list again.
    postToProcessor(link.processor, [](ZorAudioProcessor& p) { p.lastPatchFetchMs.store(0); });
    onFinished(true);
}

void ZorAudioProcessor::showServerErrorToUser(juce::WeakReference<ZorAudioProcessor> processor,
                                              const juce::String& title, const juce::String& message)
{
    postToProcessor(processor, [title, message](ZorAudioProcessor& p) {
        if (auto* view = p.getEditorComponent())
            q7juce::Q7AlertComponent::showOkAlert(view, title, message, nullptr);
    });
}

//==============================================================================
// Download and delete

void ZorAudioProcessor::downloadServerPatchData(int filteredIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!juce::isPositiveAndBelow(filteredIndex, filteredPatches.size()))
        return;

    const auto& record = filteredPatches.getReference(filteredIndex);
    if (record.programText.isNotEmpty())
    {
        postToProcessor(onlineSelf, [filteredIndex](ZorAudioProcessor& p) {
            p.callListeners([filteredIndex](Listener& l) { l.patchDownloaded(filteredIndex); });
        });
        return;
    }

    if (onlineJobs == nullptr)
        onlineJobs = std::make_unique<zor::online::JobThreads>(2);

    onlineJobs->addJob([weak = onlineSelf, filteredIndex, uuid = record.uuid, path = record.s3Path,
                        config = zor::online::getServiceConfig(), cancel = onlineCancel] {
        auto outcome = zor::online::downloadPatch(config, path, cancel);
        if (cancel.isCancelled())
            return;
        if (outcome.succeeded)
            if (const auto read = DownloadedProgram::read(outcome.text); read.root == nullptr)
                outcome = { false, {}, DownloadedProgram::failureMessage(read), {} };
        postToProcessor(weak, [=](ZorAudioProcessor& p) {
            const int at = findRecord(p.filteredPatches, filteredIndex, uuid, path);
            if (!outcome.succeeded)
            {
                const int reported = at >= 0 ? at : filteredIndex;
                p.callListeners([&](Listener& l) { l.patchDownloadFailed(reported, outcome.message); });
                return;
            }
            if (at < 0)
                return; // a new list came meanwhile
            p.filteredPatches.getReference(at).programText = outcome.text;
            p.callListeners([at](Listener& l) { l.patchDownloaded(at); });
        });
    });
}

void ZorAudioProcessor::loadServerPatch(int filteredIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!juce::isPositiveAndBelow(filteredIndex, filteredPatches.size()))
        return;
    const auto& text = filteredPatches.getReference(filteredIndex).programText;
    if (text.isEmpty())
        return;
    if (const auto read = DownloadedProgram::read(text); read.root != nullptr)
        loadProgramFromXml(*read.root, true);
}

void ZorAudioProcessor::deleteServerPatch(int filteredIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!juce::isPositiveAndBelow(filteredIndex, filteredPatches.size()))
        return;

    if (onlineJobs == nullptr)
        onlineJobs = std::make_unique<zor::online::JobThreads>(2);

    onlineJobs->addJob([weak = onlineSelf, uuid = filteredPatches.getReference(filteredIndex).uuid, key = tripKey,
                        config = zor::online::getServiceConfig(), cancel = onlineCancel] {
        const auto outcome = zor::online::deletePatch(config, uuid, key, cancel);
        if (cancel.isCancelled())
            return;
        postToProcessor(weak, [=](ZorAudioProcessor& p) {
            if (!outcome.succeeded)
            {
                p.callListeners([&](Listener& l) { l.patchDeleteFailed(uuid, outcome.message); });
                return;
            }
            zor::online::removePatchesWithUuid(p.filteredPatches, uuid);
            zor::online::removePatchesWithUuid(p.allPatches, uuid);
            p.callListeners([&](Listener& l) { l.patchDeleted(uuid); });
        });
    });
}
