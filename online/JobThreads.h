#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zor::online
{

// A few threads that run queued jobs, each job on one of them, in the order they came.
//
// The framework's thread pool gives its threads half a second to end when it goes and then
// kills them, which ends the whole program; on a loaded machine an idle thread can wait
// longer than that for the processor. These threads are always joined instead. Their owner
// makes its running jobs return first (every job here watches a cancel), so the end takes
// as long as that and nothing is ever killed.
class JobThreads
{
public:
    using Job = std::function<void()>;

    explicit JobThreads(int numThreads);
    // Drops the jobs not started and joins the threads once the running jobs have returned.
    ~JobThreads();

    void addJob(Job job);

    // Jobs queued or running.
    int getNumJobs() const;

    // Drops the jobs not started and waits, at most timeoutMs, for the running ones to
    // return; true when none runs any more.
    bool removeAllJobs(int timeoutMs);

private:
    void runJobs();

    mutable std::mutex lock;
    std::condition_variable jobAdded, jobReturned;
    std::deque<Job> queued;
    int running = 0;
    bool ending = false;
    std::vector<std::thread> threads;

    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;
};

} // namespace zor::online
