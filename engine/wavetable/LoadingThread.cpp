#include "engine/wavetable/LoadingThread.h"

LoadingThread::LoadingThread (WaveTableBank::User& u, std::function<double()> rate)
    : juce::Thread ("LoadingThread"), user (u), sampleRate (std::move (rate))
{
}

LoadingThread::LoadingThread (WaveTableBank::User& u, double fixedSampleRate)
    : LoadingThread (u, [fixedSampleRate] { return fixedSampleRate; })
{
}

LoadingThread::~LoadingThread()
{
    // The run only waits for the bank's builder, so it ends as soon as it is asked to.
    stopThread (-1);
}

void LoadingThread::run()
{
    if (! threadShouldExit())
    {
        auto& bank = WaveTableBank::getInstance();
        const double rate = sampleRate ? sampleRate() : 44100.0;
        if (bank.acquire (user, rate))
            bank.waitUntilReady ([this] { return threadShouldExit(); });
    }
    done.store (true, std::memory_order_release);
}
