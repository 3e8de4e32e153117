#include "online/JobThreads.h"

#include <algorithm>
#include <chrono>

namespace zor::online
{

JobThreads::JobThreads(int numThreads)
{
    for (int i = 0; i < std::max(1, numThreads); ++i)
        threads.emplace_back([this] { runJobs(); });
}

JobThreads::~JobThreads()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        ending = true;
        queued.clear();
    }
    jobAdded.notify_all();
    for (auto& thread : threads)
        thread.join();
}

void JobThreads::addJob(Job job)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (ending || job == nullptr)
            return;
        queued.push_back(std::move(job));
    }
    jobAdded.notify_one();
}

int JobThreads::getNumJobs() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return (int) queued.size() + running;
}

bool JobThreads::removeAllJobs(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    queued.clear();
    return jobReturned.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return running == 0; });
}

void JobThreads::runJobs()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;)
    {
        jobAdded.wait(guard, [this] { return ending || !queued.empty(); });
        if (ending)
            return;

        auto job = std::move(queued.front());
        queued.pop_front();
        ++running;
        guard.unlock();
        job();
        job = nullptr;  // what it holds goes before it counts as returned
        guard.lock();
        --running;
        jobReturned.notify_all();
    }
}

} // namespace zor::online
