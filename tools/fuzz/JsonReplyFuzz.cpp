// libFuzzer entry for the replies of the online services: the patch list, the upload and
// delete replies and the release information, read as the client reads them. A reply that
// nests too deeply must be refused before the framework's recursive parser sees it.
//
//   ninja -C <build> json_reply_fuzzer
//   <build>/tools/fuzz/json_reply_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/json

#include "online/JsonReply.h"
#include "online/PatchList.h"
#include "online/PatchRequests.h"
#include "online/UpdateCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zor::online::HttpResponse response;
    response.outcome = zor::online::HttpResponse::Outcome::completed;
    response.status = size > 0 && (data[0] & 1) != 0 ? 200 : 409;
    response.body.append(data, size);
    const auto text = response.getBodyText();

    juce::var value;
    if (zor::online::parseJsonReply(text, value).wasOk() && !zor::online::isWithinJsonDepth(text))
        __builtin_trap();

    const auto list = zor::online::parsePatchList(text);
    if (list.kind != zor::online::PatchListReply::Kind::list && !list.patches.isEmpty())
        __builtin_trap();

    zor::updatecheck::detail::parseReleaseInfo(text);
    zor::online::interpretUploadReply(response, 1 << 20);
    zor::online::interpretDeleteReply(response, 1 << 20);
    return 0;
}
