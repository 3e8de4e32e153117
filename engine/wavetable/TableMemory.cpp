/*
 * Maps and unmaps private, zero-filled memory for floats, sized in whole 2 MiB steps.
 */
#include "engine/wavetable/TableMemory.h"

#include <sys/mman.h>

namespace TableMemory
{
namespace
{
    constexpr size_t hugePage = (size_t) 2 << 20;

    size_t mappedBytes (size_t floatCount) noexcept
    {
        const size_t bytes = floatCount * sizeof (float);
        // Rounds up: 600000 floats take 2400000 bytes, so two steps, 4194304 bytes, are mapped.
        return (bytes + hugePage - 1) / hugePage * hugePage;
    }
}

float* allocate (size_t floatCount) noexcept
{
    if (floatCount == 0)
        return nullptr;
    const size_t bytes = mappedBytes (floatCount);
    void* memory = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise (memory, bytes, MADV_HUGEPAGE); // a hint; ignored where unsupported
#endif
    return static_cast<float*> (memory);
}

void release (float* memory, size_t floatCount) noexcept
{
    // The length is recomputed, not stored, so floatCount must equal the one passed to allocate.
    if (memory != nullptr)
        ::munmap (memory, mappedBytes (floatCount));
}
}
