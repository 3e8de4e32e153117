#pragma once

#include "online/DetachableThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace zor::online
{

// A few threads that run queued jobs, each job on one of them, in the order they came.
//
// The framework's thread pool gives its threads half a second to end when it goes and then
// kills them, which ends the whole program; on a loaded machine an idle thread can wait
// longer than that for the processor. These threads are never killed. Their owner makes its
// running jobs return first (every job here watches a cancel), and the end waits for them
// within a bound; a thread whose job has still not returned then is let go and ends on its
// own once its job returns. A job must therefore own everything it touches (copies, shared
// pointers, weak references followed on the message thread).
class JobThreads
{
public:
    using Job = std::function<void()>;

    explicit JobThreads(int numThreads, int endWaitMs = threadStopWaitMs);
    // Ends the threads (see end) within endWaitMs, unless they were ended already.
    ~JobThreads();

    // Drops the jobs not started, takes no new ones and waits, until `deadline`, for the
    // running ones to return; threads still running a job then are let go. An owner that
    // stops other things first gives them all one deadline, so that its close waits for a
    // stuck job once and within one bound. Only the destructor may follow.
    void end(StopDeadline deadline);

    void addJob(Job job);

    // Jobs queued or running.
    int getNumJobs() const;

    // Drops the jobs not started and waits, at most timeoutMs, for the running ones to
    // return; true when none runs any more.
    bool removeAllJobs(int timeoutMs);

private:
    // Shared with the threads, so that one let go still has its queue to look at.
    struct Queue
    {
        std::mutex lock;
        std::condition_variable jobAdded, jobReturned;
        std::deque<Job> queued;
        int running = 0;
        bool ending = false;
    };

    static void runJobs(Queue& queue);

    const std::shared_ptr<Queue> queue;
    const int endWaitMs;
    std::list<DetachableThread> threads;

    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;
};

} // namespace zor::online
