/*
 * Paints a slider through ZorLookAndFeel into an image and judges the result by pixel colours and
 * by the bounds of matching pixels. The fixture gives the knob pure red, green and blue for ring,
 * text and outline, so that simple channel comparisons can tell the parts apart. It also sets the
 * value to 50 of 100, but no size: each test has to call shape() before it paints `ground`, the
 * white parent.
 */
#include "support/HeadlessUi.h"

#include "ui/ZorLookAndFeel.h"

using zor::test::pixelIs;

namespace
{
// White and grey have equal channels and never match. Softened glyph edges count as long as green
// leads both other channels by more than 60.
bool greenText (juce::Colour c)
{
    return c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 60;
}

// A knob as the section pages make it: rotary, no visible text box, red value ring, green
// text, blue outline, on a white ground.
class KnobTest : public zor::test::WithDefaultLookAndFeel<ZorLookAndFeel>
{
protected:
    KnobTest()
    {
        ground.addAndMakeVisible (knob);
        knob.setColour (juce::Slider::thumbColourId, juce::Colour (0xffff0000));
        knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff00ff00));
        knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff0000ff));
        knob.setRange (0.0, 100.0, 1.0);
        knob.setValue (50.0, juce::dontSendNotification);
    }

    // The box size is passed even though no text box is shown, because the look and feel places
    // and scales the painted value text by it.
    void shape (juce::Slider::SliderStyle style, int size, int boxWidth, int boxHeight)
    {
        knob.setSliderStyle (style);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, boxWidth, boxHeight);
        ground.setSize (size, size);
        knob.setBounds (0, 0, size, size);
    }

    zor::test::FilledComponent ground;
    juce::Slider knob;
};

struct TextBoxCase
{
    juce::Slider::SliderStyle style; // the two knob modes: drag around, or straight drags
    int size, boxWidth, boxHeight;
    // The box centred in the knob, in whole pixels: for size 60 and a 56 x 15 box, x is (60 - 56)
    // / 2 = 2 and y is (60 - 15) / 2 = 22, rounded down.
    juce::Rectangle<int> textArea;
};

class KnobTextTest : public KnobTest, public ::testing::WithParamInterface<TextBoxCase>
{
};

TEST_P (KnobTextTest, TheValueTextSitsInTheCentredTextBox)
{
    const auto& c = GetParam();
    shape (c.style, c.size, c.boxWidth, c.boxHeight);
    const auto image = zor::test::paint (ground);
    const auto text = zor::test::boundsWhere (image, greenText);
    ASSERT_FALSE (text.isEmpty()) << "the value text is drawn";
    EXPECT_TRUE (c.textArea.contains (text)) << text.toString() << " outside " << c.textArea.toString();
    EXPECT_NEAR (text.getCentreY(), c.textArea.getCentreY(), 2);
    EXPECT_NEAR (text.getCentreX(), c.textArea.getCentreX(), 2);
    EXPECT_GE (text.getHeight(), c.boxHeight / 2) << "font height follows the text box height";
}

INSTANTIATE_TEST_SUITE_P (BothKnobModes, KnobTextTest,
                          ::testing::Values (TextBoxCase { juce::Slider::Rotary, 60, 56, 15, { 2, 22, 56, 15 } },
                                             TextBoxCase { juce::Slider::RotaryHorizontalVerticalDrag, 60, 56, 15, { 2, 22, 56, 15 } },
                                             TextBoxCase { juce::Slider::Rotary, 30, 28, 10, { 1, 10, 28, 10 } },
                                             TextBoxCase { juce::Slider::RotaryHorizontalVerticalDrag, 30, 28, 10, { 1, 10, 28, 10 } }));

TEST_F (KnobTest, RingDiscAndOutline)
{
    shape (juce::Slider::RotaryHorizontalVerticalDrag, 60, 56, 15);
    const auto image = zor::test::paint (ground);
    const juce::Colour white (0xffffffff);
    // Black at alpha 0x40, about a quarter, takes white from 255 to about 191.
    const auto dimmed = [] (juce::Colour c) { return c.overlaidWith (juce::Colour (0x40000000)); };
    // The ring is painted first and the disc over it, so the expected pixel is red at 0.7 on
    // white, about (255, 77, 77), then dimmed to about (191, 57, 57).
    const auto ring = white.overlaidWith (juce::Colour (0xffff0000).withAlpha (0.7f));

    EXPECT_TRUE (pixelIs (image, 0, 0, white)) << "outside the knob";
    EXPECT_TRUE (pixelIs (image, 30, 12, dimmed (white), 3)) << "the black disc at 25 %";
    // Value 50 of 100: the ring runs from the lower left over the left to 12 o'clock.
    EXPECT_TRUE (pixelIs (image, 4, 30, dimmed (ring), 4)) << "the value ring at 9 o'clock";
    EXPECT_TRUE (pixelIs (image, 56, 30, dimmed (white), 3)) << "no value ring at 3 o'clock";
    // The outline: 1.2 wide along the outer edge (radius 28 about the centre).
    const auto outline = zor::test::boundsWhere (image, [] (juce::Colour c) { return c.getBlue() > c.getRed() + 80 && c.getBlue() > c.getGreen() + 80; });
    // With centre 30, radius 28 and half the line width 0.6, the top edge is at 30 - 28 - 0.6 =
    // 1.4, which falls in pixel row 1.
    EXPECT_EQ (outline.getY(), 1);
    EXPECT_LE (outline.getX(), 6);
    EXPECT_GE (outline.getRight(), 54);
}

TEST_F (KnobTest, ADisabledKnobIsGrey)
{
    shape (juce::Slider::Rotary, 60, 56, 15);
    knob.setEnabled (false);
    const auto image = zor::test::paint (ground);
    // Half-transparent grey takes white to about 191, and the disc over it to about 143.
    const auto grey = juce::Colour (0xffffffff).overlaidWith (juce::Colour (0x80808080)).overlaidWith (juce::Colour (0x40000000));
    EXPECT_TRUE (pixelIs (image, 4, 30, grey, 4)) << "value ring in 0x80808080";
    EXPECT_EQ (zor::test::countWhere (image, image.getBounds(), [] (juce::Colour c) { return c.getRed() > c.getGreen() + 60; }), 0)
        << "no thumb colour";
    EXPECT_EQ (zor::test::countWhere (image, image.getBounds(), [] (juce::Colour c) { return c.getBlue() > c.getGreen() + 60; }), 0)
        << "no outline colour";
    EXPECT_FALSE (zor::test::boundsWhere (image, greenText).isEmpty()) << "the text stays, at alpha 0.7";
}

TEST_F (KnobTest, TinyKnobsStillDrawTheFullStyle)
{
    shape (juce::Slider::Rotary, 6, 6, 4); // radius 1
    const auto image = zor::test::paint (ground);
    // A 6 x 6 image has 36 pixels; more than 10 that aren't white show that drawing isn't skipped
    // at this size.
    EXPECT_GT (zor::test::countWhere (image, image.getBounds(), [] (juce::Colour c) { return c != juce::Colours::white; }), 10);
}
} // namespace
