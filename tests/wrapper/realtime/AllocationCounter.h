#pragma once

// Counts every allocation a thread makes while it has counting switched on. The
// allocation functions of the test program are replaced (AllocationCounter.cpp).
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
