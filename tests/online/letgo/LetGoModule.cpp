// Loaded by the online tests with dlopen and closed again while a thread it let go still runs
// its code.

#include "online/DetachableThread.h"

#include <atomic>
#include <chrono>
#include <thread>

// Starts a thread (named "Let go") whose work waits in this module until `release` is set, then
// counts `finished` up; stops it at once, which lets it go. True when it was let go.
extern "C" __attribute__((visibility("default"))) bool zorLetGoOfWork(std::atomic<bool>* release, std::atomic<int>* finished)
{
    zor::online::DetachableThread thread;
    const bool started = thread.start("Let go", [release, finished] {
        while (!release->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++*finished;
    });
    return started && !thread.finish(0);
}
