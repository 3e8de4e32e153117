#include "online/DetachableThread.h"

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
        thread = std::thread([shared, name, work = std::move(work)]() mutable {
            juce::Thread::setCurrentThreadName(name);
            work();
            work = nullptr;  // what the work holds goes before it counts as returned
            {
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
    // immediate.
    if (returned)
        thread.join();
    else
        thread.detach();
    exit.reset();
    return returned;
}

void finishAll(std::list<DetachableThread>& threads, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (auto& thread : threads)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        thread.finish((int) std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
}

} // namespace zor::online
