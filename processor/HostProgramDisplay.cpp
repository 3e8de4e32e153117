#include "processor/HostProgramDisplay.h"

#include <juce_core/juce_core.h>

void HostProgramDisplay::reported(int program)
{
    const std::lock_guard<std::mutex> l(lock);
    // A report of what the display shows already changes nothing there, and nothing comes back.
    if (program != shown)
    {
        before = last;
        last = { program, juce::Time::getMillisecondCounter() };
        shown = program;
    }
}

void HostProgramDisplay::selectedByHost(int program)
{
    const std::lock_guard<std::mutex> l(lock);
    shown = program;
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
