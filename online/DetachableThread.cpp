/*
 * Runs work on a thread that its owner can stop waiting for. The thread and its owner share an
 * Exit record, through which finish waits a limited time and then either joins or detaches;
 * finishAll spreads one deadline over several threads.
 */
#include "online/DetachableThread.h"

#include "platform/ModuleResidence.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace zor::online
{

DetachableThread::~DetachableThread()
{
    finish(threadStopWaitMs);
}

bool DetachableThread::start(const juce::String& name, std::function<void()> work)
{
    if (thread.joinable() || work == nullptr)
        return false;

    auto shared = std::make_shared<Exit>();
    try
    {
        // Captures the shared record and not this object, so a detached thread can outlive its
        // owner.
        thread = std::thread([shared, name, work = std::move(work)]() mutable {
            juce::Thread::setCurrentThreadName(name);
            work();
            work = nullptr;  // what the work holds goes before it counts as returned
            {
                // Set under the lock so that finish cannot miss the notification between its check
                // and its wait.
                const std::lock_guard<std::mutex> guard(shared->lock);
                shared->done = true;
            }
            shared->returned.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    exit = std::move(shared);
    return true;
}

bool DetachableThread::isRunning() const
{
    // Also null after finish has let a thread go, so the answer is then false even if the work
    // continues.
    if (exit == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(exit->lock);
    return !exit->done;
}

bool DetachableThread::finish(int timeoutMs)
{
    if (!thread.joinable())
        return true;

    bool returned = false;
    {
        std::unique_lock<std::mutex> guard(exit->lock);
        returned = exit->returned.wait_for(guard, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                           [this] { return exit->done; });
    }
    // A thread whose work has returned has only its last few releases left: the join is
    // immediate. One let go runs on in this module's code.
    if (returned)
        thread.join();
    else
    {
        // Must come before the detach, while the thread's code is certain to be loaded.
        zor::platform::keepThisModuleLoaded();
        thread.detach();
    }
    exit.reset();
    return returned;
}

StopDeadline stopDeadlineIn(int ms)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, ms));
}

int msLeftUntil(StopDeadline deadline)
{
    // Rounds up, so 0.4 ms left still waits 1 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return (int) std::max<std::chrono::milliseconds::rep>(0, left.count());
}

void finishAll(std::list<DetachableThread>& threads, StopDeadline deadline)
{
    // After the deadline the remaining threads get 0 ms: finished ones are joined, the others
    // detached.
    for (auto& thread : threads)
        thread.finish(msLeftUntil(deadline));
}

} // namespace zor::online
