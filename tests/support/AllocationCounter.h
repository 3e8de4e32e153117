#pragma once

// Counts every allocation a thread makes while it has counting switched on. The ordinary
// build replaces the test program's allocation functions (AllocationCounter.cpp, compiled
// into each program that counts); under AddressSanitizer or ThreadSanitizer, which own the
// allocator, the counting goes through the sanitizer's allocation hooks instead.
namespace allocation
{
struct ScopedCounting
{
    ScopedCounting();
    ~ScopedCounting();
};

int count();
void reset();
} // namespace allocation
