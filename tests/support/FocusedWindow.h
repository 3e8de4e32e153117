#pragma once

// Window tests on a virtual display (with-display.sh): a component shown as a window of its
// own and holding the keyboard focus, as a window does once the player has it in front.

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zor::test
{
// A window holding `content`, shown and focused (bounded in time).
struct FocusedWindow
{
    explicit FocusedWindow (juce::Component& c) : content (c)
    {
        content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        content.setVisible (true);
        content.toFront (true);
        focused = runMessageLoopUntil ([this] {
            auto* peer = content.getPeer();
            // The window's own focus-in, which puts the focus into the content, comes
            // through the message loop after the system's answer.
            return peer != nullptr && peer->isFocused() && content.hasKeyboardFocus (true);
        });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    ~FocusedWindow() { content.removeFromDesktop(); }

    juce::Component& content;
    bool focused = false;
};
} // namespace zor::test
