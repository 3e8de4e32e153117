#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace zor::online
{

// How long a stop waits for an online thread to return from its work. Every step of that work
// returns within milliseconds of its cancel (the name lookup, the transfer, the reading of a
// reply), so only a machine that has all but stopped reaches the bound; a host that closes
// the plug-in then goes on after this long instead of hanging with it.
constexpr int threadStopWaitMs = 5000;

// The moment by which a stop gives up. A close that stops several things in turn gives them
// one deadline, so that each step waits only for what is left of it and the close as a whole
// takes no longer than one bound.
using StopDeadline = std::chrono::steady_clock::time_point;
StopDeadline stopDeadlineIn(int ms);
// What is left until `deadline`, in milliseconds (0 once it has passed).
int msLeftUntil(StopDeadline deadline);

// One thread running one piece of work, whose owner waits for it only within a bound.
//
// The framework's threads cannot be left that way: stopping a juce::Thread with a time limit
// kills it when the limit passes, which ends the program, and stopping it without one waits
// however long the thread takes. A thread here that has not returned when its owner stops
// waiting is let go (detached) instead. Its work must therefore own everything it touches
// (copies, shared pointers, weak references followed on the message thread, posts through
// postToMessageThread), so that it runs to its end on its own without touching anything its
// owner has freed. What it runs is code of this module, which a host unloads soon after it
// has closed the plug-in: letting a thread go keeps the module loaded for the rest of the
// process (zor::platform::keepThisModuleLoaded).
//
// Used by one owning thread at a time (start, isRunning and finish are not synchronised with
// each other).
class DetachableThread
{
public:
    DetachableThread() = default;
    // Waits for a running thread at most threadStopWaitMs (see finish).
    ~DetachableThread();

    // Runs `work` on a new thread named `name`. False when a thread is still held (finish it
    // first) or none could be started.
    bool start(const juce::String& name, std::function<void()> work);

    // True from start until the work has returned.
    bool isRunning() const;

    // Waits at most timeoutMs for the work to return, then joins the thread, or lets it run on
    // detached when it has not returned. Either way no thread is held afterwards. True when
    // the work had returned (or no thread was held).
    bool finish(int timeoutMs);

private:
    // Shared with the thread, which marks it once its work has returned and let go of what
    // it held.
    struct Exit
    {
        std::mutex lock;
        std::condition_variable returned;
        bool done = false;
    };

    std::shared_ptr<Exit> exit;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE(DetachableThread)
};

// Finishes every thread of `threads` (see DetachableThread::finish) by `deadline`: each waits
// only for what is left of it, so stopping many takes no longer than stopping one.
void finishAll(std::list<DetachableThread>& threads, StopDeadline deadline);

} // namespace zor::online
