/*
 * Ties the life of an on-screen keyboard to the focus of a text field. Gaining the focus builds
 * and docks a keyboard that types into this editor; losing it, by Return, Escape or otherwise,
 * dismisses the keyboard again.
 */
#include "widgets/Q7TextEditor.h"

namespace q7juce
{

Q7TextEditor::Q7TextEditor (const juce::String& componentName) : juce::TextEditor (componentName)
{
}

Q7TextEditor::~Q7TextEditor()
{
    // Goes through dismiss because the editor may be destroyed while one of the keyboard's keys is
    // being handled; the keyboard then outlives it briefly.
    Q7ScreenKeyboard::dismiss (std::move (screenKeyboard));
}

bool Q7TextEditor::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isAnyModifierKeyDown())
    {
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey)
        {
            // Set before the focus goes, so the focus-change callback already sees it.
            escapePressed = code == juce::KeyPress::escapeKey;
            giveAwayKeyboardFocus();
            // Consumed here, so the base class does not report these two keys through its own
            // callbacks.
            return true;
        }
    }
    return juce::TextEditor::keyPressed (key);
}

void Q7TextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    if (onFocusChange)
        onFocusChange (true);
    // Cleared after the callback, which can still see how the previous edit ended; a later loss by
    // a click elsewhere then reads as false.
    escapePressed = false;

    if (! screenKeyboardEnabled)
        return;

    juce::Component* host = keyboardHostProvider ? keyboardHostProvider() : nullptr;
    if (host == nullptr)
        host = getParentComponent();
    if (host == nullptr)
        return;

    Q7ScreenKeyboard::dismiss (std::move (screenKeyboard));
    screenKeyboard = std::make_unique<Q7ScreenKeyboard>();
    screenKeyboard->target = this;
    host->addAndMakeVisible (*screenKeyboard);
    screenKeyboard->toFront (false);
    // Docked once, at the host's current size: a host 320 high puts the top at 320 - 152 = 168.
    screenKeyboard->setBounds (0, host->getHeight() - Q7ScreenKeyboard::keyboardHeight, host->getWidth(),
                               Q7ScreenKeyboard::keyboardHeight);
}

void Q7TextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    if (onFocusChange)
        onFocusChange (false);
    if (screenKeyboardEnabled && screenKeyboard != nullptr)
        Q7ScreenKeyboard::dismiss (std::move (screenKeyboard));
}

} // namespace q7juce
