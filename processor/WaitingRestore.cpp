/*
 * Keeps at most one pending state under a mutex and mirrors its presence, with a generation
 * number, in one atomic word, so gate reads both together without locking. Each writer holds the
 * mutex while it changes the word.
 */
#include "processor/WaitingRestore.h"

void WaitingRestore::handOver(Bytes bytes)
{
    const std::lock_guard<std::mutex> l(lock);
    waiting = std::move(bytes);
    // With generation 3 and nothing waiting the word is 6; a hand-over makes it (4 << 1) | 1 = 9.
    word.store(((unpack(word.load()).generation + 1) << 1) | 1u, std::memory_order_release);
}

void WaitingRestore::release(const Bytes& bytes)
{
    const std::lock_guard<std::mutex> l(lock);
    // Compares pointers, not contents, so newer bytes handed over during a landing stay.
    if (waiting != nullptr && waiting == bytes)
    {
        waiting.reset();
        word.store(word.load() & ~1u, std::memory_order_release);
    }
}

void WaitingRestore::discard()
{
    const std::lock_guard<std::mutex> l(lock);
    waiting.reset();
    word.store((unpack(word.load()).generation + 1) << 1, std::memory_order_release);
}

void WaitingRestore::newGeneration()
{
    const std::lock_guard<std::mutex> l(lock);
    const uint32_t w = word.load();
    word.store(((unpack(w).generation + 1) << 1) | (w & 1u), std::memory_order_release);
}

WaitingRestore::Gate WaitingRestore::gate() const noexcept
{
    return unpack(word.load(std::memory_order_acquire));
}

WaitingRestore::Bytes WaitingRestore::waitingBytes() const
{
    const std::lock_guard<std::mutex> l(lock);
    return waiting;
}

void WaitingRestore::landFirst(const std::function<void(const juce::MemoryBlock&)>& land)
{
    if (landing)
        return;

    const auto bytes = waitingBytes();
    if (bytes == nullptr)
        return;

    // Until it has landed the restore still waits: the audio thread holds the changes
    // asked for after it, and a save returns these bytes.
    landing = true;
    struct Landed
    {
        bool& flag;
        ~Landed() { flag = false; }
    } landed { landing };
    // Runs without the mutex held; if it throws, release is skipped and the bytes still wait,
    // while the guard clears the flag.
    land(*bytes);
    release(bytes);
}
