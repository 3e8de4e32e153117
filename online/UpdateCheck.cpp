/*
 * Asks a web service on a worker thread whether a newer release exists and, back on the message
 * thread, offers it in an alert. maybeStartUpdateCheck tests the settings and the address before
 * it starts a worker; the worker runs findNewerRelease and posts a hit; showUpdateDialog then
 * reads the settings again, since they may have changed during the request, and records the prompt
 * and the answer. The settings file is opened afresh for these steps instead of being kept open.
 * CheckWorkers owns the threads and the token that cancels them.
 */
#include "online/UpdateCheck.h"

#include "online/DetachableThread.h"
#include "online/JsonReply.h"
#include "online/MessageThreadPost.h"
#include "online/OnlineAlert.h"
#include "online/PatchRequests.h"
#include "online/WebPageOpener.h"

#include "platform/AppGroupContainer.h"
#include "readers/SettingsFileCheck.h"

#include <atomic>
#include <list>
#include <mutex>

namespace zor::updatecheck
{
namespace
{
// Raised by the starting thread before the worker exists and lowered by the worker after its work,
// so a worker that has been started but not yet scheduled is already counted.
std::atomic<int> runningWorkers { 0 };

// The checks' worker threads. They are stopped at the framework's shutdown (a plug-in's last
// instance closing, the program's end), before the module can be unloaded: their requests are
// cancelled and they are waited for. A cancelled request returns within milliseconds, so the
// wait is short; it is bounded all the same, and a worker that has not returned by then is
// let go (which keeps the module loaded, see DetachableThread) and posts nothing. The object
// is never destroyed at the module's unload, where a worker let go would run on in code being
// unmapped.
class CheckWorkers : private juce::DeletedAtShutdown
{
public:
    CheckWorkers() = default;
    ~CheckWorkers() override
    {
        stopAll();
        // Comes after the workers are stopped and resets the singleton pointer, so later calls do
        // not reach the deleted object.
        clearSingletonInstance();
    }

    // The false lets the singleton be created again after its deletion, as when a plug-in is
    // closed and reopened in the same host process.
    JUCE_DECLARE_SINGLETON(CheckWorkers, false)

    // Runs `work` with the workers' cancel token on a thread of its own; false when no
    // thread could be started.
    bool start(std::function<void(const zor::online::CancelToken&)> work)
    {
        const std::lock_guard<std::mutex> guard(lock);
        joinFinished();
        ++runningWorkers;
        auto& worker = threads.emplace_back();
        // The token is captured by value: stopAll replaces the member, and a running worker must
        // go on watching the token it was started with.
        if (worker.start("Update check", [work = std::move(work), cancel = cancel] {
                work(cancel);
                --runningWorkers;
            }))
            return true;
        // The lock has been held since emplace_back, so the last element is still the entry whose
        // thread failed to start.
        threads.pop_back();
        --runningWorkers;
        return false;
    }

    void stopAll()
    {
        // The threads are moved to a local list under the lock but waited for outside it, so a
        // start() on another thread is not held up by the wait. Splicing relinks the list nodes
        // and leaves the thread objects where they are.
        std::list<zor::online::DetachableThread> stopping;
        {
            const std::lock_guard<std::mutex> guard(lock);
            cancel.cancel();
            stopping.splice(stopping.end(), threads);
            cancel = zor::online::CancelToken();  // later checks start afresh
        }
        zor::online::finishAll(stopping, zor::online::stopDeadlineIn(zor::online::threadStopWaitMs));
    }

private:
    void joinFinished()
    {
        // Called with the lock held. finish(0) is reached only for a thread that no longer runs,
        // and an entry it returns false for stays in the list until a later start() or stopAll().
        threads.remove_if([](zor::online::DetachableThread& worker) { return !worker.isRunning() && worker.finish(0); });
    }

