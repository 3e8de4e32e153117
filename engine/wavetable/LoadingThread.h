#pragma once

#include <atomic>
#include <functional>

#include <juce_core/juce_core.h>

#include "engine/wavetable/WaveTableBank.h"

// Takes one engine's reference to the shared wave-table bank and waits until the bank
// is ready. The first engine of the process makes the bank load or build its tables;
// later engines end at once (their render stays silent until the bank is ready).
//
// The processor creates and starts it right after the engine. Destroying it (or
// stopThread) returns within milliseconds, even while the tables are still being built.
class LoadingThread : public juce::Thread
{
public:
    // `sampleRate` is asked when the thread runs: the engine's rate at that moment.
    LoadingThread(WaveTableBank::User& user, std::function<double()> sampleRate);
    LoadingThread(WaveTableBank::User& user, double fixedSampleRate);
    ~LoadingThread() override;

    void run() override;

    // Set when the run has ended (whether or not the bank is ready yet).
    bool isDone() const noexcept { return done.load(std::memory_order_acquire); }

private:
    WaveTableBank::User& user;
    std::function<double()> sampleRate;
    std::atomic<bool> done { false };

    JUCE_DECLARE_NON_COPYABLE(LoadingThread)
};
