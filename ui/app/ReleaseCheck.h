#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZorAudioProcessor;

namespace zor::shell
{

// Starts the release update check with `anchor` (the editor) as the component its alert
// covers, at most once per processor: the first call sets the processor's
// updateCheckStarted flag, later calls for the same processor do nothing. A check that
// cannot start its worker is simply not run; nothing is thrown to the caller.
void startReleaseCheck (ZorAudioProcessor& processor, juce::Component& anchor);

// What starting the check does. The default asks the release service
// (zor::updatecheck::maybeStartUpdateCheck). Tests install their own; an empty function
// restores the default.
using ReleaseCheckStarter = std::function<void (juce::Component& anchor)>;
void setReleaseCheckStarter (ReleaseCheckStarter starter);

} // namespace zor::shell
