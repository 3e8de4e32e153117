/*
 * Drives the on-screen keyboard by handing its own keys to buttonClicked, which acts before it
 * returns, so most checks need no message loop. A parameterised test compares the labels and the
 * two state flags after a sequence of presses. The typing tests share a fixture with a plain text
 * field as target and a recording listener. The last test lets a text editor own the keyboard, to
 * check that the keyboard survives until its Enter handling is over even when that handling makes
 * the editor dismiss it.
 */
#include "support/HeadlessUi.h"

#include "widgets/Q7ScreenKeyboard.h"
#include "widgets/Q7TextEditor.h"

#include <vector>

using q7juce::Q7ScreenKeyboard;
using q7juce::Q7TextEditor;

namespace
{
using KeyboardUi = zor::test::HeadlessUiTest;
using Key = Q7ScreenKeyboard::Key;

// The labels of the 26 character keys, then Shift and mode, joined by '|'.
juce::String layoutOf (Q7ScreenKeyboard& keyboard)
{
    juce::StringArray labels;
    // Shift's index lies among the character keys, so it is left out here and added behind them.
    // The order of the labels is the order of the key indexes, which the expected strings below
    // rely on.
    for (int i = 0; i < Key::backspaceKey; ++i)
        if (i != Key::shiftKey)
            labels.add (keyboard.getKey (i).getButtonText());
    labels.add (keyboard.getKey (Key::shiftKey).getButtonText());
    labels.add (keyboard.getKey (Key::modeKey).getButtonText());
    return labels.joinIntoString ("|");
}

const juce::String lowerCase = "q|w|e|r|t|y|u|i|o|p|a|s|d|f|g|h|j|k|l|z|x|c|v|b|n|m|Shift|123";
const juce::String upperCase = "Q|W|E|R|T|Y|U|I|O|P|A|S|D|F|G|H|J|K|L|Z|X|C|V|B|N|M|Shift|123";
// The last two character keys of this page carry a single space as their label, as do two keys in
// the middle of the symbols page. The label of Shift changes as well, to the page it leads to.
const juce::String digits = "1|2|3|4|5|6|7|8|9|0|-|/|:|;|(|)|&|@|\"|.|,|?|!|'| | |#+=|ABC";
// The three bars in a row are one key labelled with a bar, standing between two separators.
const juce::String symbols = "[|]|{|}|#|%|^|*|+|=|_|\\|||~|<|>|$| | |.|,|?|!|'|\"|@|123|ABC";

struct LayoutCase
{
    const char* name;
    // Key indexes pressed in turn on a new keyboard; empty for the starting layout.
    std::vector<int> presses;
    juce::String layout;
    // The two flags together choose the layout. With numbersOn set, shiftOn stands for the symbols
    // page instead of capitals.
    bool shiftOn, numbersOn;
};

// ctest lists each case by its name rather than its bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The headless fixture is already a gtest Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScreenKeyboardLayoutTest : public zor::test::HeadlessUiTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P (ScreenKeyboardLayoutTest, ShiftAndModeCycleTheLayouts)
{
    const auto& c = GetParam();
    Q7ScreenKeyboard keyboard;
    for (int key : c.presses)
        keyboard.buttonClicked (&keyboard.getKey (key));
    EXPECT_EQ (layoutOf (keyboard), c.layout);
    EXPECT_EQ (keyboard.shiftOn, c.shiftOn);
    EXPECT_EQ (keyboard.numbersOn, c.numbersOn);
    // The fixed keys never change.
    EXPECT_EQ (keyboard.getKey (Key::backspaceKey).getButtonText(), "<X]");
    EXPECT_EQ (keyboard.getKey (Key::spaceKey).getButtonText(), " ");
    EXPECT_EQ (keyboard.getKey (Key::enterKey).getButtonText(), "Enter");
    EXPECT_EQ (keyboard.getKey (Key::caretLeftKey).getButtonText(), "<-");
    EXPECT_EQ (keyboard.getKey (Key::caretRightKey).getButtonText(), "->");
}

// The mode key clears Shift in both directions: Shift then mode gives digits with shiftOn false,
// and mode, Shift, mode ends in lower case, not in capitals. The case names become part of the
// gtest names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P (
    Layouts, ScreenKeyboardLayoutTest,
    ::testing::Values (LayoutCase { "Start", {}, lowerCase, false, false },
                       LayoutCase { "Shift", { Key::shiftKey }, upperCase, true, false },
                       LayoutCase { "ShiftTwice", { Key::shiftKey, Key::shiftKey }, lowerCase, false, false },
                       LayoutCase { "Digits", { Key::modeKey }, digits, false, true },
                       LayoutCase { "ModeReleasesShift", { Key::shiftKey, Key::modeKey }, digits, false, true },
                       LayoutCase { "Symbols", { Key::modeKey, Key::shiftKey }, symbols, true, true },
                       LayoutCase { "SymbolsBackToDigits", { Key::modeKey, Key::shiftKey, Key::shiftKey }, digits, false, true },
                       LayoutCase { "AbcBackToLetters", { Key::modeKey, Key::shiftKey, Key::modeKey }, lowerCase, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (KeyboardUi, ScreenKeyboardKeysSitInTheirRows)
{
    Q7ScreenKeyboard keyboard;
    ASSERT_EQ (keyboard.getBounds(), juce::Rectangle<int> (0, 0, 568, 152));
    keyboard.setSize (768, 152); // cx = 384: everything is centred
    // Character keys are 48 wide with gaps of 8, a step of 56. The first row starts at 108, its
    // tenth key at 108 + 9 * 56 = 612, and it ends at 660, which leaves 108 on the right of 768
    // too. Rows are 32 apart, so the first and last key of a run are enough to fix those between.
    const struct
    {
        int key;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { Key::firstRow1Key, { 108, 16, 48, 24 } },     { Key::firstRow1Key + 9, { 612, 16, 48, 24 } },
        { Key::firstRow2Key, { 140, 48, 48, 24 } },     { Key::firstRow2Key + 8, { 588, 48, 48, 24 } },
        { Key::shiftKey, { 108, 80, 72, 24 } },         { Key::firstRow3Key, { 196, 80, 48, 24 } },
        { Key::firstRow3Key + 6, { 532, 80, 48, 24 } }, { Key::enterKey, { 588, 80, 72, 24 } },
        { Key::modeKey, { 108, 112, 72, 24 } },         { Key::spaceKey, { 188, 112, 304, 24 } },
        { Key::backspaceKey, { 500, 112, 48, 24 } },    { Key::caretLeftKey, { 556, 112, 48, 24 } },
        { Key::caretRightKey, { 612, 112, 48, 24 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keyboard.getKey (c.key).getBounds(), c.bounds) << "key " << c.key;

    const auto image = zor::test::paint (keyboard);
    EXPECT_TRUE (zor::test::pixelIs (image, 2, 2, juce::Colour (Q7ScreenKeyboard::backgroundColour)));
    // The last pixel of the widened keyboard, well beyond its first width of 568, so the
    // background has to follow the size.
    EXPECT_TRUE (zor::test::pixelIs (image, 767, 151, juce::Colour (Q7ScreenKeyboard::backgroundColour)));

    // No key takes the focus away from the field it types into.
    EXPECT_FALSE (keyboard.getWantsKeyboardFocus());
    // The keys are components with focus settings of their own, which the setting of the keyboard
    // doesn't cover. A key that took the focus would make a Q7TextEditor lose it and dismiss the
    // keyboard in the middle of typing.
    for (int i = 0; i < Key::numKeys; ++i)
    {
        EXPECT_FALSE (keyboard.getKey (i).getWantsKeyboardFocus());
        EXPECT_FALSE (keyboard.getKey (i).getMouseClickGrabsKeyboardFocus());
        EXPECT_TRUE (keyboard.getKey (i).getTriggeredOnMouseDown()) << "keys act on press, for touch typing";
    }
}

struct Typed : Q7ScreenKeyboard::Listener
{
    void screenKeyTyped (Q7ScreenKeyboard* from, const juce::String& text) override
    {
        keyboard = from;
        texts.add (text);
    }
    // The sender of the latest text, null until something has been typed.
    Q7ScreenKeyboard* keyboard = nullptr;
    juce::StringArray texts;
};

class ScreenKeyboardTypingTest : public zor::test::HeadlessUiTest
{
protected:
    void press (std::initializer_list<int> keys)
    {
        for (int key : keys)
            keyboard.buttonClicked (&keyboard.getKey (key));
    }

    // Declared before the keyboard and so destroyed after it, because the keyboard's target refers
    // to this field.
    juce::TextEditor field;
    Q7ScreenKeyboard keyboard;
    Typed listener;
};

TEST_F (ScreenKeyboardTypingTest, KeysEditTheTargetAndTellTheListeners)
{
    keyboard.target = &field;
    keyboard.addListener (&listener);
    keyboard.addListener (&listener); // once only

    // Offsets follow the third row z, x, c, v, b, n, m: 2 is c and 4 is b.
    const int a = Key::firstRow2Key, b = Key::firstRow3Key + 4, c = Key::firstRow3Key + 2;
    press ({ a, b, Key::caretLeftKey, c });
    EXPECT_EQ (field.getText(), "acb");
    // The caret stands behind the c of "acb". Backspace removes that c, the caret then steps over
    // b to the end, and the capitals and the space are added there.
    press ({ Key::backspaceKey, Key::caretRightKey, Key::shiftKey, a, b, Key::spaceKey });
    EXPECT_EQ (field.getText(), "abAB ") << "Shift stays on while typing";
    press ({ Key::modeKey, Key::firstRow1Key, Key::firstRow3Key + 6 });
    EXPECT_EQ (field.getText(), "abAB 1 ") << "a key labelled with a space types a space";

    EXPECT_EQ (listener.keyboard, &keyboard);
    // Keys that put in no text, such as Shift, mode, backspace and the caret keys, are not
    // reported. The double registration would show here as repeated entries.
    EXPECT_EQ (listener.texts.joinIntoString (","), "a,b,c,A,B, ,1, ");

    keyboard.removeListener (&listener);
    // One removal is enough after two additions, so the count stays at the eight texts typed
    // before.
    press ({ Key::firstRow1Key });
    EXPECT_EQ (listener.texts.size(), 8);
}

TEST_F (ScreenKeyboardTypingTest, WithoutATargetOnlyTheListenersHear)
{
    keyboard.addListener (&listener);
    // Backspace, caret and Enter have nothing to act on while target is unset, and must neither
    // fail nor reach the listener.
    press ({ Key::firstRow1Key, Key::backspaceKey, Key::caretLeftKey, Key::enterKey });
    EXPECT_EQ (listener.texts.joinIntoString (","), "q");
}

TEST_F (ScreenKeyboardTypingTest, EnterSendsReturnToTheTargetThenCallsOnEnter)
{
    keyboard.target = &field;
    juce::StringArray events;
    field.onReturnKey = [&] { events.add ("return"); };
    keyboard.onEnter = [&] { events.add ("enter"); };
    press ({ Key::enterKey });
    zor::test::runMessageLoop(); // the field reports Return through a posted message
    // onEnter runs inside buttonClicked, while the field's onReturnKey waits for the message loop,
    // so "enter" comes first.
    EXPECT_EQ (events.joinIntoString (","), "enter,return");
}

// A field whose Return hands the focus away as a showing window would: the focus loss
// runs inside the keyboard's own Enter handling.
class FocusLosingEditor : public Q7TextEditor
{
public:
    bool keyPressed (const juce::KeyPress& key) override
    {
        const bool used = Q7TextEditor::keyPressed (key);
        // Headless, no focus change follows by itself, so the loss is reported by hand. It reaches
        // the editor while buttonClicked of the keyboard it owns is still on the call stack.
        if (key == juce::KeyPress::returnKey)
            focusLost (focusChangedDirectly);
        return used;
    }
};

TEST_F (KeyboardUi, EnterOnTheDockedKeyboardOutlivesItsOwnDismissal)
{
    zor::test::FilledComponent host;
    FocusLosingEditor editor;
    host.addAndMakeVisible (editor);
    editor.screenKeyboardEnabled = true;
    editor.focusGained (juce::Component::focusChangedDirectly);
    ASSERT_NE (editor.screenKeyboard, nullptr);

    // Turns null when the keyboard is deleted, so it can watch the lifetime without owning it. The
    // editor's own pointer can't show this, as it may be given up before the object is destroyed.
    juce::Component::SafePointer<Q7ScreenKeyboard> keyboard (editor.screenKeyboard.get());
    bool entered = false, aliveDuringEnter = false;
    keyboard->onEnter = [&] {
        entered = true;
        aliveDuringEnter = keyboard != nullptr;
    };
    keyboard->buttonClicked (&keyboard->getKey (Key::enterKey));

    EXPECT_TRUE (entered) << "the keyboard finished its Enter handling";
    EXPECT_TRUE (aliveDuringEnter) << "its field's focus loss did not destroy it under its own feet";
    EXPECT_EQ (editor.screenKeyboard, nullptr);
    // No message loop has run since the click, so the keyboard must be gone by the time
    // buttonClicked has returned.
    EXPECT_EQ (keyboard.getComponent(), nullptr) << "and was destroyed after it";
    EXPECT_EQ (host.getNumChildComponents(), 1);
}
} // namespace
