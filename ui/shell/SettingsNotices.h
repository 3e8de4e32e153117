#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zor::shell
{
// Shows, in one alert over `anchor`, the notices of settings files that could not be read
// and were set aside since the last call (SettingsFileCheck); nothing when there are none.
// The alert opens from the message loop, once the anchor is on screen; each notice is shown
// once. Message thread.
void showSettingsNotices (juce::Component& anchor);
} // namespace zor::shell
