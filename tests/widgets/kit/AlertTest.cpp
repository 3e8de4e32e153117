/*
 * Opens alerts of one, two or three buttons over a plain white parent and checks their layout,
 * painting, keys, clicks and lifetime. The open alert is the parent's last child, so a test shows
 * one through a static function, finds it again as that child and reads the answers from the
 * collected results. Answering destroys the alert, and so does deleting the parent, which is why
 * tests that go on past that point watch it through a SafePointer. The scale is a static that
 * outlives each test: it is set before an alert is opened and put back to 1 afterwards.
 */
#include "support/HeadlessUi.h"

#include "ui/ZorLookAndFeel.h"
#include "widgets/Q7AlertComponent.h"

#include <vector>

using q7juce::Q7AlertComponent;
using zor::test::pixelIs;

namespace
{
using ShowFunction = void (*) (juce::Component*, const juce::String&, const juce::String&, Q7AlertComponent::Callback);
// The three functions share one signature, so a test can loop over the kinds by button count. Any
// count other than 1 or 2 gives the three-button kind.
ShowFunction showFunction (int numButtons)
{
    return numButtons == 1 ? &Q7AlertComponent::showOkAlert
         : numButtons == 2 ? &Q7AlertComponent::showYesNoAlert
                           : &Q7AlertComponent::showYesNoCancelAlert;
}

class AlertTest : public zor::test::WithDefaultLookAndFeel<ZorLookAndFeel>
{
protected:
    // Members are destroyed in reverse order, so results would go before parent. Resetting parent
    // here ends an open alert while the vector its callback writes to still exists. A parent that
    // a test has already deleted is simply null.
    ~AlertTest() override
    {
        parent.reset(); // takes an open alert with it
        Q7AlertComponent::alertScale = 1.0f;
    }

    // Opens an alert of 1, 2 or 3 buttons on the parent; results are collected.
    Q7AlertComponent* open (int numButtons)
    {
        showFunction (numButtons) (parent.get(), "Title", "Message", [this] (int r) { results.push_back (r); });
        return alert();
    }

    // The newest child is the last one. The result is null when the parent has no children or its
    // last child is not an alert, so callers assert on it before use. The parent itself must
    // exist.
    Q7AlertComponent* alert() const
    {
        return parent->getNumChildComponents() > 0
                   ? dynamic_cast<Q7AlertComponent*> (parent->getChildComponent (parent->getNumChildComponents() - 1))
                   : nullptr;
    }

    // The layout test's expected centre, 600 and 350, is half of this size; the two must change
    // together.
    std::unique_ptr<zor::test::FilledComponent> parent = std::make_unique<zor::test::FilledComponent> (juce::Colours::white, 1200, 700);
    std::vector<int> results;
};

struct LayoutCase
{
    float scale;
    int numButtons;
    // Left edges at scale 1, one for each visible button; the test multiplies them by the scale.
    std::vector<int> buttonX; // relative to the centre
};

class AlertLayoutTest : public AlertTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P (AlertLayoutTest, PanelLabelsAndButtonsFollowTheScale)
{
    const auto& c = GetParam();
    Q7AlertComponent::alertScale = c.scale;
    auto* a = open (c.numButtons);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getBounds(), parent->getLocalBounds());

    const int cx = 600, cy = 350;
    // Exact only for whole scales such as the 1 and 2 used here; 1.5 would be cut to 1 and every
    // expected rectangle would be wrong.
    const int s = (int) c.scale;
    // At scale 2 this is x 80, y 182, 1040 wide and 336 high, which still fits in the 1200 by 700
    // parent, so the full scale applies.
    EXPECT_EQ (a->getPanelBounds(), juce::Rectangle<int> (cx - 260 * s, cy - 84 * s, 520 * s, 168 * s));
    EXPECT_EQ (a->getTitleLabel().getBounds(), juce::Rectangle<int> (cx - 244 * s, cy - 80 * s, 488 * s, 32 * s));
    EXPECT_EQ (a->getMessageLabel().getBounds(), juce::Rectangle<int> (cx - 244 * s, cy - 40 * s, 488 * s, 80 * s));
    EXPECT_FLOAT_EQ (a->getTitleLabel().getFont().getHeight(), 20.0f * c.scale);
    EXPECT_FLOAT_EQ (a->getMessageLabel().getFont().getHeight(), 15.0f * c.scale);

