#pragma once

#include <cstdint>
#include <mutex>

// What the host's program display was given, to tell a host's own selection from the host
// handing back a program the instrument reported.
//
// A host may send a value of its program parameter that the instrument reported back to it
// some time later (the framework's VST3 host does, from its own thread, a timer tick after
// the report). When the instrument has moved on meanwhile (a MIDI program change after a
// restore), that value would select the older program again and undo the newer change. So a
// host's selection of a program the instrument reported within echoWindowMs, which the
// host's display did not show already, while another program plays, is taken as such an
// echo: nothing is selected, and the display is given the program that plays.
class HostProgramDisplay
{
public:
    static constexpr uint32_t echoWindowMs = 1000;

    explicit HostProgramDisplay(int program) : shown(program) {}

    // The message thread has reported `program` to the host.
    void reported(int program);
    // A host's thread selects `program` itself: its display shows it already.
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
    int shown;              // what the host's display shows
    Report last, before;    // the last two reports that changed it
};
