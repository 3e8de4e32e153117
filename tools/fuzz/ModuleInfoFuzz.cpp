// libFuzzer entry for the reader of a VST3 bundle's module information file, which the
// wrapper reads in every bundle of the VST3 folders: any bytes must give an answer without
// a crash, and a name only when the text holds the class id it was asked for.
//
//   ninja -C <build> module_info_fuzzer
//   <build>/tools/fuzz/module_info_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/moduleinfo

#include "platform/ModuleInfoScan.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::String classId("ABCDEF019182FAEB4D6F78395A6F7233");
    const auto* text = reinterpret_cast<const char*>(data);
    const auto name = zor::platform::ModuleInfoScan::findClassName(text, size, classId);
    if (name.isNotEmpty() && std::string(text, size).find("6F7233") == std::string::npos
        && std::string(text, size).find("6f7233") == std::string::npos)
        __builtin_trap();
    return 0;
}
