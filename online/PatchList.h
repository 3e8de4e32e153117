#pragma once

#include "online/HttpExchange.h"
#include "online/ServerPatchInfo.h"

namespace zor::online
{

// The outcome of one list fetch.
struct PatchListReply
{
    enum class Kind
    {
        nothing,     // no usable reply: no connection, an error status, a cut-off or empty body
        notAnArray,  // a reply that is not a JSON array
        list         // a JSON array (possibly empty)
    };
    Kind kind = Kind::nothing;
    PatchArray patches;
};

// Reads a list reply: one record per object element, in order; every value as text (a
// missing key, or one whose value is an object or an array, gives an empty text); elements
// that are not objects are skipped. An empty text is `nothing`; anything but an array,
// a reply past the reader's bounds included, is `notAnArray`. A read ended by the cancel is
// `nothing`.
PatchListReply parsePatchList(const juce::String& text, const CancelToken& cancel = CancelToken());

// The list request: GET base + "/patches" with the JSON content type and the bearer token,
// following no redirect.
HttpRequest makeListRequest(const ServiceConfig& config);

// Sends the list request and reads the reply, both ended early by the cancel. A reply with
// an error status counts as no reply, so an error page never replaces the list.
PatchListReply fetchPatchList(const ServiceConfig& config, const CancelToken& cancel);

// The records of `all` whose program name, author or comment contains `text` (ignoring
// case), in order; every record when the text is empty.
PatchArray filterPatches(const PatchArray& all, const juce::String& text);

// Sorts by "programName", "authorName", "comment" or "uploadDate": the trimmed, lower-cased
// field ("zzz" when blank), compared by code point. Any other key keeps the order.
void sortPatches(PatchArray& patches, const juce::String& columnKey, bool ascending);

// Removes every record whose uuid equals `uuid` exactly, keeping the others' order.
void removePatchesWithUuid(PatchArray& patches, const juce::String& uuid);

} // namespace zor::online