    for (int k = 1; k <= 3; ++k)
    {
        // Buttons are numbered from 1 and all three can be asked for in every kind; the ones a
        // kind does not use are hidden. The offsets count from 0, hence k - 1 below.
        auto& button = a->getButton (k);
        EXPECT_EQ (button.isVisible(), k <= c.numButtons) << "button " << k;
        if (k <= c.numButtons)
            EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (cx + c.buttonX[(size_t) k - 1] * s, cy + 48 * s, 120 * s, 24 * s))
                << "button " << k;
    }

    // Painted: the parent dimmed by black at 0xc0, the panel in its colour, its corners exact.
    const auto image = zor::test::paint (*parent);
    // Black at alpha 192 of 255 over white leaves a grey of about 63.
    const juce::Colour dimmedWhite = juce::Colours::white.overlaidWith (juce::Colour (0xc0000000));
    const juce::Colour panel (Q7AlertComponent::panelColour);
    const auto p = a->getPanelBounds();
    EXPECT_TRUE (pixelIs (image, 3, 3, dimmedWhite));
    // Right and bottom of a rectangle are exclusive: the last panel pixel is at getRight() - 1,
    // and the pixel at getRight() already belongs to the dimmed parent. Checking both sides of an
    // edge catches a panel that is off by one.
    EXPECT_TRUE (pixelIs (image, p.getX() - 1, p.getY(), dimmedWhite));
    EXPECT_TRUE (pixelIs (image, p.getX(), p.getY(), panel));
    EXPECT_TRUE (pixelIs (image, p.getRight() - 1, p.getBottom() - 1, panel));
    EXPECT_TRUE (pixelIs (image, p.getRight(), p.getBottom() - 1, dimmedWhite));
    EXPECT_TRUE (pixelIs (image, p.getX() + 2, p.getBottom() - 2, panel));
}

// Three buttons of 120 with gaps of 24 run from -204 to 204, and two with a gap of 40 from -140 to
// 140, so each row is centred on the panel.
INSTANTIATE_TEST_SUITE_P (ScalesAndKinds, AlertLayoutTest,
                          ::testing::Values (LayoutCase { 1.0f, 1, { -60 } },
                                             LayoutCase { 1.0f, 2, { -140, 20 } },
                                             LayoutCase { 1.0f, 3, { -204, -60, 84 } },
                                             LayoutCase { 2.0f, 1, { -60 } },
                                             LayoutCase { 2.0f, 2, { -140, 20 } },
                                             LayoutCase { 2.0f, 3, { -204, -60, 84 } }));

