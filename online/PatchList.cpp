/*
 * Fetches the online library's patch list and prepares it for display. fetchPatchList builds the
 * request, sends it and passes a successful body to parsePatchList, which turns the JSON array
 * into records. Filtering, sorting and removal then work on plain arrays of those records, with no
 * shared state and no further requests.
 */
#include "online/PatchList.h"

#include "online/JsonReply.h"

#include <algorithm>

namespace zor::online
{
namespace
{
// The numbers are positions in the `keys` table of sortPatches, so the two must change together.
// The result refers into `info` and is valid only as long as that record.
const juce::String& fieldFor(const ServerPatchInfo& info, int field)
{
    switch (field)
    {
        case 0: return info.programName;
        case 1: return info.authorName;
        case 2: return info.comment;
        default: return info.uploadDate;
    }
}

// "  Bass " becomes "bass". A blank field becomes "zzz", which puts it after ordinary words such
// as "zebra" when ascending and before them when descending.
juce::String sortKey(const juce::String& field)
{
    const auto trimmed = field.trim();
    return trimmed.isEmpty() ? juce::String("zzz") : trimmed.toLowerCase();
}
} // namespace

PatchListReply parsePatchList(const juce::String& text, const CancelToken& cancel)
{
    PatchListReply reply;
    if (text.isEmpty())
        return reply;

    const auto read = parseJsonReply(text, cancel);
    // Checked before the value is looked at, so that a cancelled read is not reported as a reply
    // that is no array.
    if (read.stopped)
        return reply;
    const auto& parsed = read.value;
    if (!parsed.isArray())
    {
        reply.kind = PatchListReply::Kind::notAnArray;
        return reply;
    }

    reply.kind = PatchListReply::Kind::list;
    // Named once, not once per record: each naming is a look-up in the framework's pool.
    const juce::Identifier programName("programName"), authorName("authorName"), tripKeyMD5("tripKeyMD5"),
        comment("comment"), uuid("uuid"), uploadDate("uploadDate"), patchMD5("patchMD5"), s3Path("s3Path");
    for (const auto& element : *parsed.getArray())
    {
        if (element.getDynamicObject() == nullptr)  // arrays count as objects to isObject()
            continue;
        ServerPatchInfo info;
        info.programName = replyText(element[programName]);
        info.authorName = replyText(element[authorName]);
        info.tripKeyMD5 = replyText(element[tripKeyMD5]);
        info.comment = replyText(element[comment]);
        info.uuid = replyText(element[uuid]);
        info.uploadDate = replyText(element[uploadDate]);
        info.patchMD5 = replyText(element[patchMD5]);
        info.s3Path = replyText(element[s3Path]);
        reply.patches.add(std::move(info));
    }
    return reply;
}

HttpRequest makeListRequest(const ServiceConfig& config)
{
    HttpRequest request;
    request.url = config.libraryBaseUrl + "/patches";
    request.method = "GET";
    request.headerLines.add("Content-Type: application/json");
    request.headerLines.add("Authorization: Bearer " + config.bearerToken);
    // The bearer token is in the headers, so the request is not carried on to another address.
    request.maxRedirects = 0;
    request.limits = config.listLimits;
    return request;
}

PatchListReply fetchPatchList(const ServiceConfig& config, const CancelToken& cancel)
{
    const auto response = performRequest(makeListRequest(config), cancel);
    if (!response.isCompleted() || !response.hasSuccessStatus())
        return {};
    return parsePatchList(response.getBodyText(), cancel);
}

PatchArray filterPatches(const PatchArray& all, const juce::String& text)
{
    // The text is not trimmed: a single space is a real search and keeps only records with a space
    // in one of the three fields.
    if (text.isEmpty())
        return all;

    PatchArray filtered;
    for (const auto& info : all)
        if (info.programName.containsIgnoreCase(text) || info.authorName.containsIgnoreCase(text)
            || info.comment.containsIgnoreCase(text))
            filtered.add(info);
    return filtered;
}

void sortPatches(PatchArray& patches, const juce::String& columnKey, bool ascending)
{
    static const char* const keys[] = { "programName", "authorName", "comment", "uploadDate" };
    const auto found = std::find_if(std::begin(keys), std::end(keys),
                                    [&](const char* key) { return columnKey == key; });
    if (found == std::end(keys))
        return;
    const int field = static_cast<int>(found - std::begin(keys));

    // The keys are computed once, not in every comparison.
    std::vector<std::pair<juce::String, int>> order;
    order.reserve(static_cast<size_t>(patches.size()));
    for (int i = 0; i < patches.size(); ++i)
        order.emplace_back(sortKey(fieldFor(patches.getReference(i), field)), i);

    // Both directions use a strict comparison, as std::sort requires. Negating the ascending test
    // for descending order would make equal keys each come before the other.
    std::sort(order.begin(), order.end(), [ascending](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return ascending ? c < 0 : c > 0;
    });

    // The indices in `order` refer to the unsorted array, so the records are copied into a new one
    // and swapped in only at the end.
    PatchArray sorted;
    sorted.ensureStorageAllocated(patches.size());
    for (const auto& entry : order)
        sorted.add(patches.getReference(entry.second));
    patches.swapWith(sorted);
}

// Records that came without a uuid hold an empty text, so an empty `uuid` matches all of those.
void removePatchesWithUuid(PatchArray& patches, const juce::String& uuid)
{
    patches.removeIf([&uuid](const ServerPatchInfo& info) { return info.uuid == uuid; });
}

} // namespace zor::online
