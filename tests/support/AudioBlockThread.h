#pragma once

// A host's audio thread in miniature: prepares the processor and hands it empty blocks from a
// thread of its own, as fast as it can, until stopped (or destroyed); then releases it. Views
// built and destroyed meanwhile meet audio blocks at any moment, as under a real host.

#include "processor/ZorAudioProcessor.h"
#include "support/HeadlessUi.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace zor::test
{
class AudioBlockThread
{
public:
    explicit AudioBlockThread (ZorAudioProcessor& p, int blockSize = 256) : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this, blockSize] {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            while (running.load())
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                if (! allFinite (buffer))
                    ++badBlocks;
                ++blocks;
            }
        });
    }

    ~AudioBlockThread() { stop(); }

    void stop()
    {
        if (! thread.joinable())
            return;
        running.store (false);
        thread.join();
        processor.releaseResources();
    }

    int blocksProcessed() const { return blocks.load(); }
    // Blocks that held a sample that is not a finite number.
    int badBlocksProcessed() const { return badBlocks.load(); }

    // Runs the message loop until `count` more blocks have gone through, at most `timeoutMs`;
    // true when they did.
    bool waitForBlocks (int count, int timeoutMs = 20000) const
    {
        const int start = blocks.load();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (blocks.load() < start + count && juce::Time::getMillisecondCounter() < deadline)
            runMessageLoop (2);
        return blocks.load() >= start + count;
    }

private:
    static bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }

    ZorAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, badBlocks { 0 };
    std::thread thread;
};
} // namespace zor::test
