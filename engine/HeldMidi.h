#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What a player's MIDI has set up while nothing could play it (the wave tables or the
// hosted instrument still loading): the latest value of every controller, of pitch bend,
// channel pressure and program change, and the note each channel holds. Replayed when
// sound is possible, it puts the instrument where the player already is, so breath that
// is already blowing or a note already held sounds at once.
//
// Audio thread only: fixed storage, no allocation, no lock.
class HeldMidi
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;

    // Takes one message: status byte and up to two data bytes.
    void add(uint8_t status, uint8_t data1, uint8_t data2) noexcept
    {
        const int channel = status & 0x0f;
        auto& c = channels[(size_t) channel];
        data1 &= 0x7f;
        data2 &= 0x7f;
        switch (status & 0xf0)
        {
            case 0x80: release(c, data1); break;
            case 0x90:
                if (data2 == 0)
                    release(c, data1);
                else
                    c.note = { data1, data2, true };
                break;
            case 0xb0:
                c.controllers[data1] = data2;
                c.controllerSet[data1] = true;
                break;
            case 0xc0: program = { (uint8_t) channel, data1, true }; break;
            case 0xd0: c.pressure = { data1, 0, true }; break;
            case 0xe0: c.bend = { data1, data2, true }; break;
            default: break; // key pressure and system messages are not kept
        }
        anything = true;
    }

    // Takes every channel message of a block's events (the framework's MIDI buffer or
    // anything iterating the same way: events with numBytes and data).
    template <typename Events>
    void addAll(const Events& events) noexcept
    {
        for (const auto event : events)
            if (event.numBytes >= 1 && event.data[0] < 0xf0)
                add(event.data[0], event.numBytes > 1 ? event.data[1] : 0, event.numBytes > 2 ? event.data[2] : 0);
    }

    bool isEmpty() const noexcept { return ! anything; }

    // Calls fn(status, data1, data2) for what is kept: the program change first (it
    // loads a sound the rest then plays), then per channel the controllers, pressure and
    // bend, and the held note last, so that it starts with its controllers in place.
    template <typename Fn>
    void replay(Fn&& fn) const
    {
        if (program.set)
            fn((uint8_t) (0xc0 | program.a), program.b, (uint8_t) 0);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto& c = channels[(size_t) ch];
            for (int cc = 0; cc < numControllers; ++cc)
                if (c.controllerSet[(size_t) cc])
                    fn((uint8_t) (0xb0 | ch), (uint8_t) cc, c.controllers[(size_t) cc]);
            if (c.pressure.set)
                fn((uint8_t) (0xd0 | ch), c.pressure.a, (uint8_t) 0);
            if (c.bend.set)
                fn((uint8_t) (0xe0 | ch), c.bend.a, c.bend.b);
            if (c.note.set)
                fn((uint8_t) (0x90 | ch), c.note.a, c.note.b);
        }
    }

    void clear() noexcept { *this = HeldMidi(); }

private:
    struct Value
    {
        uint8_t a = 0, b = 0;
        bool set = false;
    };
    struct Channel
    {
        std::array<uint8_t, numControllers> controllers {};
        std::array<bool, numControllers> controllerSet {};
        Value pressure, bend, note;
    };

    static void release(Channel& c, uint8_t note) noexcept
    {
        if (c.note.set && c.note.a == note)
            c.note = {};
    }

    std::array<Channel, numChannels> channels {};
    Value program;
    bool anything = false;
};
