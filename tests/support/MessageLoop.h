#pragma once

// Waits on the framework's message loop for tests whose thread is the message thread: posted
// messages, async callbacks and timers run only inside these.

#include "support/HangBound.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace zor::test
{

// Delivers posted messages (button clicks, async callbacks) and runs timers for `ms`.
inline void runMessageLoop (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Runs the message loop until `done` holds or the time is up; true when it holds. The default
// bound is one that no machine, however loaded, reaches while things work: it is only ever
// waited out when the condition never comes (stretched in slow builds: HangBound.h).
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) hangBound (timeoutMs);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        runMessageLoop (5);
    }
    return true;
}

// Runs the message loop until every timer that falls due within `ms` from now has run, however
// late a loaded machine makes it: a timer set now for a little longer has fired by then (timers
// fire in the order they fall due). False when that did not happen within the bound.
inline bool runTimersDueWithin (int ms, int timeoutMs = 20000)
{
    auto fired = std::make_shared<std::atomic<bool>> (false);
    juce::Timer::callAfterDelay (ms + 50, [fired] { fired->store (true); });
    return runMessageLoopUntil ([fired] { return fired->load(); }, ms + 50 + timeoutMs);
}

// Delivers every message posted before the call, however busy the machine: a marker posted
// now runs after them. False when the marker did not run within the time.
inline bool deliverPostedMessages (int timeoutMs = 20000)
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    return runMessageLoopUntil ([delivered] { return delivered->load(); }, timeoutMs);
}

} // namespace zor::test
