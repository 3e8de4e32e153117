#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZorAudioProcessor;

namespace zor::shell
{

// The version this build installs; the release check compares it with the latest release.
inline constexpr const char* installedVersion = "1.50.91";

// Starts the release update check with `anchor` (the editor) as the component its alert
// covers, at most once per processor: the first call sets the processor's
// updateCheckStarted flag, later calls for the same processor do nothing. A check that
// cannot start its worker is simply not run; nothing is thrown to the caller.
void startReleaseCheck (ZorAudioProcessor& processor, juce::Component& anchor);

// What starting the check does. The default does nothing until the release service's
// client is part of the build. Tests install their own; an empty function restores the
// default.
using ReleaseCheckStarter = std::function<void (juce::Component& anchor)>;
void setReleaseCheckStarter (ReleaseCheckStarter starter);

} // namespace zor::shell
