#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zor::online
{

// Shows the widget kit's alert over `parent` with one to three buttons; `onResult` (may be
// empty) receives the chosen button's number counted from 1. Message thread.
void showAlert(juce::Component& parent, const juce::String& title, const juce::String& message,
               const juce::StringArray& buttons, std::function<void(int)> onResult);

} // namespace zor::online
