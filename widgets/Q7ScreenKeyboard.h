#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace q7juce
{

// An on-screen keyboard of 33 keys that types into a text field with the mouse or a touch:
// lower case, upper case, digits and symbols. It never takes the keyboard focus, so the
// focus stays in the field it types into. 568 x 152.
class Q7ScreenKeyboard : public juce::Component,
                         public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Told of every character key (letters, digits, symbols, space) after it was typed.
        virtual void screenKeyTyped (Q7ScreenKeyboard* keyboard, const juce::String& text) = 0;
    };

    // Positions in `keys`.
    enum Key
    {
        firstRow1Key = 0,   // 10 keys
        firstRow2Key = 10,  // 9 keys
        shiftKey = 19,
        firstRow3Key = 20,  // 7 keys
        backspaceKey = 27,
        modeKey = 28,
        spaceKey = 29,
        enterKey = 30,
        caretLeftKey = 31,
        caretRightKey = 32,
        numKeys = 33
    };

    static constexpr int defaultWidth = 568;
    static constexpr int keyboardHeight = 152;
    static constexpr juce::uint32 backgroundColour = 0xff424242;

    Q7ScreenKeyboard();
    ~Q7ScreenKeyboard() override;

    // Relabels the keys for the current shiftOn and numbersOn.
    void updateKeyLabels();

    void addListener (Listener*);
    void removeListener (Listener*);

    // Takes the keyboard off its host and destroys it; while one of its own keys is being
    // handled (Enter makes its field give away the focus, whose handling dismisses the
    // keyboard), the destruction waits until that key's handling has returned.
    static void dismiss (std::unique_ptr<Q7ScreenKeyboard> keyboard);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton& getKey (int index) { return keys[(size_t) index]; }

    std::vector<Listener*> listeners;
    juce::TextEditor* target = nullptr;
    bool shiftOn = false;
    bool numbersOn = false;
    std::function<void()> onEnter;

private:
    void pressKey (int index);

    std::array<juce::TextButton, numKeys> keys;
    bool handlingKey = false;
    bool deleteWhenHandled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Q7ScreenKeyboard)
};

} // namespace q7juce
