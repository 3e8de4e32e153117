/*
 * Checks the text editor that remembers whether Escape ended the input and that shows a docked
 * on-screen keyboard while it has the focus. The tests call keyPressed, focusGained and focusLost
 * themselves instead of moving real focus, so the order of these calls is the scenario. The
 * fixture records what the framework's own key callbacks and the focus callback report. Framework
 * key callbacks arrive through the message loop, which has to run before their absence means
 * anything.
 */
#include "support/HeadlessUi.h"

#include "widgets/Q7TextEditor.h"

using q7juce::Q7ScreenKeyboard;
using q7juce::Q7TextEditor;

namespace
{
using TextEditorUi = zor::test::HeadlessUiTest;
class TextEditorTest : public zor::test::HeadlessUiTest
{
protected:
    TextEditorTest()
    {
        host.addAndMakeVisible (editor);
        editor.setBounds (10, 10, 200, 24);
        editor.onReturnKey = [this] { frameworkKeys.add ("return"); };
        editor.onEscapeKey = [this] { frameworkKeys.add ("escape"); };
        // Notes the flag as it stands during the callback, which makes the order of report and
        // reset visible.
        editor.onFocusChange = [this] (bool gained) { focusReports.add (juce::String (gained ? "gained" : "lost") + (editor.escapePressed ? "+esc" : "")); };
    }

    zor::test::FilledComponent host { juce::Colours::white, 568, 320 };
    // Declared after the host, so the editor is destroyed first, while its parent still exists.
    Q7TextEditor editor { "field" };
    juce::StringArray frameworkKeys;
    juce::StringArray focusReports;
};

TEST_F (TextEditorTest, ReturnAndEscapeAreTakenAndRemembered)
{
    const juce::KeyPress shiftEscape (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
    const struct
    {
        juce::KeyPress key;
        bool escapeAfter;
        const char* frameworkSaw;
    } cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true, "" },
        { juce::KeyPress (juce::KeyPress::returnKey), false, "" },
        { shiftEscape, false, "escape" }, // with a modifier: the framework's own handling
    };
    for (const auto& c : cases)
    {
        // Starts from the opposite of the expected value, so a plain Escape or Return must really
        // change the flag. For Shift+Escape this sets it to true, and it has to stay true.
        editor.escapePressed = ! c.escapeAfter;
        frameworkKeys.clear();
        EXPECT_TRUE (editor.keyPressed (c.key));
        // Lets a posted return or escape callback arrive; without this the empty expectations
        // would hold even if the framework had handled the key.
        zor::test::runMessageLoop();
        if (c.key.getModifiers().isAnyModifierKeyDown())
            EXPECT_EQ (editor.escapePressed, ! c.escapeAfter) << "left alone";
        else
            EXPECT_EQ (editor.escapePressed, c.escapeAfter);
        EXPECT_EQ (frameworkKeys.joinIntoString (","), c.frameworkSaw) << c.key.getTextDescription();
    }
}

TEST_F (TextEditorTest, OtherKeysTypeAsUsual)
{
    editor.keyPressed (juce::KeyPress ('h', {}, 'h'));
    editor.keyPressed (juce::KeyPress ('i', {}, 'i'));
    EXPECT_EQ (editor.getText(), "hi");
}

TEST_F (TextEditorTest, FocusReportsSeeTheEscapeFlag)
{
    editor.focusGained (juce::Component::focusChangedDirectly);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (editor.escapePressed) << "until the next focus gain";
    editor.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (editor.escapePressed);
    // The last entry still carries "+esc": a focus gain reports first and clears the flag
    // afterwards, so the callback can still see how the previous input ended.
    EXPECT_EQ (focusReports.joinIntoString (","), "gained,lost+esc,gained+esc");
}

TEST_F (TextEditorTest, TheKeyboardDocksAtTheBottomOfItsHostWhileFocused)
{
    zor::test::FilledComponent otherHost { juce::Colours::white, 800, 500 };
    struct Case
    {
        bool enabled;
        bool useProvider;
        juce::Component* expectedHost;
    };
    // One editor runs through the cases in turn, so each case sets both the switch and the
    // provider anew. Without a provider the parent serves as host.
    for (const auto& c : { Case { false, false, nullptr }, Case { true, false, &host }, Case { true, true, &otherHost } })
    {
        editor.screenKeyboardEnabled = c.enabled;
        editor.keyboardHostProvider = c.useProvider ? std::function<juce::Component*()> ([&] { return &otherHost; }) : nullptr;
        editor.focusGained (juce::Component::focusChangedDirectly);

        if (c.expectedHost == nullptr)
        {
            EXPECT_EQ (editor.screenKeyboard, nullptr);
            continue;
        }
        ASSERT_NE (editor.screenKeyboard, nullptr);
        auto* keyboard = editor.screenKeyboard.get();
        EXPECT_EQ (keyboard->getParentComponent(), c.expectedHost);
        EXPECT_EQ (c.expectedHost->getIndexOfChildComponent (keyboard), c.expectedHost->getNumChildComponents() - 1) << "front-most";
        // The keyboard takes the full width and the bottom 152 pixels: y is 320 - 152 = 168 in the
        // first host and 500 - 152 = 348 in the other.
        EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (0, c.expectedHost->getHeight() - 152, c.expectedHost->getWidth(), 152));
        EXPECT_EQ (keyboard->target, &editor);

        // A second gain replaces the keyboard with a fresh one.
        keyboard->buttonClicked (&keyboard->getKey (Q7ScreenKeyboard::shiftKey));
        editor.focusGained (juce::Component::focusChangedDirectly);
        // Read through the editor, because the local pointer belongs to the replaced keyboard and
        // must not be used after the second gain.
        EXPECT_FALSE (editor.screenKeyboard->shiftOn);
        // The first host also holds the editor, hence 2 children there and 1 in the other. A
        // higher count would mean the replaced keyboard was left behind.
        EXPECT_EQ (c.expectedHost->getNumChildComponents(), c.expectedHost == &host ? 2 : 1);

        editor.focusLost (juce::Component::focusChangedDirectly);
        EXPECT_EQ (editor.screenKeyboard, nullptr);
        EXPECT_EQ (c.expectedHost->getNumChildComponents(), c.expectedHost == &host ? 1 : 0);
    }
}

TEST_F (TextEditorUi, WithoutAHostNoKeyboardIsShown)
{
    // This editor has no parent, and its provider returns null, so neither source yields a host.
    Q7TextEditor editor;
    editor.screenKeyboardEnabled = true;
    editor.keyboardHostProvider = [] { return nullptr; };
    editor.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_EQ (editor.screenKeyboard, nullptr);
    // Losing the focus must also work when the gain before it created no keyboard.
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (editor.screenKeyboard, nullptr);
}
} // namespace
