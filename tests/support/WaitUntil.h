#pragma once

// Waits off the message thread: for work on other threads or in other processes.

#include "support/HangBound.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace zor::test
{

// Polls `condition` until it holds or the time is up; true when it holds. The default bound
// is one that no machine, however loaded, reaches while things work (stretched in slow
// builds: HangBound.h).
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) hangBound (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

} // namespace zor::test