// The editor's scale of 2 over the views it covers: the mobile views (568 x 320) are too small
// for the doubled panel, so the panel shrinks to fit; the desktop card (1752 x 960) takes it.
TEST_F (AlertTest, EveryKindFitsInsideTheViewItCoversAtTheEditorsScale)
{
    struct Case
    {
        int width, height;
        float expectedScale;
    };
    // In the small view the width decides: 568 / 520 is about 1.09, while 320 / 168 would allow
    // about 1.9. The desktop card would allow more than 3 both ways, so the requested 2 stands.
    const Case cases[] = { { 568, 320, 568.0f / 520.0f }, { 1752, 960, 2.0f } };
    const juce::String title = "Write a program";
    const juce::String message = "Are you sure to overwrite?\nInit Program >> 007:A long program name here";

    for (const auto& c : cases)
    {
        for (int numButtons = 1; numButtons <= 3; ++numButtons)
        {
            SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", buttons " + juce::String (numButtons));
            Q7AlertComponent::alertScale = 2.0f;
            // Replacing the parent also removes the alert of the previous round, so each round
            // starts with a single alert on a fresh view.
            parent = std::make_unique<zor::test::FilledComponent> (juce::Colours::white, c.width, c.height);
            showFunction (numButtons) (parent.get(), title, message, {});
            auto* a = alert();
            ASSERT_NE (a, nullptr);

            const auto area = parent->getLocalBounds();
            const auto panel = a->getPanelBounds();
            EXPECT_EQ (panel.getWidth(), juce::roundToInt (520.0f * c.expectedScale));
            EXPECT_TRUE (area.contains (panel)) << panel.toString().toStdString();
            EXPECT_NEAR (a->getTitleLabel().getFont().getHeight(), 20.0f * c.expectedScale, 0.01f);

            // Every text lies inside the panel, and each text is narrower than its place.
            for (auto* label : { &a->getTitleLabel(), &a->getMessageLabel() })
                EXPECT_TRUE (panel.contains (label->getBounds())) << label->getBounds().toString().toStdString();
            const auto firstLine = juce::StringArray::fromLines (message)[0];
            EXPECT_LE (a->getTitleLabel().getFont().getStringWidthFloat (title), (float) a->getTitleLabel().getWidth());
            EXPECT_LE (a->getMessageLabel().getFont().getStringWidthFloat (firstLine), (float) a->getMessageLabel().getWidth());
            for (int k = 1; k <= numButtons; ++k)
            {
                auto& button = a->getButton (k);
                EXPECT_TRUE (button.isVisible());
                EXPECT_TRUE (panel.contains (button.getBounds())) << "button " << k << " " << button.getBounds().toString().toStdString();
            }

            // As painted: the panel's colour at both ends of its middle row, the dimmed view beside.
            const auto image = zor::test::paint (*parent);
            const juce::Colour panelColour (Q7AlertComponent::panelColour);
            EXPECT_TRUE (pixelIs (image, panel.getX(), panel.getCentreY(), panelColour));
            EXPECT_TRUE (pixelIs (image, panel.getRight() - 1, panel.getCentreY(), panelColour));
            // Looks above the panel, not beside it: in the small view the panel is 568 wide and
            // leaves no dimmed strip at its sides.
            EXPECT_TRUE (pixelIs (image, c.width / 2, panel.getY() - 1,
                                  juce::Colours::white.overlaidWith (juce::Colour (Q7AlertComponent::dimColour))));
        }
    }
}

struct KeyCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    int numButtons;
    std::vector<juce::KeyPress> keys;
    int expectedResult;   // 0: the alert stays open
    // Compared only when expectedResult is 0; the zeros in the finishing cases are never read.
    int expectedSelected; // while open
};

// Built from a key code alone, these carry no modifiers; the cases with shift, command or alt
// build their own key presses.
const juce::KeyPress ret (juce::KeyPress::returnKey);
const juce::KeyPress space (juce::KeyPress::spaceKey);
const juce::KeyPress escape (juce::KeyPress::escapeKey);
const juce::KeyPress left (juce::KeyPress::leftKey);
const juce::KeyPress right (juce::KeyPress::rightKey);

class AlertKeyTest : public AlertTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (AlertKeyTest, KeysChooseMoveOrAreSwallowed)
{
    const auto& c = GetParam();
    auto* a = open (c.numButtons);
    juce::Component::SafePointer<Q7AlertComponent> alive (a);
    for (const auto& key : c.keys)
    {
        // The raw pointer dangles once a key has finished the alert, so this stops the test before
        // a further key is sent to it. Only the last key of a case may finish it.
        ASSERT_NE (alive.getComponent(), nullptr) << "the alert finished before all keys were pressed";
        EXPECT_TRUE (a->keyPressed (key)) << "every key is consumed";
    }

