#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Drives a real window the way a player does: mouse events go in through the window's peer
// at the points where the components are seen (so overlays, transforms and hit-testing all
// take part), keys go to whatever holds the keyboard focus, and waits are bounded by a time
// limit instead of fixed sleeps. Message thread only.
class Player
{
public:
    explicit Player (juce::Component& window) : window (window) {}

    // Runs the message loop until `done` answers true or `timeoutMs` has passed.
    static bool waitUntil (const std::function<bool()>& done, int timeoutMs);
    // Lets pending asynchronous work run for a short while (messages, repaints, timers).
    static void settle (int ms = 100) { waitUntil ([] { return false; }, ms); }

    // A press and release at the centre of `target` (or at `localPoint` within it).
    void click (juce::Component& target);
    void clickAt (juce::Component& target, juce::Point<float> localPoint);
    void doubleClickAt (juce::Component& target, juce::Point<float> localPoint);
    // Presses at a point of `target` and keeps the button down until release().
    void press (juce::Component& target, juce::Point<float> localPoint);
    void release();
    // Presses at the centre of `target`, moves by (dx, dy) window pixels in steps, releases.
    void drag (juce::Component& target, float dx, float dy);

    // A key to the component with the keyboard focus (Return, Escape, arrows...).
    bool key (const juce::KeyPress& keyPress);
    // Types the characters one by one.
    void type (const juce::String& text);

    // What the window shows, at its own size.
    juce::Image screenshot() const;

    // Where a point of `target` lies in the window.
    juce::Point<float> inWindow (juce::Component& target, juce::Point<float> localPoint) const;

private:
    void mouse (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys mods);
    juce::ComponentPeer& peerOf (juce::Component& target) const;

    juce::Component& window;
    juce::ComponentPeer* pressedPeer = nullptr;
    juce::Point<float> pressedAt;
    juce::int64 eventTime = 0;
};

// Component-tree searches.
namespace tree
{
// Depth first: the first component below (and including) `root` that is a T and passes `test`.
template <typename T>
T* find (juce::Component& root, const std::function<bool (T&)>& test = {})
{
    if (auto* t = dynamic_cast<T*> (&root); t != nullptr && (! test || test (*t)))
        return t;
    for (auto* child : root.getChildren())
        if (auto* found = find<T> (*child, test))
            return found;
    return nullptr;
}

// A visible button or label showing `text`.
juce::Button* buttonWithText (juce::Component& root, const juce::String& text);
juce::Label* labelWithText (juce::Component& root, const juce::String& text);
} // namespace tree
