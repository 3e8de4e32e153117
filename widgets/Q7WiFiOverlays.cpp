#include "widgets/Q7WiFiOverlays.h"

#include "widgets/Q7WiFiSelector.h"

namespace q7juce
{

namespace
{
const juce::Colour dimColour { 0xc0000000 };

void setUpOverlayLabel(juce::Component& owner, juce::Label& label, const juce::String& text,
                       float fontHeight, juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(juce::Font(fontHeight));
    label.setJustificationType(justification);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    owner.addAndMakeVisible(label);
}
} // namespace

//==============================================================================
PasswordInputOverlay::PasswordInputOverlay(Q7WiFiSelector& owner) : selector(owner)
{
    setUpOverlayLabel(*this, titleLabel, "Enter WiFi Password", 24.0f, juce::Justification::centred);
    setUpOverlayLabel(*this, ssidLabel, "SSID: ", 15.0f, juce::Justification::centred);
    setUpOverlayLabel(*this, passwordLabel, "Password:", 15.0f, juce::Justification::centredLeft);

    passwordEditor.setMultiLine(false);
    passwordEditor.setReadOnly(false);
    passwordEditor.setPasswordCharacter((juce::juce_wchar) 0x2022);
    passwordEditor.addListener(this);
    addAndMakeVisible(passwordEditor);

    connectButton.addListener(this);
    addAndMakeVisible(connectButton);
    cancelButton.addListener(this);
    addAndMakeVisible(cancelButton);
}

PasswordInputOverlay::~PasswordInputOverlay()
{
    passwordEditor.removeListener(this);
}

void PasswordInputOverlay::showNetwork(const juce::String& ssid)
{
    ssidLabel.setText("SSID: " + ssid, juce::dontSendNotification);
    if (passwordEditor.isShowing())
        passwordEditor.grabKeyboardFocus();
}

void PasswordInputOverlay::paint(juce::Graphics& g)
{
    g.fillAll(dimColour);
}

void PasswordInputOverlay::resized()
{
    const int w = getWidth();
    titleLabel.setBounds(16, 16, w - 32, 32);
    ssidLabel.setBounds(16, 56, w - 32, 24);
    passwordLabel.setBounds(16, 88, w - 32, 24);
    passwordEditor.setBounds(16, 120, w - 32, 24);
    connectButton.setBounds(w / 2 + 8, 160, 128, 24);
    cancelButton.setBounds(w / 2 - 136, 160, 128, 24);
}

void PasswordInputOverlay::buttonClicked(juce::Button* button)
{
    // Either action may destroy this overlay: nothing runs after it.
    if (button == &connectButton)
        selector.connectWithPassword(passwordEditor.getText());
    else if (button == &cancelButton)
        selector.closePasswordOverlay();
}

void PasswordInputOverlay::textEditorReturnKeyPressed(juce::TextEditor&)
{
    selector.connectWithPassword(passwordEditor.getText());  // may destroy this overlay
}

//==============================================================================
ConnectingOverlay::ConnectingOverlay(Q7WiFiSelector& owner) : selector(owner)
{
    setUpOverlayLabel(*this, messageLabel, "Connecting...", 24.0f, juce::Justification::centred);
    actionButton.addListener(this);
    addAndMakeVisible(actionButton);
    startTimer(spinnerPeriodMs);
}

ConnectingOverlay::~ConnectingOverlay()
{
    stopTimer();
}

void ConnectingOverlay::startConnecting(const juce::String& networkName)
{
    finished = false;
    ssid = networkName;
    messageLabel.setText("Connecting to: " + ssid, juce::dontSendNotification);
    actionButton.setButtonText("Cancel");
    startTimer(spinnerPeriodMs);
}

void ConnectingOverlay::showFailure()
{
    finished = true;
    messageLabel.setText("Connection Failed", juce::dontSendNotification);
    actionButton.setButtonText("OK");
    stopTimer();
}

void ConnectingOverlay::timerCallback()
{
    if (finished)
        return;
    static const char* const frames[] = { "|", "/", "-", "\\" };
    spinnerIndex = (spinnerIndex + 1) % 4;
    const juce::String frame(frames[spinnerIndex]);
    messageLabel.setText(ssid.isNotEmpty() ? "Connecting to: " + ssid + " " + frame
                                           : "Connecting... " + frame,
                         juce::dontSendNotification);
}

void ConnectingOverlay::paint(juce::Graphics& g)
{
    g.fillAll(dimColour);
}

void ConnectingOverlay::resized()
{
    const int w = getWidth();
    messageLabel.setBounds(16, 16, w - 32, 32);
    actionButton.setBounds(w / 2 - 64, 160, 128, 24);
}

void ConnectingOverlay::buttonClicked(juce::Button*)
{
    // Either action destroys this overlay: nothing runs after it.
    if (finished)
        selector.closeConnectingOverlay();
    else
        selector.cancelConnection();
}

} // namespace q7juce
