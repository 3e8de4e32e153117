/*
 * Types into a borrowed text field by turning button clicks into edits. A click arrives in
 * buttonClicked, which finds the key's index and passes it to pressKey; that either switches the
 * layout, edits the field or moves its caret, or inserts the key's label and tells the listeners.
 * Handling a key can end with the keyboard being dismissed from inside its own click, so
 * handlingKey and deleteWhenHandled postpone the deletion until the click has unwound.
 */
#include "widgets/Q7ScreenKeyboard.h"

#include <algorithm>

namespace q7juce
{
namespace
{
constexpr int keyHeight = 24;
constexpr int keyWidth = 48;
// Distance between the left edges of neighbouring keys: 48 for the key plus a gap of 8.
constexpr int keyPitch = 56;
constexpr int wideKeyWidth = 72;

// The labels of the 26 character keys (rows 1 to 3) and of the Shift and mode keys for one
// layout.
struct Layout
{
    const char* row1[10];
    const char* row2[9];
    const char* row3[7];
    const char* shift;
    const char* mode;
};

const Layout lowerCase { { "q", "w", "e", "r", "t", "y", "u", "i", "o", "p" },
                         { "a", "s", "d", "f", "g", "h", "j", "k", "l" },
                         { "z", "x", "c", "v", "b", "n", "m" },
                         "Shift", "123" };
const Layout upperCase { { "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P" },
                         { "A", "S", "D", "F", "G", "H", "J", "K", "L" },
                         { "Z", "X", "C", "V", "B", "N", "M" },
                         "Shift", "123" };
// The blank labels here and in the symbols fill places that have no character of their own; those
// keys stay visible and type a space, because the label is the text that gets typed.
const Layout digits { { "1", "2", "3", "4", "5", "6", "7", "8", "9", "0" },
                      { "-", "/", ":", ";", "(", ")", "&", "@", "\"" },
                      { ".", ",", "?", "!", "'", " ", " " },
                      "#+=", "ABC" };
const Layout symbols { { "[", "]", "{", "}", "#", "%", "^", "*", "+", "=" },
                       { "_", "\\", "|", "~", "<", ">", "$", " ", " " },
                       { ".", ",", "?", "!", "'", "\"", "@" },
                       "123", "ABC" };
} // namespace

Q7ScreenKeyboard::Q7ScreenKeyboard()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    for (auto& key : keys)
    {
        key.setWantsKeyboardFocus (false);
        key.setMouseClickGrabsKeyboardFocus (false);
        // Keys act on the press rather than the release, and a held key repeats after 500 ms, then
        // every 100 ms. Shift and the mode key repeat as well, since all keys are set up alike.
        key.setTriggeredOnMouseDown (true);
        key.setRepeatSpeed (500, 100);
        key.addListener (this);
        addAndMakeVisible (key);
    }

    keys[backspaceKey].setButtonText ("<X]");
    keys[spaceKey].setButtonText (" ");
    keys[enterKey].setButtonText ("Enter");
    keys[caretLeftKey].setButtonText ("<-");
    keys[caretRightKey].setButtonText ("->");
    updateKeyLabels();

    setSize (defaultWidth, keyboardHeight);
}

Q7ScreenKeyboard::~Q7ScreenKeyboard()
{
    for (auto& key : keys)
        key.removeListener (this);
}

void Q7ScreenKeyboard::updateKeyLabels()
{
    // Shift picks the second layout of either mode: symbols over digits, upper case over lower
    // case.
    const Layout& layout = numbersOn ? (shiftOn ? symbols : digits) : (shiftOn ? upperCase : lowerCase);
    for (int i = 0; i < 10; ++i)
        keys[(size_t) (firstRow1Key + i)].setButtonText (layout.row1[i]);
    for (int i = 0; i < 9; ++i)
        keys[(size_t) (firstRow2Key + i)].setButtonText (layout.row2[i]);
    for (int i = 0; i < 7; ++i)
        keys[(size_t) (firstRow3Key + i)].setButtonText (layout.row3[i]);
    keys[shiftKey].setButtonText (layout.shift);
    keys[modeKey].setButtonText (layout.mode);
}

