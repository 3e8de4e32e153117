#pragma once

// Makes a processor look as if it were still preparing its wave tables, for as long as a test
// (or a snapshot) wants: the processor's loading thread is replaced by one that waits for
// finish() before it ends. The real loading thread is allowed to end first and is put back
// afterwards.

#include "engine/ZorCore.h"
#include "engine/wavetable/LoadingThread.h"
#include "processor/ZorAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace zor::test
{
class HeldWaveTableLoading
{
public:
    explicit HeldWaveTableLoading (ZorAudioProcessor& p) : processor (p)
    {
        // The real tables first: the held thread only looks like loading.
        for (int i = 0; i < 6000 && processor.isLoadingWaveTables(); ++i)
            juce::Thread::sleep (10);
        real = std::move (processor.loadingThread);
        processor.loadingThread = std::make_unique<LoadingThread> (processor.engine->waveBankUser, [this] {
            released.wait (-1);
            return 44100.0;
        });
        processor.loadingThread->startThread();
    }

    ~HeldWaveTableLoading()
    {
        finish();
        processor.loadingThread = std::move (real);
    }

    // Lets the held thread end and waits until it has.
    void finish()
    {
        released.signal();
        if (processor.loadingThread != nullptr)
            processor.loadingThread->stopThread (-1);
    }

private:
    ZorAudioProcessor& processor;
    std::unique_ptr<LoadingThread> real;
    juce::WaitableEvent released { true };
};
} // namespace zor::test
