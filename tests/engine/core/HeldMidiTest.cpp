#include "engine/HeldMidi.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using Message = std::array<int, 3>;

std::vector<Message> replayed(const HeldMidi& held)
{
    std::vector<Message> out;
    held.replay([&](uint8_t s, uint8_t a, uint8_t b) { out.push_back({ s, a, b }); });
    return out;
}
} // namespace

TEST(HeldMidi, KeepsTheLatestOfEverythingAndTheNoteStillHeld)
{
    HeldMidi held;
    EXPECT_TRUE(held.isEmpty());
    const std::vector<Message> arriving {
        { 0x90, 60, 100 }, // a note that is let go again
        { 0xb0, 2, 20 },   // breath, then more breath
        { 0xe0, 0, 64 },
        { 0x80, 60, 0 },
        { 0xb0, 2, 110 },
        { 0xc0, 3, 0 },    // two program changes: the later wins
        { 0xc1, 7, 0 },
        { 0x90, 62, 90 },  // held
        { 0x91, 64, 80 },  // held, then released by a note-on of velocity 0
        { 0x91, 64, 0 },
        { 0xd0, 33, 0 },
        { 0xe0, 5, 70 },
        { 0xa0, 62, 10 },  // key pressure is not kept
    };
    for (const auto& m : arriving)
        held.add((uint8_t) m[0], (uint8_t) m[1], (uint8_t) m[2]);

    // Program first, then per channel controllers, pressure, bend, and the note last.
    const std::vector<Message> expected {
        { 0xc1, 7, 0 }, { 0xb0, 2, 110 }, { 0xd0, 33, 0 }, { 0xe0, 5, 70 }, { 0x90, 62, 90 },
    };
    EXPECT_EQ(replayed(held), expected);

    held.clear();
    EXPECT_TRUE(held.isEmpty());
    EXPECT_TRUE(replayed(held).empty());
}
