#pragma once

#include "online/HttpExchange.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// The release update check: asks the release information service whether a newer release
// exists and offers it in an alert on the editor, at most once a day.
namespace zor::updatecheck
{

constexpr const char* settingsFileName = "ZOR3UpdateCheck.settings";
constexpr const char* disabledKey = "updateCheckDisabled";
constexpr const char* skippedVersionKey = "skippedUpdateVersion";
constexpr const char* lastPromptKey = "lastUpdatePromptMs";
constexpr juce::int64 promptIntervalMs = 86400000;

// The product identifier and installed version this build was made with.
juce::String getProductId();
juce::String getInstalledVersion();

// Reads the settings and, unless checks are disabled or the user was asked within the last
// day, starts a worker that asks the service; a newer release is then offered on
// `anchor` (message thread). Returns at once. A build whose release address names a host
// under ".invalid" (the default) sends nothing. Message thread.
void maybeStartUpdateCheck(juce::Component& anchor, juce::String productId, juce::String installedVersion);

// Cancels the running checks and waits for their workers (a few milliseconds: a cancelled
// request returns at once), at most zor::online::threadStopWaitMs; a worker that has not
// returned by then is let go, and shows nothing. Also done by itself at the framework's
// shutdown (a plug-in's last instance closing, the program's end), before the module can be
// unloaded.
void stopUpdateChecks();

// The settings file, in the "ZOR3" folder of the application-group container (or of the
// user's application-data folder when there is no container); the folder is created. Null
// when it cannot be opened. Message thread.
std::unique_ptr<juce::PropertiesFile> openSettingsFile();

// True when the last prompt is less than a day ago (a time in the future counts as recent
// until a day after it).
bool wasPromptedRecently();

namespace detail
{
struct ReleaseInfo
{
    juce::String latestVersion;
    juce::String productPageUrl;
    juce::String downloadPageUrl;
};

// A version text the check compares: dot-separated parts, each starting with one to nine
// digits, optionally followed by letters, digits, "-" or "+".
bool isWellFormedVersion(const juce::String& version);
// Part by part as integers (leading digits; a missing part is 0): newer only where the
// installed part is smaller at the first difference. A malformed latest text is never newer.
bool isNewerVersion(const juce::String& installed, const juce::String& latest);

// The reply's release entry for this platform ("latest" / "linux" / "version") when the reply
// has one, else "latest" / "mac" / "version". Nothing when the text is not a JSON object.
std::optional<ReleaseInfo> parseReleaseInfo(const juce::String& json);

juce::String makeReleaseAddress(const juce::String& baseUrl, const juce::String& productId);

// The worker's request: a newer release, or nothing (any failure, or no newer version).
std::optional<ReleaseInfo> findNewerRelease(const zor::online::ServiceConfig& config,
                                            const juce::String& productId,
                                            const juce::String& installedVersion,
                                            const zor::online::CancelToken& cancel);

// The alert itself: "Update Available", the two versions, Download / Skip this version / Close.
void presentUpdateAlert(juce::Component& anchor, const ReleaseInfo& info, const juce::String& installedVersion,
                        std::function<void(int)> onResult);

// The message-thread part: checks the settings again and shows the alert on the anchor.
void showUpdateDialog(juce::Component& anchor, ReleaseInfo info, juce::String installedVersion);

// Update-check workers still running (tests wait for them).
int getRunningWorkerCount();
} // namespace detail

} // namespace zor::updatecheck
