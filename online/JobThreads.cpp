/*
 * Runs jobs on a fixed set of threads that share one mutex-guarded queue with their owner. addJob
 * appends a job and wakes a thread, and runJobs takes from the front and runs it with the lock
 * released. end sets `ending`, which a thread checks before it takes another job.
 */
#include "online/JobThreads.h"

#include <algorithm>
#include <chrono>

namespace zor::online
{

JobThreads::JobThreads(int numThreads, int endWait)
    : queue(std::make_shared<Queue>()), endWaitMs(endWait)
{
    // The thread holds its own pointer to the queue and not `this`, which may be gone before it
    // returns.
    for (int i = 0; i < std::max(1, numThreads); ++i)
        threads.emplace_back().start("Online jobs", [q = queue] { runJobs(*q); });
}

JobThreads::~JobThreads()
{
    end(stopDeadlineIn(endWaitMs));
}

void JobThreads::end(StopDeadline deadline)
{
    {
        const std::lock_guard<std::mutex> guard(queue->lock);
        queue->ending = true;
        queue->queued.clear();
    }
    queue->jobAdded.notify_all();
    // Threads finished or let go are held no more: a second end returns at once.
    finishAll(threads, deadline);
}

void JobThreads::addJob(Job job)
{
    {
        const std::lock_guard<std::mutex> guard(queue->lock);
        // An empty function would throw when a thread called it.
        if (queue->ending || job == nullptr)
            return;
        queue->queued.push_back(std::move(job));
    }
    queue->jobAdded.notify_one();
}

int JobThreads::getNumJobs() const
{
    const std::lock_guard<std::mutex> guard(queue->lock);
    return (int) queue->queued.size() + queue->running;
}

bool JobThreads::removeAllJobs(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(queue->lock);
    queue->queued.clear();
    return queue->jobReturned.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                       [this] { return queue->running == 0; });
}

void JobThreads::runJobs(Queue& q)
{
    std::unique_lock<std::mutex> guard(q.lock);
    for (;;)
    {
        q.jobAdded.wait(guard, [&q] { return q.ending || !q.queued.empty(); });
        if (q.ending)
            return;

        auto job = std::move(q.queued.front());
        q.queued.pop_front();
        // Raised under the same lock as the pop, so getNumJobs counts the job at every moment.
        ++q.running;
        guard.unlock();
        job();
        job = nullptr;  // what it holds goes before it counts as returned
        guard.lock();
        --q.running;
        q.jobReturned.notify_all();
    }
}

} // namespace zor::online
