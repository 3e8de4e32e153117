#pragma once

#include "widgets/Q7TextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace q7juce
{

class Q7WiFiSelector;

/** Asks for the password of a secured network; covers the selector that owns it. */
class PasswordInputOverlay : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener
{
public:
    explicit PasswordInputOverlay(Q7WiFiSelector& owner);
    ~PasswordInputOverlay() override;

    /** Names the network and gives the password field the keyboard focus. */
    void showNetwork(const juce::String& ssid);

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    /** A Return that reaches the field's listeners connects like the button. The kit's
        field consumes Return to give the focus away, so typing Return does not. */
    void textEditorReturnKeyPressed(juce::TextEditor&) override;

    juce::TextEditor& getPasswordEditor() noexcept { return passwordEditor; }
    juce::Button& getConnectButton() noexcept { return connectButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }
    juce::String getSsidText() const { return ssidLabel.getText(); }

private:
    Q7WiFiSelector& selector;
    juce::Label titleLabel;
    juce::Label ssidLabel;
    juce::Label passwordLabel;
    Q7TextEditor passwordEditor { "passwordInput" };
    juce::TextButton connectButton { "Connect" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PasswordInputOverlay)
};

/** Shows a connection attempt with a spinner and a Cancel button, and its failure
    with an OK button; covers the selector that owns it. */
class ConnectingOverlay : public juce::Component,
                          public juce::Button::Listener,
                          public juce::Timer
{
public:
    static constexpr int spinnerPeriodMs = 500;

    explicit ConnectingOverlay(Q7WiFiSelector& owner);
    ~ConnectingOverlay() override;

    /** "Connecting to: " the network, with Cancel and a running spinner. */
    void startConnecting(const juce::String& networkName);
    /** "Connection Failed" with OK; the spinner stops. */
    void showFailure();

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void timerCallback() override;

    juce::String getMessageText() const { return messageLabel.getText(); }
    juce::Button& getActionButton() noexcept { return actionButton; }
    bool isFinished() const noexcept { return finished; }

private:
    Q7WiFiSelector& selector;
    juce::Label messageLabel;
    juce::TextButton actionButton { "Cancel" };
    bool finished = false;
    int spinnerIndex = 0;
    juce::String ssid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConnectingOverlay)
};

} // namespace q7juce