    // Button numbers start at 1, which leaves 0 free to mean that no answer was given.
    if (c.expectedResult == 0)
    {
        ASSERT_NE (alive.getComponent(), nullptr);
        EXPECT_TRUE (results.empty());
        EXPECT_EQ (a->getSelectedButton(), c.expectedSelected);
    }
    else
    {
        EXPECT_EQ (alive.getComponent(), nullptr) << "a finished alert destroys itself";
        EXPECT_EQ (parent->getNumChildComponents(), 0);
        EXPECT_EQ (results, std::vector<int> { c.expectedResult });
    }
}

// The selection starts at button 1. Three rights go 2, 3, 1, so return then answers 1; one left
// goes to 3, so return answers 3. Return and space take the selected button, while escape takes
// the last one whatever is selected: right then escape on three buttons gives 3, not 2.
INSTANTIATE_TEST_SUITE_P (
    Keys, AlertKeyTest,
    ::testing::Values (KeyCase { "ReturnTakesTheFirstButton", 3, { ret }, 1, 0 },
                       KeyCase { "SpaceTakesTheSelected", 2, { right, space }, 2, 0 },
                       KeyCase { "EscapeOnOk", 1, { escape }, 1, 0 },
                       KeyCase { "EscapeOnYesNo", 2, { escape }, 2, 0 },
                       KeyCase { "EscapeOnYesNoCancel", 3, { right, escape }, 3, 0 },
                       KeyCase { "LeftWrapsToTheLast", 3, { left, ret }, 3, 0 },
                       KeyCase { "RightWrapsToTheFirst", 3, { right, right, right, ret }, 1, 0 },
                       KeyCase { "ArrowsKeepTheOnlyButton", 1, { left, right }, 0, 1 },
                       KeyCase { "ArrowsMoveTheSelection", 3, { right, right, left }, 0, 2 },
                       KeyCase { "ShiftReturnIsSwallowed", 3, { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0) }, 0, 1 },
                       KeyCase { "CommandEscapeIsSwallowed", 2, { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0) }, 0, 1 },
                       KeyCase { "AltArrowIsSwallowed", 3, { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::altModifier, 0) }, 0, 1 },
                       KeyCase { "LettersAreSwallowed", 2, { juce::KeyPress ('y', {}, 'y'), juce::KeyPress ('n', {}, 'n') }, 0, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (AlertTest, TheSelectedButtonIsBlueAndTheOthersGrey)
{
    auto* a = open (3);
    const auto buttonPixel = [&] (const juce::Image& image, int k) {
        // Button bounds are relative to the alert, which lies at the parent's origin, so they
        // serve as image coordinates unchanged.
        const auto b = a->getButton (k).getBounds();
        return image.getPixelAt (b.getX() + 6, b.getY() + 4); // inside the fill, clear of the text
    };
    const juce::Colour blue (Q7AlertComponent::selectedButtonColour), grey (Q7AlertComponent::buttonColour);

    auto image = zor::test::paint (*parent);
    EXPECT_TRUE (zor::test::near (buttonPixel (image, 1), blue, 14)) << zor::test::describe (buttonPixel (image, 1));
    EXPECT_TRUE (zor::test::near (buttonPixel (image, 2), grey, 6)) << zor::test::describe (buttonPixel (image, 2));

    a->keyPressed (right);
    // The image is a snapshot, so the parent has to be painted again to show the moved selection.
    image = zor::test::paint (*parent);
    EXPECT_TRUE (zor::test::near (buttonPixel (image, 1), grey, 6)) << zor::test::describe (buttonPixel (image, 1));
    EXPECT_TRUE (zor::test::near (buttonPixel (image, 2), blue, 14)) << zor::test::describe (buttonPixel (image, 2));
    EXPECT_TRUE (zor::test::near (buttonPixel (image, 3), grey, 6)) << zor::test::describe (buttonPixel (image, 3));
}

TEST_F (AlertTest, ClickingAButtonReportsItsNumber)
{
    auto* a = open (3);
    a->getButton (2).triggerClick();
    // triggerClick only posts a message; the click arrives when the loop runs. After that the
    // alert is gone and a must not be used.
    zor::test::runMessageLoop();
    EXPECT_EQ (results, std::vector<int> { 2 });
    EXPECT_EQ (parent->getNumChildComponents(), 0);
}

TEST_F (AlertTest, TextsAreShownAsGivenAndButtonsTranslated)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"Yes\" = \"Ja\"\n\"Cancel\" = \"Abbrechen\"\n", false));
    Q7AlertComponent::showYesNoCancelAlert (parent.get(), "Delete?", "Line one\nLine two", {});
    // The mappings are global, so they are cleared before any assertion can leave the test. The
    // alert has taken its button texts by then and keeps them. "No" has no entry in the mapping
    // and stays as it is.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    auto* a = alert();
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getTitleLabel().getText(), "Delete?");
    EXPECT_EQ (a->getMessageLabel().getText(), "Line one\nLine two");
    EXPECT_EQ (a->getButton (1).getButtonText(), "Ja");
    EXPECT_EQ (a->getButton (2).getButtonText(), "No");
    EXPECT_EQ (a->getButton (3).getButtonText(), "Abbrechen");
}

