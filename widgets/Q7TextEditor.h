#pragma once

#include "widgets/Q7ScreenKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace q7juce
{

// The kit's text field: gives the keyboard focus away on Return and Escape (remembering which),
// reports focus changes, and while it has the focus can dock an on-screen keyboard at the
// bottom of a host component.
class Q7TextEditor : public juce::TextEditor
{
public:
    explicit Q7TextEditor (const juce::String& componentName = {});
    ~Q7TextEditor() override;

    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // Called with true after each focus gain, false after each loss.
    std::function<void (bool)> onFocusChange;
    // The component the on-screen keyboard docks into; the editor's parent when empty or null.
    std::function<juce::Component*()> keyboardHostProvider;
    // Exists while the editor has the focus and the keyboard is enabled.
    std::unique_ptr<Q7ScreenKeyboard> screenKeyboard;
    // True when the focus was last given away by Escape.
    bool escapePressed = false;
    bool screenKeyboardEnabled = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Q7TextEditor)
};

} // namespace q7juce
