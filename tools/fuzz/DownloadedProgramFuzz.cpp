// libFuzzer entry for a program downloaded from the online library: the reply's bytes become
// text as the download reads them, go through the reader the download job uses, and what it
// accepts is loaded as selecting the row loads it. Values must stay within their tables.
//
//   ninja -C <build> downloaded_program_fuzzer
//   <build>/tools/fuzz/downloaded_program_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/downloaded

#include "tools/fuzz/FuzzSupport.h"

#include "online/HttpExchange.h"
#include "processor/DownloadedProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zor::online::HttpResponse response;
    response.body.append(data, size);

    const auto read = DownloadedProgram::read(response.getBodyText());
    if (read.root == nullptr)
        return 0;

    zor::fuzz::loadProgramAndCheck(*read.root);
    return 0;
}
