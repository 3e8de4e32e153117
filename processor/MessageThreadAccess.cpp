#include "processor/MessageThreadAccess.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace
{
// Shared by every instance: there is one message thread per process.
std::atomic<int32_t> hostCallDepth { 0 };
std::atomic<uint32_t> hostCallStartMs { 0 };
std::atomic<uint32_t> lastSignOfLifeMs { 0 };
// The message thread has dispatched the instrument's timer, or let a caller have its lock.
std::atomic<bool> everAlive { false };
// A caller could not have the lock before any sign of life: no loop runs (yet).
std::atomic<bool> noLoopSeen { false };
// Held by a caller standing in for a message thread that has never run, and by the work of
// a caller with the lock; the message thread's first sign of life waits for it.
std::mutex standInLock;
thread_local bool standingIn = false;

uint32_t nowMs() { return juce::Time::getMillisecondCounter(); }

// Since `then`, in ms (the counter wraps after 49 days).
uint32_t since(uint32_t then) { return nowMs() - then; }

// Runs `work` on the calling thread as the message thread, while the message thread has
// never shown a sign of life; false when it has (the caller then goes on as usual).
bool standIn(const std::function<void()>& work)
{
    const std::lock_guard<std::mutex> l(standInLock);
    if (everAlive.load(std::memory_order_acquire))
        return false;

    struct Standing
    {
        Standing() { standingIn = true; }
        ~Standing() { standingIn = false; }
    } standing;
    work();
    return true;
}
} // namespace

bool MessageThreadAccess::currentThreadHasIt()
{
    return standingIn || juce::MessageManager::existsAndIsLockedByCurrentThread();
}

void MessageThreadAccess::messageThreadIsAlive()
{
    if (!everAlive.load(std::memory_order_acquire))
    {
        // The first sign: a caller still standing in finishes first.
        const std::lock_guard<std::mutex> l(standInLock);
        everAlive.store(true, std::memory_order_release);
    }
    lastSignOfLifeMs.store(nowMs(), std::memory_order_relaxed);
}

void MessageThreadAccess::forgetSignsOfLife()
{
    const std::lock_guard<std::mutex> l(standInLock);
    everAlive.store(false, std::memory_order_release);
    noLoopSeen.store(false, std::memory_order_release);
}

bool MessageThreadAccess::runLocked(const std::function<void()>& work)
{
    if (currentThreadHasIt())
    {
        work();
        return true;
    }
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    // A host that made a message manager and never runs its loop: the caller does the work
    // itself instead of waiting again.
    if (noLoopSeen.load(std::memory_order_acquire) && standIn(work))
        return true;

    juce::MessageManager::Lock lock;
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    const uint32_t start = nowMs();

    // The caller blocks inside the lock attempt; this watcher ends the attempt when the
    // message thread looks held up.
    std::thread watcher([&] {
        std::unique_lock<std::mutex> l(m);
        while (!finished)
        {
            cv.wait_for(l, std::chrono::milliseconds(5));
            if (finished)
                break;
            const bool inHostCall = hostCallDepth.load(std::memory_order_acquire) > 0
                                    && since(hostCallStartMs.load(std::memory_order_relaxed)) > (uint32_t) hostCallPatienceMs;
            const uint32_t lastLife = lastSignOfLifeMs.load(std::memory_order_relaxed);
            const uint32_t quietFor = std::min(since(start), since(lastLife));
            if (inHostCall || quietFor > (uint32_t) messageThreadPatienceMs)
            {
                lock.abort();
                break;
            }
        }
    });

    const bool gained = lock.tryEnter();
    {
        const std::lock_guard<std::mutex> l(m);
        finished = true;
    }
    cv.notify_all();
    watcher.join();

    if (!gained)
    {
        if (everAlive.load(std::memory_order_acquire))
            return false;
        noLoopSeen.store(true, std::memory_order_release);
        return standIn(work);
    }

    struct Release
    {
        juce::MessageManager::Lock& lock;
        ~Release() { lock.exit(); }
    } release { lock };

    // The message thread answered: it runs its loop. A caller that stood in before it did
    // finishes first.
    const std::lock_guard<std::mutex> l(standInLock);
    everAlive.store(true, std::memory_order_release);
    work();
    return true;
}

MessageThreadAccess::HostCall::HostCall() : marked(juce::MessageManager::existsAndIsCurrentThread())
{
    if (marked && hostCallDepth.load(std::memory_order_relaxed) == 0)
        hostCallStartMs.store(nowMs(), std::memory_order_relaxed);
    if (marked)
        hostCallDepth.fetch_add(1, std::memory_order_acq_rel);
}

MessageThreadAccess::HostCall::~HostCall()
{
    if (marked)
        hostCallDepth.fetch_sub(1, std::memory_order_acq_rel);
}
