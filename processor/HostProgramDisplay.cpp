/*
 * Keeps the last two reported programs and the host's last two picks under one mutex, so that a
 * selection can be matched with recent reports.
 */
#include "processor/HostProgramDisplay.h"

#include <juce_core/juce_core.h>

void HostProgramDisplay::reported(int program)
{
    const std::lock_guard<std::mutex> l(lock);
    if (program == hostPicks[0] || program == hostPicks[1])
        return;

    const uint32_t now = juce::Time::getMillisecondCounter();
    // The replaced report is stamped with the present time, so its echo window starts again here;
    // a repeat of the same program only renews last.
    if (program != last.program)
        before = { last.program, now };
    last = { program, now };
}

void HostProgramDisplay::selectedByHost(int program)
{
    const std::lock_guard<std::mutex> l(lock);
    hostPicks[1] = hostPicks[0];
    hostPicks[0] = program;
}

bool HostProgramDisplay::isEcho(int program, int playing) const
{
    if (program == playing)
        return false;

    const std::lock_guard<std::mutex> l(lock);
    const uint32_t now = juce::Time::getMillisecondCounter();
    for (const auto& report : { last, before })
        if (report.program == program && now - report.atMs < echoWindowMs)
            return true;
    return false;
}
