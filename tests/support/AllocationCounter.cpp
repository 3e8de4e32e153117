/*
 * Counts allocations by putting a tally in front of the C library's allocator, or by hooking the
 * sanitizer's. Each allocating entry point calls note(), which adds to one process-wide total only
 * if the calling thread has its flag on, and then passes the request to a __libc_ function.
 * ScopedCounting sets and clears that flag but leaves the total alone, so a measurement calls
 * reset() first and reads count() afterwards.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

inline void note()
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace allocation
{
ScopedCounting::ScopedCounting() { counting = true; }
// The flag is a bool, not a depth: when an inner scope ends, counting stops for an outer one on
// the same thread too.
ScopedCounting::~ScopedCounting() { counting = false; }
int count() { return allocations.load(); }
void reset() { allocations.store(0); }
} // namespace allocation

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's hooks (declared here: GCC ships no header for them). Called on
// the allocating thread for every allocation and free.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace
{
void onMalloc(const volatile void*, size_t) { note(); }
void onFree(const volatile void*) {}
// The constant exists for its initialiser, which installs the hooks during static initialisation.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace
#else
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

extern "C" {
void* malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size)
{
    note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size)
{
    // Each call counts as one, even if the block is resized in place.
    note();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    note();
    void* p = __libc_memalign(alignment, size);
    // Failure is reported by the return value, and *out keeps its old contents.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p)
{
    __libc_free(p);
}
}

void* operator new(std::size_t size)
{
    note();
    // Going straight to __libc_malloc rather than malloc keeps one new from counting twice. A size
    // of 0 becomes 1, since new must not return null on success.
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    note();
    if (void* p = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// Blocks from plain and aligned new both come from the __libc_ allocator, so __libc_free takes
// either and needs no size or alignment.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

#endif
