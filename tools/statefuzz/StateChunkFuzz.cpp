// libFuzzer entry for the plug-in state reader: any bytes a host might hand back must
// either be refused or give a tree, never a crash, a hang or a read out of bounds.
//
//   ninja -C <build> state_chunk_fuzzer
//   <build>/tools/statefuzz/state_chunk_fuzzer -max_total_time=60 <corpus folder> tools/statefuzz/seeds

#include "processor/ProcessorStateChunk.h"
#include "readers/SafeXml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ProcessorStateChunk::Contents contents;

    if (ProcessorStateChunk::read (data, size, contents) && contents.root == nullptr)
        __builtin_trap();

    // The same bytes as a bare XML text, the form program files and banks take.
    SafeXml::parse (data, size);
    return 0;
}