    std::mutex lock;
    std::list<zor::online::DetachableThread> threads;
    zor::online::CancelToken cancel;
};

JUCE_IMPLEMENT_SINGLETON(CheckWorkers)

juce::String pageText(const juce::var& value)
{
    const auto text = zor::online::replyText(value);
    // The text "null" counts as no address, so that showUpdateDialog can choose the other page by
    // testing for an empty string.
    return text == "null" ? juce::String() : text;
}

// The integer of a part's leading digits (at most nine, so it cannot overflow); 0 for none.
int partValue(const juce::String& part)
{
    // "12-beta" gives 12 and "beta" gives 0. The cut to nine digits matters for the installed
    // version, which isNewerVersion does not validate.
    return part.initialSectionContainingOnly("0123456789").substring(0, 9).getIntValue();
}

// The framework writes booleans as 1 and 0; a file edited by hand may say true.
bool isDisabled(const juce::PropertiesFile& settings)
{
    const auto value = settings.getValue(disabledKey).trim();
    // A missing key reads as empty text and so as 0, which leaves the check enabled.
    return value.equalsIgnoreCase("true") || value.getIntValue() != 0;
}

void storePromptTime(juce::PropertiesFile& settings)
{
    settings.setValue(lastPromptKey, juce::String(zor::online::nowMs()));
}
} // namespace

juce::String getProductId() { return zor::online::getBuildConfig().productId; }
juce::String getInstalledVersion() { return zor::online::getBuildConfig().installedVersion; }

// Callers take null as "no settings", not as a reason to stop: the check still runs and the alert
// still appears, but nothing is remembered.
std::unique_ptr<juce::PropertiesFile> openSettingsFile()
{
    auto base = zor::platform::SystemAppGroupContainer().getContainerFolder();
    // The container is used only if it already exists as a directory; otherwise the
    // application-data folder takes its place.
    if (base.getFullPathName().isEmpty() || !base.isDirectory())
        base = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    if (base.getFullPathName().isEmpty())
        return nullptr;

    const auto folder = base.getChildFile("ZOR3");
    if (!folder.createDirectory())
        return nullptr;

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = 0;  // every change is written at once
    options.commonToAllUsers = false;
    const auto file = folder.getChildFile(settingsFileName);
    if (!SettingsFileCheck::check(file, "The release check's settings"))
        return nullptr;
    return std::make_unique<juce::PropertiesFile>(file, options);
}

bool wasPromptedRecently()
{
    const auto settings = openSettingsFile();
    if (settings == nullptr)
        return false;
    const auto last = settings->getValue(lastPromptKey).getLargeIntValue();
    // A missing or unreadable time gives 0 and is not recent. With a time in the future the
    // difference is negative, hence below the interval, so it counts as recent.
    return last >= 1 && zor::online::nowMs() - last < promptIntervalMs;
}

void maybeStartUpdateCheck(juce::Component& anchor, juce::String productId, juce::String installedVersion)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto config = zor::online::getServiceConfig();

    if (auto settings = openSettingsFile(); settings != nullptr && isDisabled(*settings))
        return;
    if (wasPromptedRecently())
        return;
    // Tested before a thread is started, so a build without a usable address costs no worker.
    if (!zor::online::isSendableAddress(detail::makeReleaseAddress(config.releaseBaseUrl, productId)))
        return;

    // The editor may be closed while the request runs. The pointer then turns null, and the posted
    // function, which looks at it on the message thread, shows nothing.
    juce::Component::SafePointer<juce::Component> weakAnchor(&anchor);
    // No thread: no check this time.
    zor::online::openMessageThreadPosts();
    CheckWorkers::getInstance()->start([weakAnchor, config, productId, installedVersion](const zor::online::CancelToken& cancel) {
        // The token is read once more after the request, because a cancel may arrive when the
        // reply is already complete.
        if (auto info = detail::findNewerRelease(config, productId, installedVersion, cancel); info && !cancel.isCancelled())
        {
            zor::online::postToMessageThread([weakAnchor, info = *info, installedVersion] {
                if (auto* a = weakAnchor.getComponent())
                    detail::showUpdateDialog(*a, info, installedVersion);
            });
        }
    });
}

void stopUpdateChecks()
{
    // Does not create the singleton, so stopping before a first check has no effect.
    if (auto* workers = CheckWorkers::getInstanceWithoutCreating())
        workers->stopAll();
}

