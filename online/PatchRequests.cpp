/*
 * Uploads, downloads and deletes patches, turning each exchange into a RequestOutcome with text
 * for the user. Each operation builds an HttpRequest, sends it through performRequest and judges
 * the response in a fixed order: transport first, then content and status. Upload and delete look
 * for an error described in the body before they look at the status; download has no such body and
 * goes by status and size. Building and interpreting are separate from sending for uploads and
 * deletes, and nothing is kept between calls.
 */
#include "online/PatchRequests.h"

#include "online/JsonReply.h"

namespace zor::online
{
namespace
{
// Works on UTF-8 bytes, not characters: a space becomes "%20" and "é", two bytes, becomes
// "%C3%A9". Neither caller keeps "%", so a literal one becomes "%25" and cannot be confused with
// an escape. A line break is escaped too, so it cannot end a header line.
juce::String percentEscape(const juce::String& text, const char* keep)
{
    juce::String escaped;
    const char* bytes = text.toRawUTF8();
    for (size_t i = 0; bytes[i] != 0; ++i)
    {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                           || (c < 128 && std::strchr(keep, static_cast<char>(c)) != nullptr);
        // The padding keeps every escape at two digits: a line feed is "a" in hex and must come
        // out as "%0A", not "%A".
        if (plain)
            escaped << static_cast<char>(c);
        else
            escaped << '%' << juce::String::toHexString(static_cast<int>(c)).paddedLeft('0', 2).toUpperCase();
    }
    return escaped;
}

juce::String statusMessage(int status)
{
    return "The server reported an error (HTTP " + juce::String(status) + ").";
}

// Why a reply could not be read to its end.
juce::String unreadReason(HttpResponse::Outcome outcome, size_t maxBytes)
{
    // Covers the same four outcomes as isUnreadReply. One added there but not here would give the
    // user a message with an empty reason.
    switch (outcome)
    {
        case HttpResponse::Outcome::tooLarge:
            return "The reply is larger than " + juce::String(static_cast<juce::int64>(maxBytes)) + " bytes.";
        case HttpResponse::Outcome::timedOut: return "The reply did not end in time.";
        case HttpResponse::Outcome::readFailed: return "The connection broke during the reply.";
        case HttpResponse::Outcome::cancelled: return "The request was cancelled.";
        default: return {};
    }
}

bool isUnreadReply(HttpResponse::Outcome outcome)
{
    return outcome == HttpResponse::Outcome::tooLarge || outcome == HttpResponse::Outcome::timedOut
           || outcome == HttpResponse::Outcome::readFailed || outcome == HttpResponse::Outcome::cancelled;
}

// The values are given in the order of RequestOutcome's members, so reordering that struct would
// change their meaning here.
RequestOutcome failure(const juce::String& title, const juce::String& message)
{
    return { false, title, message, {} };
}

const char* const uploadErrorTitle = "Upload Error";
const char* const unableToConnect = "Unable to connect to server. Please check your network.";
} // namespace

juce::String escapeHeaderText(const juce::String& text) { return percentEscape(text, "_-.~()"); }
juce::String escapePathSegment(const juce::String& text) { return percentEscape(text, "-._~"); }

// makeDownloadRequest appends the path to the base address without escaping it, so anything that
// could change the address has to be refused here. "/a/b.x" passes as "a/b.x"; "a/../b" fails on
// its middle segment. "%" is not among the allowed characters, so an escaped ".." such as "%2e%2e"
// is refused as well.
bool isSafeStoragePath(const juce::String& path)
{
    auto relative = path.startsWithChar('/') ? path.substring(1) : path;
    if (relative.isEmpty() || relative.contains("//"))
        return false;
    if (!relative.containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/+=,@"))
        return false;
    // Still needed after the "//" test: "//a" loses its first slash and becomes "/a", which
    // contains no "//" but has an empty first segment.
    for (const auto& segment : juce::StringArray::fromTokens(relative, "/", {}))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
    return true;
}

//==============================================================================
// Upload

HttpRequest makeUploadRequest(const PatchUpload& upload, const ServiceConfig& config,
                              const juce::String& identifier)
{
    HttpRequest request;
    request.url = config.libraryBaseUrl + "/upload";
    request.method = "POST";
    // The byte count leaves out the terminating zero, so the body is exactly the XML text.
    request.body.append(upload.programXmlText.toRawUTF8(), upload.programXmlText.getNumBytesAsUTF8());
    request.hasBody = true;
    request.headerLines.add("Content-Type: application/xml");
    request.headerLines.add("file-name: " + identifier + ".zorprog");
    request.headerLines.add("file-uuid: " + identifier);
    request.headerLines.add("program-name: " + escapeHeaderText(upload.programName));
    request.headerLines.add("author-name: " + escapeHeaderText(upload.userName));
    // The trip key and the MD5 go in unescaped, unlike the names and the comment; uploadPatch
    // checks both with isSafeHeaderValue before it calls this.
    request.headerLines.add("trip-key: " + upload.tripKey);
    request.headerLines.add("comment: " + escapeHeaderText(upload.comment));
    request.headerLines.add("patch-md5: " + upload.patchMD5);
    request.maxRedirects = 0;
    request.limits = config.uploadLimits;
    return request;
}

// The order of the tests decides which message the user sees. A reply with an error status and the
// body {"error": "Duplicate"} gives "Duplicate", because the body is read before the status;
// without such a text the bare status number is shown. `maxBytes` serves only the message for a
// reply that was too large.
RequestOutcome interpretUploadReply(const HttpResponse& response, size_t maxBytes)
{
    if (response.outcome == HttpResponse::Outcome::noConnection || response.outcome == HttpResponse::Outcome::refused)
        return failure(uploadErrorTitle, unableToConnect);
    if (isUnreadReply(response.outcome))
        return failure(uploadErrorTitle, "Failed to parse server response.\nDetails: " + unreadReason(response.outcome, maxBytes));

    const auto text = response.getBodyText();
    const auto reply = parseJsonReply(text);
    if (reply.isBeyondBound())
        return failure(uploadErrorTitle, "Failed to parse server response.\nDetails: " + reply.error);
    const auto& parsed = reply.value;
    // Indexing a var that is not an object yields a void var, so a reply of another shape simply
    // has no error text here.
    if (const auto& error = parsed["error"]; error.isString())
    {
        auto message = error.toString();
        const auto& details = parsed["details"];
        const auto& existingName = details["existingProgramName"];
        const auto& existingAuthor = details["existingAuthorName"];
        // The existing patch is named only when both its name and its author are texts; otherwise
        // the server's error stands alone.
        if (details.isObject() && existingName.isString() && existingAuthor.isString())
            message << "\nThis patch matches the following existing patch:\n"
                    << "Program Name: " << existingName.toString() << "\n"
                    << "Author: " << existingAuthor.toString();
        return failure(uploadErrorTitle, message);
    }
    if (!response.hasSuccessStatus())
        return failure(uploadErrorTitle, statusMessage(response.status));
    if (text.isEmpty())
        return failure(uploadErrorTitle, "No response from server.");
    // Beyond being non-empty, the text of a successful reply is not examined further.
    return { true, {}, {}, {} };
}

RequestOutcome uploadPatch(const PatchUpload& upload, const ServiceConfig& config,
                           const CancelToken& cancel, juce::String identifier)
{
    // All checks come before the request is built, so a refused upload sends nothing. An error met
    // while gathering the program comes first and keeps its own title and message.
    if (!upload.canBeSent())
        return failure(upload.errorTitle, upload.errorMessage);
    // Trimmed only for this test: a name of blanks is refused, while an accepted one is sent with
    // its spaces.
    if (upload.programName.trim().isEmpty())
        return failure("Error", "Cannot upload without program name.");
    if (!isSafeHeaderValue(upload.tripKey) || !isSafeHeaderValue(upload.patchMD5))
        return failure("Error", "Your trip key contains characters that cannot be sent.");

    if (identifier.isEmpty())
        identifier = juce::Uuid().toString();
    const auto request = makeUploadRequest(upload, config, identifier);
    return interpretUploadReply(performRequest(request, cancel), request.limits.maxBytes);
}

//==============================================================================
// Download

HttpRequest makeDownloadRequest(const ServiceConfig& config, const juce::String& storagePath)
{
    HttpRequest request;
    // The base address ends with "/", so a leading slash in the path is dropped: "/a/b" and "a/b"
    // give the same address.
    request.url = config.fileHostBaseUrl + (storagePath.startsWithChar('/') ? storagePath.substring(1) : storagePath);
    request.method = "GET";
    request.maxRedirects = 5;  // no secret goes with it
    request.limits = config.downloadLimits;
    return request;
}

// The title stays empty in every failure, since only uploads carry an alert title. On success the
// body is returned as text, and interpreting it as a program is left to the caller.
RequestOutcome downloadPatch(const ServiceConfig& config, const juce::String& storagePath,
                             const CancelToken& cancel)
{
    if (!isSafeStoragePath(storagePath))
        return failure({}, "The patch's storage path was refused.");

    const auto request = makeDownloadRequest(config, storagePath);
    const auto response = performRequest(request, cancel);
    if (response.outcome == HttpResponse::Outcome::noConnection || response.outcome == HttpResponse::Outcome::refused)
        return failure({}, "Could not create an inputstream.");
    if (isUnreadReply(response.outcome))
        return failure({}, unreadReason(response.outcome, request.limits.maxBytes));
    if (!response.hasSuccessStatus())
        return failure({}, statusMessage(response.status));
    // A success status with an empty body is still a failure, so a successful outcome comes from a
    // body of at least one byte.
    if (response.body.getSize() == 0)
        return failure({}, "Downloaded size was 0.");
    return { true, {}, {}, response.getBodyText() };
}

//==============================================================================
// Delete

juce::String makeDeleteBody(const juce::String& tripKey)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty("tripKey", tripKey);
    // The var takes over the object by reference count, so the unique_ptr must release it or it
    // would be deleted twice. The writer escapes the key: a"b is written as "a\"b". The last
    // argument keeps the JSON on one line.
    return juce::JSON::toString(juce::var(object.release()), true);
}

HttpRequest makeDeleteRequest(const ServiceConfig& config, const juce::String& uuid,
                              const juce::String& tripKey)
{
    HttpRequest request;
    // Escaping keeps the uuid a single path segment: "a/b" becomes "a%2Fb" and cannot address
    // another resource.
    request.url = config.libraryBaseUrl + "/delete/" + escapePathSegment(uuid);
    request.method = "DELETE";
    const auto body = makeDeleteBody(tripKey);
    request.body.append(body.toRawUTF8(), body.getNumBytesAsUTF8());
    request.hasBody = true;
    request.headerLines.add("Content-Type: application/json");
    // The body holds the trip key, so the request is not carried on to another address.
    request.maxRedirects = 0;
    request.limits = config.deleteLimits;
    return request;
}

// Tests in the same order as interpretUploadReply, but accepts an "error" of other types than text
// and leaves the title empty.
RequestOutcome interpretDeleteReply(const HttpResponse& response, size_t maxBytes)
{
    if (response.outcome == HttpResponse::Outcome::noConnection || response.outcome == HttpResponse::Outcome::refused)
        return failure({}, "No response stream received.");
    if (isUnreadReply(response.outcome))
        return failure({}, "Error reading response: " + unreadReason(response.outcome, maxBytes));

    const auto text = response.getBodyText();
    const auto reply = parseJsonReply(text);
    if (reply.isBeyondBound())
        return failure({}, "Error reading response: " + reply.error);
    const auto& parsed = reply.value;
    // An "error" of any kind is a failure; only its text and the reason's are read as text.
    if (auto* object = parsed.getDynamicObject(); object != nullptr && object->hasProperty("error")
                                                  && !object->getProperty("error").isMethod())
        return failure({}, replyText(object->getProperty("error")) + ": " + replyText(object->getProperty("reason")));
    if (!response.hasSuccessStatus())
        return failure({}, statusMessage(response.status));
    if (text.isEmpty())
        return failure({}, "Empty response received");
    return { true, {}, {}, {} };
}

RequestOutcome deletePatch(const ServiceConfig& config, const juce::String& uuid,
                           const juce::String& tripKey, const CancelToken& cancel)
{
    // Kept in a variable because its byte limit is needed again to word the failure of an
    // oversized reply.
    const auto request = makeDeleteRequest(config, uuid, tripKey);
    return interpretDeleteReply(performRequest(request, cancel), request.limits.maxBytes);
}

} // namespace zor::online
