#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace q7juce
{

// The system's message box: a component laid over a parent component that dims it, shows a
// centred panel with a title, a message and one to three buttons, and holds the keyboard focus.
// Choosing a button (mouse, Return/Space, Escape for the last one, arrows to move the
// selection) removes and destroys the alert, then reports the button's number, counted from 1,
// to the callback. An alert is created with new and owns itself; nobody keeps a pointer to it.
class Q7AlertComponent : public juce::Component,
                         public juce::Button::Listener,
                         private juce::ComponentListener
{
public:
    using Callback = std::function<void (int)>;

    // Scale of every alert's sizes and fonts; 1 at start, 2 once the editor exists. Read
    // whenever an alert is built, laid out or painted. An alert over a component too small for
    // the panel at this scale uses the largest scale at which the panel fits inside it.
    static inline float alertScale = 1.0f;

    static constexpr juce::uint32 dimColour = 0xc0000000;
    static constexpr juce::uint32 panelColour = 0xff323e44;
    static constexpr juce::uint32 selectedButtonColour = 0xff3c69aa;
    static constexpr juce::uint32 buttonColour = 0xff808080;

    // Shows the alert over `parent` at once. Only the first three button texts are used.
    Q7AlertComponent (juce::Component* parent, const juce::String& title, const juce::String& message,
                      const juce::String* buttonTexts, int numButtonTexts, Callback onResult);
    ~Q7AlertComponent() override;

    // "OK" (1).
    static void showOkAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                             Callback onResult);
    // "Yes" (1), "No" (2).
    static void showYesNoAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                                Callback onResult);
    // "Yes" (1), "No" (2), "Cancel" (3).
    static void showYesNoCancelAlert (juce::Component* parent, const juce::String& title,
                                      const juce::String& message, Callback onResult);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void buttonClicked (juce::Button*) override;

    int getNumButtons() const { return numButtons; }
    int getSelectedButton() const { return selectedButton; }
    juce::Rectangle<int> getPanelBounds() const { return panelBounds; }
    juce::Label& getTitleLabel() { return titleLabel; }
    juce::Label& getMessageLabel() { return messageLabel; }
    juce::TextButton& getButton (int number) { return buttons[juce::jlimit (1, 3, number) - 1]; }

private:
    void componentBeingDeleted (juce::Component&) override;

    void colourButtons();
    void finish (int result);
    juce::Rectangle<int> computePanelBounds() const;
    float scale() const;
    int scaled (float length) const;

    juce::Component* parent = nullptr;
    Callback onResult;
    int numButtons = 0;
    int selectedButton = 1;
    juce::Rectangle<int> panelBounds;
    juce::Label titleLabel;
    juce::Label messageLabel;
    juce::TextButton buttons[3];
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Q7AlertComponent)
};

} // namespace q7juce
