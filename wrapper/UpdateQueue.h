#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace zor::wrapper
{
// A lock-free queue of fixed capacity with one reader at a time (the caller sees to it
// that no two threads read at once) and writers on any thread. The audio thread
// (whichever thread last ran the block) writes a ring of its own; every other thread
// writes a second ring, one at a time under a spin lock that only writers take. Each ring
// keeps the order of its writes and holds capacity - 1 entries; a write that finds its
// ring full is dropped. Allocation-free after construction.
template <typename Entry, int capacity = 1024>
class UpdateQueue
{
public:
    // The thread that writes the audio ring; set by the block callback.
    void setAudioThread(juce::Thread::ThreadID id) noexcept { audioThread.store(id, std::memory_order_relaxed); }

    bool push(const Entry& entry) noexcept
    {
        if (isAudioThread())
            return audioRing.write(entry);

        const juce::SpinLock::ScopedLockType writer(sharedWriterLock);
        return sharedRing.write(entry);
    }

    // Reads up to maxEntries waiting entries, the audio ring's first, each ring in
    // order; returns how many were read. One reader at a time.
    template <typename Callback>
    int drain(Callback&& callback, int maxEntries = capacity) noexcept
    {
        const int fromAudio = audioRing.read(callback, maxEntries);
        return fromAudio + sharedRing.read(callback, maxEntries - fromAudio);
    }

    int getNumReady() const noexcept { return audioRing.fifo.getNumReady() + sharedRing.fifo.getNumReady(); }

private:
    bool isAudioThread() const noexcept
    {
        const auto id = audioThread.load(std::memory_order_relaxed);
        return id != nullptr && id == juce::Thread::getCurrentThreadId();
    }

    struct Ring
    {
        juce::AbstractFifo fifo { capacity };
        std::array<Entry, capacity> buffer {};

        bool write(const Entry& entry) noexcept
        {
            if (fifo.getFreeSpace() < 1)
                return false;
            const auto scope = fifo.write(1);
            buffer[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = entry;
            return true;
        }

        template <typename Callback>
        int read(Callback& callback, int maxEntries) noexcept
        {
            const int count = juce::jmin(maxEntries, fifo.getNumReady());
            if (count <= 0)
                return 0;
            const auto scope = fifo.read(count);
            scope.forEach([&](int index) { callback(buffer[(size_t) index]); });
            return count;
        }
    };

    Ring audioRing, sharedRing;
    juce::SpinLock sharedWriterLock;
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };
};
} // namespace zor::wrapper
