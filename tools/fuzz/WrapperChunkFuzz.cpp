// libFuzzer entry for the wrapper's state chunk: whatever a project or preset hands the
// wrapper's setStateInformation is read through the safe reader. Any bytes must give a chunk
// or "not a wrapper chunk", never a crash, a hang or a read out of bounds; a chunk read
// back from its own bytes gives the same settings and instrument state.
//
//   ninja -C <build> wrapper_chunk_fuzzer
//   <build>/tools/fuzz/wrapper_chunk_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/wrapper

#include "wrapper/WrapperStateChunk.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto chunk = zor::wrapper::WrapperStateChunk::read(data, (int) size);
    if (! chunk || chunk->damaged)
        return 0;

    const auto bytes = chunk->write();
    const auto again = zor::wrapper::WrapperStateChunk::read(bytes.getData(), (int) bytes.getSize());
    if (! again || again->editorWidth != chunk->editorWidth || again->editorHeight != chunk->editorHeight)
        __builtin_trap();

    const bool hadState = chunk->instrumentState.has_value() && chunk->instrumentState->getSize() > 0;
    const bool hasState = again->instrumentState.has_value() && again->instrumentState->getSize() > 0;
    if (hadState != hasState || (hadState && *again->instrumentState != *chunk->instrumentState))
        __builtin_trap();
    return 0;
}