void Q7ScreenKeyboard::addListener (Listener* listener)
{
    // Null and repeated listeners are ignored, so each one is told once per key and a single
    // removal is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void Q7ScreenKeyboard::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// Takes ownership, so the caller's pointer is already empty when the host reacts to the removal.
// Normally the keyboard is destroyed as the parameter goes out of scope; during a key press it is
// released instead and from then on owns itself.
void Q7ScreenKeyboard::dismiss (std::unique_ptr<Q7ScreenKeyboard> keyboard)
{
    if (keyboard == nullptr)
        return;
    if (auto* host = keyboard->getParentComponent())
        host->removeChildComponent (keyboard.get());
    keyboard->setVisible (false);

    if (keyboard->handlingKey)
        keyboard.release()->deleteWhenHandled = true; // deleted by buttonClicked on its way out
}

void Q7ScreenKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void Q7ScreenKeyboard::resized()
{
    const int cx = getWidth() / 2;
    // Ten keys take 9 x 56 + 48 = 552, so this row runs from cx - 276 to cx + 276; at the default
    // width of 568 that leaves 8 at each side. The third and fourth rows end at the same two
    // edges.
    for (int i = 0; i < 10; ++i)
        keys[(size_t) (firstRow1Key + i)].setBounds (cx - 276 + keyPitch * i, 16, keyWidth, keyHeight);
    for (int i = 0; i < 9; ++i)
        keys[(size_t) (firstRow2Key + i)].setBounds (cx - 244 + keyPitch * i, 48, keyWidth, keyHeight);
    keys[shiftKey].setBounds (cx - 276, 80, wideKeyWidth, keyHeight);
    for (int i = 0; i < 7; ++i)
        keys[(size_t) (firstRow3Key + i)].setBounds (cx - 188 + keyPitch * i, 80, keyWidth, keyHeight);
    keys[enterKey].setBounds (cx + 204, 80, wideKeyWidth, keyHeight);
    keys[modeKey].setBounds (cx - 276, 112, wideKeyWidth, keyHeight);
    keys[spaceKey].setBounds (cx - 196, 112, 304, keyHeight);
    keys[backspaceKey].setBounds (cx + 116, 112, keyWidth, keyHeight);
    keys[caretLeftKey].setBounds (cx + 172, 112, keyWidth, keyHeight);
    keys[caretRightKey].setBounds (cx + 228, 112, keyWidth, keyHeight);
}

void Q7ScreenKeyboard::buttonClicked (juce::Button* button)
{
    const auto index = (int) std::distance (keys.begin(), std::find_if (keys.begin(), keys.end(),
                                                                        [button] (auto& key) { return &key == button; }));
    // A button that is not in the array gives index numKeys. A click that arrives while another
    // key is still being handled is dropped, so the inner call cannot clear handlingKey or delete
    // the keyboard under the outer one.
    if (index >= numKeys || handlingKey)
        return;

    handlingKey = true;
    pressKey (index);
    handlingKey = false;

    // Has to stay the last step, as no member may be touched after it.
    if (deleteWhenHandled)
        delete this;
}

void Q7ScreenKeyboard::pressKey (int index)
{
    // The field may go away while a key is handled (its owner reacting to Return).
    juce::Component::SafePointer<juce::TextEditor> field (target);

    switch (index)
    {
        case shiftKey:
            shiftOn = ! shiftOn;
            updateKeyLabels();
            return;
        case modeKey:
            numbersOn = ! numbersOn;
            // Changing mode always starts unshifted: from symbols the next layout is lower case,
            // not upper case.
            shiftOn = false;
            updateKeyLabels();
            return;
        case backspaceKey:
            if (field != nullptr)
                field->deleteBackwards (false);
            return;
        case caretLeftKey:
            if (field != nullptr)
                field->moveCaretLeft (false, false);
            return;
        case caretRightKey:
            if (field != nullptr)
                field->moveCaretRight (false, false);
            return;
        case enterKey:
            if (field != nullptr)
                field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // Checked again because handling Return may have destroyed the field. The explicit
            // call covers a field that keeps the focus on Return.
            if (field != nullptr)
                field->giveAwayKeyboardFocus();
            // Runs even without a field. The keyboard is still alive here if losing the focus
            // dismissed it, since deletion waits for buttonClicked.
            if (onEnter)
                onEnter();
            return;
        default:
            break;
    }

    // The label itself is what gets typed, so relabelling a character key changes its output. The
    // text is copied before listeners run, and they are told even when there is no field.
    const auto text = keys[(size_t) index].getButtonText();
    if (field != nullptr)
        field->insertTextAtCaret (text);
    const auto toTell = listeners; // a listener may remove itself
    for (auto* listener : toTell)
        listener->screenKeyTyped (this, text);
}

} // namespace q7juce
