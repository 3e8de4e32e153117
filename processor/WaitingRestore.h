#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// A state a host's thread handed over because it could not have the message thread. It
// waits here until the message thread lands it; a save asked for meanwhile returns it.
//
// The order of selections: every hand-over and every restore or selection made on the
// message thread starts a new generation. A program change carries the generation it was
// asked for in (MIDI, a host's thread), or applied in (the audio thread). While a restore
// waits, a change of its generation is newer and waits behind it; a change of an older
// generation is older than what came since and is dropped where it would be completed.
// The message thread lands a waiting restore before anything of its own that selects or
// loads a program (landFirst).
class WaitingRestore
{
public:
    using Bytes = std::shared_ptr<const juce::MemoryBlock>;

    // What the audio thread reads, lock-free.
    struct Gate
    {
        uint32_t generation = 0;
        bool waiting = false;
    };

    // Any thread: `bytes` wait for the message thread, replacing what waited.
    void handOver(Bytes bytes);
    // Any thread: lets go of `bytes` if they still wait (nothing will land them).
    void release(const Bytes& bytes);
    // The message thread, restoring a state itself: what waited is older and is dropped.
    void discard();
    // The message thread, selecting a program itself.
    void newGeneration();

    Gate gate() const noexcept;
    // The bytes that wait, or null.
    Bytes waitingBytes() const;

    // The message thread (or a thread with its lock): lands what waits with `land`, then lets
    // it go unless a newer one was handed over meanwhile. Nothing happens during a landing.
    void landFirst(const std::function<void(const juce::MemoryBlock&)>& land);

    // A program change (index >= 0) with the generation it belongs to, in one word for an
    // atomic; `none` is no change.
    static constexpr int64_t none = -1;
    static int64_t tag(int index, uint32_t generation) noexcept
    {
        return (int64_t) (((uint64_t) generation << 32) | (uint32_t) index);
    }
    static int indexOf(int64_t change) noexcept { return change < 0 ? -1 : (int) (uint32_t) change; }
    static uint32_t generationOf(int64_t change) noexcept { return (uint32_t) ((uint64_t) change >> 32); }

private:
    // Bit 0: a restore waits; the rest: the generation.
    static Gate unpack(uint32_t word) noexcept { return { word >> 1, (word & 1u) != 0 }; }

    mutable std::mutex lock;
    Bytes waiting;                       // under `lock`
    std::atomic<uint32_t> word { 0 };    // written under `lock`
    bool landing = false;                // the message thread's
};
