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

uint32_t nowMs() { return juce::Time::getMillisecondCounter(); }

// Since `then`, in ms (the counter wraps after 49 days).
uint32_t since(uint32_t then) { return nowMs() - then; }
} // namespace

bool MessageThreadAccess::currentThreadHasIt()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

void MessageThreadAccess::messageThreadIsAlive()
{
    lastSignOfLifeMs.store(nowMs(), std::memory_order_relaxed);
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
        return false;

    struct Release
    {
        juce::MessageManager::Lock& lock;
        ~Release() { lock.exit(); }
    } release { lock };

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
