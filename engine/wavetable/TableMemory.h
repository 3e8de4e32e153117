#pragma once

#include <cstddef>

// Zeroed memory for the table buffer (about 200 MB). Asks for huge pages where the
// system offers them: touching the buffer then costs a hundred page faults instead of
// fifty thousand, which is most of the difference between a slow and a fast build or
// cache load.
namespace TableMemory
{
    // nullptr when the memory is not available.
    float* allocate (size_t floatCount) noexcept;
    void release (float* memory, size_t floatCount) noexcept;
}
