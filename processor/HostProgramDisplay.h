#pragma once

#include <cstdint>
#include <mutex>

// The programs the instrument reported to the host's program display, to tell a host's own
// selection from the host handing a report back.
//
// A host may send a program the instrument reported back to it a little later (the
// framework's VST3 host does, from its own thread, at a timer tick after the report). When
// the instrument has moved on meanwhile (a MIDI program change after a restore), that would
// select the older program again and undo the newer change. So a host's selection of a
// program that the instrument reported within echoWindowMs (of the report, or of the newer
// report that followed it), while another program plays, is taken as such an echo: nothing
// is selected, and the display is given the program that plays. A program the host itself
// selected last or the time before is no echo when reported: the host has it already.
class HostProgramDisplay
{
public:
    static constexpr uint32_t echoWindowMs = 1000;

    // The message thread has reported `program` to the host.
    void reported(int program);
    // A host's thread selects `program`.
    void selectedByHost(int program);
    // Whether a host's selection of `program`, while `playing` plays, is such an echo.
    bool isEcho(int program, int playing) const;

private:
    struct Report
    {
        int program = -1;
        uint32_t atMs = 0;
    };

    mutable std::mutex lock;
    Report last, before;
    int hostPicks[2] = { -1, -1 };
};