namespace detail
{

bool isWellFormedVersion(const juce::String& version)
{
    if (version.isEmpty() || version.length() > 64)
        return false;
    juce::StringArray parts;
    parts.addTokens(version, ".", {});
    for (const auto& part : parts)
    {
        // Empty parts fail here, so "1..2" is malformed, and so is "v2.1", whose first part starts
        // with a letter. "2.1.0-beta" passes.
        const auto digits = part.initialSectionContainingOnly("0123456789");
        if (digits.isEmpty() || digits.length() > 9)
            return false;
        if (!part.containsOnly("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+"))
            return false;
    }
    return true;
}

bool isNewerVersion(const juce::String& installed, const juce::String& latest)
{
    if (!isWellFormedVersion(latest))
        return false;

    juce::StringArray a, b;
    a.addTokens(installed, ".", {});
    b.addTokens(latest, ".", {});
    const int count = juce::jmax(a.size(), b.size());
    // The first differing part decides: "3.0.9" against "3.0.10" compares 9 with 10 and is newer.
    // "3.1" against "3.1.0" is equal, as an index past the end yields an empty part, read as 0.
    // Suffixes do not count, so "1.2-beta" and "1.2" are equal too.
    for (int i = 0; i < count; ++i)
    {
        const int x = partValue(a[i]);
        const int y = partValue(b[i]);
        if (x != y)
            return x < y;
    }
    return false;
}

std::optional<ReleaseInfo> parseReleaseInfo(const juce::String& json)
{
    const auto parsed = zor::online::parseJsonReply(json).value;
    if (parsed.getDynamicObject() == nullptr)
        return std::nullopt;

    ReleaseInfo info;
    info.productPageUrl = pageText(parsed["productPageUrl"]);
    info.downloadPageUrl = pageText(parsed["downloadPageUrl"]);
    const auto& latest = parsed["latest"];
    const auto& linuxEntry = latest["linux"];
    // The Linux entry must be an object with a textual version; a half-filled one is passed over
    // for the other entry.
    const auto& entry = linuxEntry.getDynamicObject() != nullptr && linuxEntry["version"].isString() ? linuxEntry : latest["mac"];
    info.latestVersion = zor::online::replyText(entry["version"]);
    return info;
}

juce::String makeReleaseAddress(const juce::String& baseUrl, const juce::String& productId)
{
    auto base = baseUrl;
    // Removes all trailing slashes, so a base ending in "//" still gives a single slash before
    // "products".
    while (base.endsWithChar('/'))
        base = base.dropLastCharacters(1);
    return base + "/products/" + zor::online::escapePathSegment(productId) + "/release";
}

std::optional<ReleaseInfo> findNewerRelease(const zor::online::ServiceConfig& config,
                                            const juce::String& productId,
                                            const juce::String& installedVersion,
                                            const zor::online::CancelToken& cancel)
{
    zor::online::HttpRequest request;
    request.url = makeReleaseAddress(config.releaseBaseUrl, productId);
    request.maxRedirects = 5;  // no secret goes with it
    request.limits = config.releaseLimits;

    const auto response = zor::online::performRequest(request, cancel);
    // A cancelled, failed or refused request ends the same way as "nothing newer": the user sees
    // no error.
    if (!response.isCompleted() || !response.hasSuccessStatus())
        return std::nullopt;

    auto info = parseReleaseInfo(response.getBodyText());
    if (!info || info->latestVersion.isEmpty() || !isNewerVersion(installedVersion, info->latestVersion))
        return std::nullopt;
    return info;
}

void presentUpdateAlert(juce::Component& anchor, const ReleaseInfo& info, const juce::String& installedVersion,
                        std::function<void(int)> onResult)
{
    const juce::String message = "A newer version of ZOR3 is available.\n\nInstalled: " + installedVersion
                                 + "\nLatest: " + info.latestVersion;
    // The order of the labels is tied to showUpdateDialog, whose callback takes result 1 as the
    // download and 2 as the skip.
    zor::online::showAlert(anchor, "Update Available", message, { "Download", "Skip this version", "Close" },
                           std::move(onResult));
}

void showUpdateDialog(juce::Component& anchor, ReleaseInfo info, juce::String installedVersion)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto settings = openSettingsFile();
    if (settings != nullptr)
    {
        if (isDisabled(*settings))
            return;
        // Only the exact version text is skipped, so a later release is offered again.
        if (settings->getValue(skippedVersionKey) == info.latestVersion)
            return;
    }
    if (wasPromptedRecently())
        return;

    const auto page = info.productPageUrl.isNotEmpty() ? info.productPageUrl : info.downloadPageUrl;
    if (settings != nullptr)
    {
        // Stored before the alert appears, so a second check that finishes while it is open is
        // turned away by wasPromptedRecently.
        storePromptTime(*settings);
        settings->saveIfNeeded();
        // Closed here because the callback opens the file again; this object would otherwise hold
        // older values beside it.
        settings.reset();
    }

    // Captures copies, since the parameters of this function may be gone when the user answers.
    presentUpdateAlert(anchor, info, installedVersion, [page, latest = info.latestVersion](int result) {
        if (auto s = openSettingsFile())
        {
            // Stored a second time, so the interval counts from the answer and not from the moment
            // the alert opened.
            storePromptTime(*s);
            if (result == 2)
                s->setValue(skippedVersionKey, latest);
            s->saveIfNeeded();
        }
        if (result == 1 && page.isNotEmpty())
            zor::online::openWebPage(page);
    });
}

int getRunningWorkerCount()
{
    return runningWorkers.load();
}

} // namespace detail
} // namespace zor::updatecheck
