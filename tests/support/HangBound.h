#pragma once

// The bounds that only catch a hang, stretched where the build itself makes everything slow:
// under ThreadSanitizer every memory access is checked, and work that takes seconds takes
// minutes on a loaded machine. A bound is only ever waited out when the awaited thing never
// comes, so a longer one costs nothing while things work.
namespace zor::test
{
#if defined(__SANITIZE_THREAD__)
constexpr int hangBoundFactor = 5;
#else
constexpr int hangBoundFactor = 1;
#endif

constexpr int hangBound (int ms) { return ms * hangBoundFactor; }
} // namespace zor::test
