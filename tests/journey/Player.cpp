#include "journey/Player.h"

#include "support/MessageLoop.h"

bool Player::waitUntil (const std::function<bool()>& done, int timeoutMs)
{
    return zor::test::runMessageLoopUntil (done, timeoutMs);
}

juce::Point<float> Player::inWindow (juce::Component& target, juce::Point<float> localPoint) const
{
    auto& top = *target.getTopLevelComponent();
    return top.getLocalPoint (&target, localPoint);
}

juce::ComponentPeer& Player::peerOf (juce::Component& target) const
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    return *peer;
}

void Player::mouse (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys mods)
{
    eventTime = juce::jmax (eventTime + 1, juce::Time::currentTimeMillis());
    // The events alone: the system's pointer stays where it is (moving it would send a
    // motion of its own, without the button, in the middle of a press). The framework learns
    // which buttons are held from the system's button events, and by that drops the enter and
    // leave events the window system sends in the middle of a press (a window mapped or resized
    // under the system's pointer, late on a loaded machine); it is told here as the system
    // would tell it, so such an event cannot end the press at the system's pointer.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
        mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           eventTime);
}

void Player::press (juce::Component& target, juce::Point<float> localPoint)
{
    auto& peer = peerOf (target);
    pressedPeer = &peer;
    pressedAt = inWindow (target, localPoint);
    mouse (peer, pressedAt, {}); // the touch arrives over the target before it goes down
    mouse (peer, pressedAt, juce::ModifierKeys::leftButtonModifier);
}

void Player::release()
{
    if (auto* peer = std::exchange (pressedPeer, nullptr))
        mouse (*peer, pressedAt, {});
}

void Player::clickAt (juce::Component& target, juce::Point<float> localPoint)
{
    press (target, localPoint);
    release();
    settle (30);
}

void Player::click (juce::Component& target)
{
    clickAt (target, target.getLocalBounds().toFloat().getCentre());
}

void Player::doubleClickAt (juce::Component& target, juce::Point<float> localPoint)
{
    press (target, localPoint);
    release();
    press (target, localPoint);
    release();
    settle (30);
}

void Player::drag (juce::Component& target, float dx, float dy)
{
    press (target, target.getLocalBounds().toFloat().getCentre());
    const auto start = pressedAt;
    constexpr int steps = 20;
    for (int i = 1; i <= steps; ++i)
    {
        pressedAt = start + juce::Point<float> (dx, dy) * ((float) i / steps);
        mouse (*pressedPeer, pressedAt, juce::ModifierKeys::leftButtonModifier);
    }
    release();
    settle (30);
}

bool Player::key (const juce::KeyPress& keyPress)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* peer = focused != nullptr ? focused->getPeer() : window.getPeer();
    if (peer == nullptr)
        return false;
    const auto used = peer->handleKeyPress (keyPress);
    settle (30);
    return used;
}

void Player::type (const juce::String& text)
{
    for (auto c : text)
        key (juce::KeyPress ((int) c, {}, c));
}

juce::Image Player::screenshot() const
{
    return window.createComponentSnapshot (window.getLocalBounds(), true);
}

namespace tree
{
juce::Button* buttonWithText (juce::Component& root, const juce::String& text)
{
    return find<juce::Button> (root, [&] (juce::Button& b) { return b.isShowing() && b.getButtonText() == text; });
}

juce::Label* labelWithText (juce::Component& root, const juce::String& text)
{
    return find<juce::Label> (root, [&] (juce::Label& l) { return l.isShowing() && l.getText() == text; });
}

} // namespace tree
