#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace shell_test
{

inline const juce::File fixtureProgram = juce::File (ZOR_TEST_DATA_DIR).getChildFile ("program/fixed_program.zorprog");
inline const juce::String fixtureName = "Fixture <Lead> & \"Co\"";

// Runs the message loop until `done` answers true or the time is up; false when it is up.
inline bool pumpUntil (std::function<bool()> done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

} // namespace shell_test
