// libFuzzer entry for the program loader: a program file, a user preset or an online
// patch is parsed through the safe reader, and its engine part and effect part are loaded
// as the processor loads them. Values must stay within their tables whatever the text.
//
//   ninja -C <build> program_xml_fuzzer
//   <build>/tools/fuzz/program_xml_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/program

#include "tools/fuzz/FuzzSupport.h"

#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto result = SafeXml::parse(data, size, SafeXml::defaultMaxBytes, ProgramXml::maxProgramNodes,
                                 ProgramXml::maxProgramAttributes, &ProgramXml::knownNames());
    if (result.root == nullptr)
        return 0;

    zor::fuzz::loadProgramAndCheck(*result.root);
    return 0;
}
