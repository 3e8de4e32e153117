#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// The threads that write into the engine's and the effects' rings; each owns its own
// rings, so no ring ever has two writers.
enum class RingWriter : int32_t
{
    messageThread = 0, // parameter edits, program loads, on-screen keyboards
    audioThread = 1    // incoming MIDI, program changes and host automation forwarded there
};

// A fixed-size lock-free ring with exactly one writer thread and one reader thread.
// The engine gives every writing thread its own ring, so a push never races another
// push; the audio thread is the only reader. Entries carry a `sampleTime` and are
// taken in order up to a limit: an entry due later blocks the ones behind it.
//
// Header-only and free of JUCE so that the ThreadSanitizer test can build it alone.
template <typename Entry, uint32_t Capacity>
class ZorRing
{
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    static constexpr uint32_t capacity = Capacity;
    static constexpr uint32_t mask = Capacity - 1;

    ZorRing() : entries(new Entry[Capacity]()) {}

    ZorRing(const ZorRing&) = delete;
    ZorRing& operator=(const ZorRing&) = delete;

    // Writer thread only. One slot always stays free, so at most Capacity - 1 entries
    // wait; a full ring drops the new entry and returns false.
    bool push(const Entry& entry) noexcept
    {
        const uint32_t w = writeIndex.load(std::memory_order_relaxed);
        const uint32_t next = (w + 1) & mask;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        entries[w] = entry;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    // Reader thread only: the oldest entry if it is due by `upTo`, else null.
    const Entry* peekDue(uint32_t upTo) const noexcept
    {
        const uint32_t r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire))
            return nullptr;
        const Entry* e = &entries[r];
        return e->sampleTime <= upTo ? e : nullptr;
    }

    // Reader thread only: consume the entry returned by peekDue.
    void pop() noexcept
    {
        const uint32_t r = readIndex.load(std::memory_order_relaxed);
        readIndex.store((r + 1) & mask, std::memory_order_release);
    }

    // Reader thread only (or when no writer runs).
    uint32_t pending() const noexcept
    {
        return (writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_relaxed)) & mask;
    }

private:
    std::unique_ptr<Entry[]> entries;
    alignas(64) std::atomic<uint32_t> writeIndex { 0 };
    alignas(64) std::atomic<uint32_t> readIndex { 0 };
};

// Takes the due entries of two rings in time order. Both rings are in time order
// themselves for a block; on equal times the first ring goes first. `apply` receives
// each entry; `popBeforeApply` consumes the entry before applying it (events), else
// after (value writes).
template <typename Ring, typename Apply>
void zorTakeDueInTimeOrder(Ring& first, Ring& second, uint32_t upTo, bool popBeforeApply, Apply&& apply)
{
    for (;;)
    {
        auto* a = first.peekDue(upTo);
        auto* b = second.peekDue(upTo);
        if (a == nullptr && b == nullptr)
            return;
        Ring* ring = &first;
        auto* e = a;
        if (a == nullptr || (b != nullptr && b->sampleTime < a->sampleTime))
        {
            ring = &second;
            e = b;
        }
        if (popBeforeApply)
        {
            auto copy = *e;
            ring->pop();
            apply(copy);
        }
        else
        {
            apply(*e);
            ring->pop();
        }
    }
}
