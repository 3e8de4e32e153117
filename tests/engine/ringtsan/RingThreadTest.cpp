// Two writer threads, each with its own ring, and one reader taking both in time order:
// the shape of the engine's message-thread and audio-thread command paths. Built with
// ThreadSanitizer; any data race aborts the program with a report.

#include "engine/ZorRing.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
struct Entry
{
    uint32_t sampleTime = 0;
    uint32_t writer = 0;
    uint32_t sequence = 0;
    float payload[4] {};
};

using Ring = ZorRing<Entry, 1024>;

constexpr uint32_t perWriter = 200000;

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok)
    {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

void writer(Ring& ring, uint32_t id, std::atomic<bool>& start)
{
    while (!start.load(std::memory_order_acquire)) {}
    for (uint32_t i = 0; i < perWriter;)
    {
        Entry e;
        e.sampleTime = (i / 16) % 64; // runs of rising times, like the events of a block
        e.writer = id;
        e.sequence = i;
        for (float& p : e.payload)
            p = static_cast<float>(i);
        if (ring.push(e))
            ++i;
        else
            std::this_thread::yield(); // full: the engine drops; here we wait to count every entry
    }
}
} // namespace

int main()
{
    Ring first, second;
    std::atomic<bool> start { false };
    std::thread a(writer, std::ref(first), 0u, std::ref(start));
    std::thread b(writer, std::ref(second), 1u, std::ref(start));

    uint32_t next[2] = { 0, 0 };
    bool torn = false;
    start.store(true, std::memory_order_release);
    for (uint32_t round = 0; next[0] < perWriter || next[1] < perWriter; ++round)
    {
        // Alternate both take modes, and a limit that holds back later entries.
        const bool popFirst = (round & 1) != 0;
        const uint32_t limit = round % 3 == 0 ? 31u : 63u;
        zorTakeDueInTimeOrder(first, second, limit, popFirst, [&](const Entry& e) {
            if (e.sequence != next[e.writer])
                torn = true;
            for (float p : e.payload)
                if (p != static_cast<float>(e.sequence))
                    torn = true;
            next[e.writer] = e.sequence + 1;
        });
        if (limit == 31u)
        {
            // Entries due later than the limit stay at the head.
            const Entry* head = first.peekDue(0xffffffffu);
            if (head != nullptr && first.peekDue(31u) == nullptr)
                check(head->sampleTime > 31u, "a held-back entry was due");
        }
    }
    a.join();
    b.join();

    check(!torn, "every entry arrives whole and in its writer's order");
    check(next[0] == perWriter && next[1] == perWriter, "no entry lost");
    check(first.pending() == 0 && second.pending() == 0, "rings drained");

    // Capacity: one slot stays free.
    Ring ring;
    uint32_t pushed = 0;
    while (ring.push(Entry {}))
        ++pushed;
    check(pushed == Ring::capacity - 1, "capacity minus one entries fit");

    if (failures == 0)
        std::printf("ring thread test passed\n");
    return failures == 0 ? 0 : 1;
}