TEST_F (AlertTest, AnEmptyCallbackStillClosesTheAlert)
{
    Q7AlertComponent::showOkAlert (parent.get(), "Notice", "Done.", {});
    juce::Component::SafePointer<Q7AlertComponent> a (alert());
    ASSERT_NE (a.getComponent(), nullptr);
    a->keyPressed (ret);
    EXPECT_EQ (a.getComponent(), nullptr);
    EXPECT_EQ (parent->getNumChildComponents(), 0);
}

TEST_F (AlertTest, TheAlertKeepsTheSizeItWasShownAt)
{
    auto* a = open (1);
    // The parent grows under an open alert, which keeps its old bounds and no longer covers the
    // new strips at the right and bottom.
    parent->setSize (1400, 900);
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));
}

TEST_F (AlertTest, ACallbackCanOpenTheNextAlert)
{
    // The -1 would show that the callback never ran, since a child count cannot be negative.
    int childrenDuringCallback = -1;
    int second = 0;
    Q7AlertComponent::showYesNoAlert (parent.get(), "First", "", [&] (int result) {
        childrenDuringCallback = parent->getNumChildComponents();
        Q7AlertComponent::showOkAlert (parent.get(), "Second", juce::String (result), [&] (int r) { second = r; });
    });
    // Escape on the two-button kind answers 2, which the callback passes on as the second alert's
    // message. No message loop is needed: keyPressed closes the first alert and runs the callback
    // before it returns.
    alert()->keyPressed (escape);

    EXPECT_EQ (childrenDuringCallback, 0) << "the first alert is gone before the second appears";
    ASSERT_EQ (parent->getNumChildComponents(), 1);
    auto* next = alert();
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (next->getTitleLabel().getText(), "Second");
    EXPECT_EQ (next->getMessageLabel().getText(), "2");
    next->keyPressed (ret);
    EXPECT_EQ (second, 1);
    EXPECT_EQ (parent->getNumChildComponents(), 0);
}

TEST_F (AlertTest, DeletingTheCoveredViewClosesTheAlertWithoutItsCallback)
{
    juce::Component::SafePointer<Q7AlertComponent> a (open (2));
    ASSERT_NE (a.getComponent(), nullptr);
    // Going away with its parent counts as no answer, so nothing is added to results.
    parent.reset();
    EXPECT_EQ (a.getComponent(), nullptr);
    EXPECT_TRUE (results.empty());
}

TEST_F (AlertTest, ACallbackMayDeleteTheCoveredView)
{
    // The callback destroys the parent while keyPressed is still running, so the alert must not
    // rely on the parent once it has called back.
    Q7AlertComponent::showOkAlert (parent.get(), "Bye", "", [this] (int) { parent.reset(); });
    juce::Component::SafePointer<Q7AlertComponent> a (alert());
    a->keyPressed (ret);
    EXPECT_EQ (parent, nullptr);
    EXPECT_EQ (a.getComponent(), nullptr);
}
} // namespace
