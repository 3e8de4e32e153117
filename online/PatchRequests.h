#pragma once

#include "online/HttpExchange.h"

namespace zor::online
{

// What one upload sends, gathered on the message thread before the upload's worker starts;
// the worker reads nothing else.
struct PatchUpload
{
    juce::String programXmlText;  // the body: the program tree as the XML writer writes it
    juce::String programName, userName, tripKey, comment, patchMD5;

    // Set when the program could not be gathered; then nothing is sent.
    juce::String errorTitle, errorMessage;
    bool canBeSent() const { return errorMessage.isEmpty(); }
};

// The outcome of a request as the user or the listeners see it.
struct RequestOutcome
{
    bool succeeded = false;
    juce::String title;    // uploads: the alert title of a failure
    juce::String message;  // the failure's text
    juce::String text;     // downloads: the program text
};

// Percent-escapes every UTF-8 byte but ASCII letters, digits and _ - . ~ ( ) (headers).
juce::String escapeHeaderText(const juce::String& text);
// Percent-escapes every UTF-8 byte but ASCII letters, digits and - . _ ~ (one path segment).
juce::String escapePathSegment(const juce::String& text);

// A storage path the client fetches from the file host: relative, of letters, digits and
// - . _ ~ / + = , @ only, without empty, "." or ".." segments. One leading "/" is allowed
// and dropped; a query, a fragment, a scheme, "//" or a backslash is refused.
bool isSafeStoragePath(const juce::String& path);

HttpRequest makeUploadRequest(const PatchUpload& upload, const ServiceConfig& config,
                              const juce::String& identifier);
// Builds and sends the upload; `identifier` is the new patch's identifier (a fresh random
// one when empty). The outcome's title and message are the alert to show on failure.
RequestOutcome uploadPatch(const PatchUpload& upload, const ServiceConfig& config,
                           const CancelToken& cancel, juce::String identifier = {});
RequestOutcome interpretUploadReply(const HttpResponse& response, size_t maxBytes);

HttpRequest makeDownloadRequest(const ServiceConfig& config, const juce::String& storagePath);
RequestOutcome downloadPatch(const ServiceConfig& config, const juce::String& storagePath,
                             const CancelToken& cancel);

// The delete body, built by the JSON writer: {"tripKey": "<key>"}.
juce::String makeDeleteBody(const juce::String& tripKey);
HttpRequest makeDeleteRequest(const ServiceConfig& config, const juce::String& uuid,
                              const juce::String& tripKey);
RequestOutcome deletePatch(const ServiceConfig& config, const juce::String& uuid,
                           const juce::String& tripKey, const CancelToken& cancel);
RequestOutcome interpretDeleteReply(const HttpResponse& response, size_t maxBytes);

} // namespace zor::online
