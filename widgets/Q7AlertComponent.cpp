#include "widgets/Q7AlertComponent.h"

namespace q7juce
{
namespace
{
constexpr float panelWidth = 520.0f;
constexpr float panelHeight = 168.0f;

void showAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                std::initializer_list<const char*> buttonNames, Q7AlertComponent::Callback onResult)
{
    // Nothing to cover: the caller decides what to do without an alert.
    jassert (parent != nullptr);
    if (parent == nullptr)
        return;

    juce::StringArray texts;
    for (auto* name : buttonNames)
        texts.add (TRANS (name));
    new Q7AlertComponent (parent, title, message, texts.begin(), texts.size(), std::move (onResult));
}
} // namespace

Q7AlertComponent::Q7AlertComponent (juce::Component* parentToCover, const juce::String& title,
                                    const juce::String& message, const juce::String* buttonTexts,
                                    int numButtonTexts, Callback callback)
    : parent (parentToCover), onResult (std::move (callback)), numButtons (numButtonTexts)
{
    titleLabel.setFont (juce::Font (20.0f, juce::Font::plain));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setEditable (false);
    messageLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    messageLabel.setJustificationType (juce::Justification::topLeft);
    messageLabel.setEditable (false);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageLabel);

    for (auto& button : buttons)
    {
        // The alert keeps the keyboard focus while its buttons are clicked.
        button.setWantsKeyboardFocus (false);
        button.addListener (this);
        addChildComponent (button);
    }

    if (parent == nullptr)
    {
        // An alert needs a component to cover; one made without it removes itself unseen.
        jassertfalse;
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<Q7AlertComponent> (this)] {
            delete self.getComponent();
        });
        return;
    }

    setVisible (true);
    parent->addAndMakeVisible (this);
    toFront (false);
    parent->addComponentListener (this);

    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);
    for (int k = 0; k < juce::jmin (numButtons, 3); ++k)
        buttons[k].setButtonText (buttonTexts[k]);

    setBounds (0, 0, parent->getWidth(), parent->getHeight());

    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    selectedButton = 1;
    colourButtons();
    repaint();
}

Q7AlertComponent::~Q7AlertComponent()
{
    if (parent != nullptr)
        parent->removeComponentListener (this);
    for (auto& button : buttons)
        button.removeListener (this);
}

void Q7AlertComponent::showOkAlert (juce::Component* parent, const juce::String& title,
                                    const juce::String& message, Callback onResult)
{
    showAlert (parent, title, message, { "OK" }, std::move (onResult));
}

void Q7AlertComponent::showYesNoAlert (juce::Component* parent, const juce::String& title,
                                       const juce::String& message, Callback onResult)
{
    showAlert (parent, title, message, { "Yes", "No" }, std::move (onResult));
}

void Q7AlertComponent::showYesNoCancelAlert (juce::Component* parent, const juce::String& title,
                                             const juce::String& message, Callback onResult)
{
    showAlert (parent, title, message, { "Yes", "No", "Cancel" }, std::move (onResult));
}

float Q7AlertComponent::scale() const
{
    // The kit's scale where the panel fits the covered area, else the largest that fits: on a
    // small view (568 x 320) a scale of 2 would push the title, the message and the outer
    // buttons past its edges.
    const float fitting = juce::jmin (static_cast<float> (getWidth()) / panelWidth,
                                      static_cast<float> (getHeight()) / panelHeight);
    return getWidth() > 0 && getHeight() > 0 ? juce::jmin (alertScale, fitting) : alertScale;
}

int Q7AlertComponent::scaled (float length) const
{
    return juce::roundToInt (length * scale());
}

juce::Rectangle<int> Q7AlertComponent::computePanelBounds() const
{
    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;
    return { cx - scaled (panelWidth) / 2, cy - scaled (panelHeight) / 2, scaled (panelWidth), scaled (panelHeight) };
}

void Q7AlertComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dimColour));
    g.setColour (juce::Colour (panelColour));
    g.fillRect (panelBounds.getWidth() > 0 && panelBounds.getHeight() > 0 ? panelBounds : computePanelBounds());
}

void Q7AlertComponent::resized()
{
    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;

    titleLabel.setFont (juce::Font (20.0f * scale(), juce::Font::plain));
    messageLabel.setFont (juce::Font (15.0f * scale(), juce::Font::plain));

    titleLabel.setBounds (cx - scaled (488.0f) / 2, cy - scaled (80.0f), scaled (488.0f), scaled (32.0f));
    messageLabel.setBounds (cx - scaled (488.0f) / 2, cy - scaled (80.0f) / 2, scaled (488.0f), scaled (80.0f));

    const int buttonWidth = scaled (120.0f);
    const int buttonHeight = scaled (24.0f);
    const int buttonY = cy + scaled (60.0f) - buttonHeight / 2;
    const int x0 = cx - buttonWidth / 2;

    int left[3] = { x0 - scaled (144.0f), x0, x0 + scaled (144.0f) };
    if (numButtons == 1)
        left[0] = x0;
    else if (numButtons == 2)
    {
        left[0] = x0 - scaled (80.0f);
        left[1] = x0 + scaled (80.0f);
    }

    for (int k = 0; k < 3; ++k)
    {
        buttons[k].setBounds (left[k], buttonY, buttonWidth, buttonHeight);
        buttons[k].setVisible (k == 0 || numButtons > k);
    }

    panelBounds = computePanelBounds();
}

bool Q7AlertComponent::keyPressed (const juce::KeyPress& key)
{
    // Every key is consumed: nothing reaches the covered component while the alert is shown.
    if (finished || key.getModifiers().isAnyModifierKeyDown())
        return true;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        finish (selectedButton);
    else if (code == juce::KeyPress::escapeKey)
        finish (numButtons);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const int count = juce::jmax (1, numButtons);
        const int step = code == juce::KeyPress::leftKey ? -1 : 1;
        selectedButton = (selectedButton - 1 + step + count) % count + 1;
        colourButtons();
        repaint();
    }
    return true;
}

void Q7AlertComponent::buttonClicked (juce::Button* button)
{
    for (int k = 0; k < 3; ++k)
        if (button == &buttons[k] && ! finished)
            finish (k + 1);
}

void Q7AlertComponent::colourButtons()
{
    for (int k = 0; k < 3; ++k)
        buttons[k].setColour (juce::TextButton::buttonColourId,
                              juce::Colour (k + 1 == selectedButton ? selectedButtonColour : buttonColour));
}

void Q7AlertComponent::finish (int result)
{
    // The alert is removed and destroyed before the callback runs: an alert the callback opens
    // appears alone on the parent, and a callback that deletes the parent is harmless.
    finished = true;
    auto callback = std::move (onResult);
    onResult = nullptr;

    if (parent != nullptr)
    {
        parent->removeComponentListener (this);
        parent->removeChildComponent (this);
        parent = nullptr;
    }
    delete this;

    if (callback)
        callback (result);
}

void Q7AlertComponent::componentBeingDeleted (juce::Component& component)
{
    // The covered component goes away while the alert is open: the alert closes with it and
    // its callback, which would act on a dead view, is dropped.
    if (&component != parent || finished)
        return;
    finished = true;
    onResult = nullptr;
    parent->removeComponentListener (this);
    parent = nullptr;
    delete this;
}

} // namespace q7juce
