/*
 * Paints small widgets off screen, and samples ready-made image strips, to compare pixels,
 * coloured areas and child bounds with numbers worked out from their sizes. A widget gets its size
 * and state first and is painted afterwards; each image is a snapshot, so a changed value needs a
 * new paint. Bounds of a nested child are relative to its parent and must be shifted before they
 * index an image of an outer component.
 */
#include "support/HeadlessUi.h"

#include "ui/LoadingComponent.h"
#include "ui/ZorFxTabbedComponent.h"
#include "ui/ZorImages.h"
#include "ui/ZorLed.h"
#include "ui/ZorLookAndFeel.h"

using zor::test::pixelIs;

namespace
{
using SmallWidgetsTest = zor::test::WithDefaultLookAndFeel<ZorLookAndFeel>;

TEST_F (SmallWidgetsTest, EffectTabsCarryALampThatLightsWhenTheEffectIsOn)
{
    ZorFxTabbedComponent tabs;
    tabs.setTabBarDepth (30);
    tabs.setSize (600, 200);
    // The last argument hands each new component to the tab component, which deletes it with its
    // tab, so the test frees nothing.
    for (auto* name : { "EXCITER", "PHASER", "CHORUS", "DELAY 1", "DELAY 2", "REVERB" })
        tabs.addTab (name, juce::Colour (0xff323e44), new juce::Component(), true);

    for (int i = 0; i < 6; ++i)
    {
        auto* lamp = tabs.getLamp (i);
        ASSERT_NE (lamp, nullptr);
        EXPECT_FALSE (lamp->lit);
        EXPECT_EQ (lamp->getParentComponent(), tabs.getTabbedButtonBar().getTabButton (i));
        EXPECT_EQ (lamp->getWidth(), 10);
        EXPECT_EQ (lamp->getHeight(), 30);
    }
    // The index one past the last tab gives null instead of wrapping or clamping.
    EXPECT_EQ (tabs.getLamp (6), nullptr);

    // The return value tells whether the state changed, so repeating the same state gives false.
    EXPECT_TRUE (tabs.setLampLit (2, true));
    EXPECT_FALSE (tabs.setLampLit (2, true)) << "unchanged";

    // The bar sits within (2, 3, width - 4, height - 6) of each lamp: a 6 x 24 bar.
    for (int i : { 1, 2 })
    {
        // Tab 1 was never lit and tab 2 was lit above, so the loop covers both the dark and the
        // bright colour.
        auto* lamp = tabs.getLamp (i);
        const auto image = zor::test::paint (*lamp);
        const juce::Colour expected (lamp->lit ? 0xffff0000 : 0xff8b0000);
        EXPECT_EQ (zor::test::boundsOfColour (image, expected, 2), juce::Rectangle<int> (2, 3, 6, 24)) << "tab " << i;
        EXPECT_TRUE (pixelIs (image, 1, 15, juce::Colours::transparentBlack, 0));
    }

    // Painted within the whole tab box, the lamp lies at the tab's left, before its text.
    const auto image = zor::test::paint (tabs);
    // The lamp's bounds are relative to its tab button, so the button's position is added. The sum
    // fits the image of the whole component because the tab bar starts at its top left corner.
    const auto lampInBox = tabs.getLamp (2)->getBoundsInParent() + tabs.getTabbedButtonBar().getTabButton (2)->getBounds().getPosition();
    EXPECT_TRUE (pixelIs (image, lampInBox.getX() + 5, lampInBox.getCentreY(), juce::Colour (0xffff0000)));
}

TEST_F (SmallWidgetsTest, LoadingOverlayLayout)
{
    LoadingComponent loading;
    EXPECT_EQ (loading.getBounds(), juce::Rectangle<int> (0, 0, 640, 320));
    EXPECT_EQ (loading.getLabel().getText(), "Getting ready to play beautiful sounds...\nWe need to run this one-time setup. "
                                             "This might take a few minutes, please don't close the app.");
    EXPECT_FLOAT_EQ (loading.getLabel().getFont().getHeight(), 15.0f);
    EXPECT_EQ (loading.getLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (loading.getLabel().isEditable());

    // The label keeps 16 pixels free at each side and starts 88 above the middle; the 64 pixel
    // indicator is centred and starts 16 below the label. For 568 x 320: width 568 - 32 = 536,
    // label y 160 - 88 = 72, indicator x (568 - 64) / 2 = 252 and y 72 + 56 + 16 = 144.
    const struct
    {
        int width, height;
        juce::Rectangle<int> label, bar;
    } cases[] = {
        { 568, 320, { 16, 72, 536, 56 }, { 252, 144, 64, 64 } },
        { 640, 320, { 16, 72, 608, 56 }, { 288, 144, 64, 64 } },
        { 1136, 640, { 16, 232, 1104, 56 }, { 536, 304, 64, 64 } },
    };
    for (const auto& c : cases)
    {
        loading.setSize (c.width, c.height);
        EXPECT_EQ (loading.getLabel().getBounds(), c.label);
        EXPECT_EQ (loading.getProgressBar().getBounds(), c.bar);
    }

    // Over a white view: black at 0xc0 everywhere but the text and the busy indicator.
    zor::test::FilledComponent view (juce::Colours::white, 568, 320);
    view.addAndMakeVisible (loading);
    loading.setBounds (view.getLocalBounds());
    const auto image = zor::test::paint (view);
    // Alpha 0xc0 is 192 of 255, so white drops to a grey of about 63.
    const auto dimmed = juce::Colours::white.overlaidWith (juce::Colour (0xc0000000));
    EXPECT_TRUE (pixelIs (image, 2, 2, dimmed));
    EXPECT_TRUE (pixelIs (image, 565, 317, dimmed));
    EXPECT_TRUE (pixelIs (image, 260, 300, dimmed));
    // The dimmed ground has a brightness near 0.25, far below 0.6, so just the text counts. The
    // search area ends at y 140, above the indicator that starts at 144.
    const auto brightText = zor::test::boundsWhere (image, [] (juce::Colour c) { return c.getBrightness() > 0.6f; }, { 0, 0, 568, 140 });
    EXPECT_TRUE (juce::Rectangle<int> (16, 72, 536, 56).contains (brightText)) << brightText.toString();
}

TEST_F (SmallWidgetsTest, LampWithoutAStripIsABlackDiscUnderItsColour)
{
    ZorLed led;
    led.setSize (20, 20);
    led.ledColour = juce::Colour (0xff00ff00);
    // The value is clamped to 0..1 and scaled to an alpha: 0.5 gives 127.5, rounded to 128, while
    // 2 and -1 end at 255 and 0.
    const struct
    {
        float value;
        juce::uint8 alpha;
    } cases[] = { { 0.0f, 0 }, { 0.5f, 128 }, { 1.0f, 255 }, { 2.0f, 255 }, { -1.0f, 0 } };
    for (const auto& c : cases)
    {
        led.value = c.value;
        const auto image = zor::test::paint (led);
        const auto expected = juce::Colours::black.overlaidWith (juce::Colour (0xff00ff00).withAlpha (c.alpha));
        EXPECT_TRUE (pixelIs (image, 10, 10, expected, 1)) << "value " << c.value;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "outside the disc";
    }

    led.setValue (0.25f);
    EXPECT_FLOAT_EQ (led.value, 0.25f);
    led.setLedColour (juce::Colours::red);
    EXPECT_EQ (led.ledColour, juce::Colours::red);
}

TEST_F (SmallWidgetsTest, LampWithAStripShowsTheChosenFrame)
{
    juce::Image strip (juce::Image::ARGB, 2, 8, true);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::yellow, juce::Colours::blue, juce::Colours::white };
    for (int f = 0; f < 4; ++f)
        strip.clear ({ 0, f * 2, 2, 2 }, colours[f]);

    ZorLed led;
    led.setSize (8, 8);
    // The lamp is given a pointer to the strip, which is declared first and therefore outlives it.
    led.filmStrip = &strip;
    led.frameCount = 4;
    // The frame is value x frameCount rounded down and held at the last frame: 0.24 x 4 = 0.96
    // gives 0, 0.6 x 4 = 2.4 gives 2, and 1.0 x 4 = 4 is cut to 3.
    const struct
    {
        float value;
        int frame;
    } cases[] = { { 0.0f, 0 }, { 0.24f, 0 }, { 0.25f, 1 }, { 0.6f, 2 }, { 1.0f, 3 } };
    for (const auto& c : cases)
    {
        led.value = c.value;
        EXPECT_TRUE (pixelIs (zor::test::paint (led), 4, 4, colours[c.frame], 8)) << "value " << c.value;
    }
}

TEST_F (SmallWidgetsTest, IndicatorStripsFollowTheirMeasurements)
{
    const juce::Colour bar (0xff00ffbc);
    const auto widthOfFrame = [&] (const juce::Image& strip, int frame) {
        return zor::test::boundsOfColour (strip, bar, 0, { 0, frame * 12, 280, 12 });
    };

    const auto unipolar = zor::images::unipolarIndicatorStrip();
    ASSERT_EQ (unipolar.getWidth(), 280);
    // 101 frames of 12 rows, for positions 0 to 100.
    ASSERT_EQ (unipolar.getHeight(), 1212);
    // The right edge follows 3 + 2.8 x frame, cut at the strip's width: frame 50 gives 143, and
    // frame 100 would give 283 but stops at 280.
    EXPECT_EQ (widthOfFrame (unipolar, 0), juce::Rectangle<int> (0, 0, 3, 12));
    EXPECT_EQ (widthOfFrame (unipolar, 50), juce::Rectangle<int> (0, 600, 143, 12));
    EXPECT_EQ (widthOfFrame (unipolar, 100), juce::Rectangle<int> (0, 1200, 280, 12));
    EXPECT_TRUE (pixelIs (unipolar, 200, 600, juce::Colours::transparentBlack, 0)) << "transparent ground";

    const auto bipolar = zor::images::bipolarIndicatorStrip();
    ASSERT_EQ (bipolar.getHeight(), 1212);
    // The bar runs from the centre at x 140 towards the value, and the centre mark covers 138 to
    // 141. Frame 75 reaches 140 + 25 x 2.8 = 210, which is 72 wide from 138.
    EXPECT_EQ (widthOfFrame (bipolar, 0), juce::Rectangle<int> (0, 0, 142, 12));
    EXPECT_EQ (widthOfFrame (bipolar, 50), juce::Rectangle<int> (138, 600, 4, 12)) << "the centre mark alone";
    EXPECT_EQ (widthOfFrame (bipolar, 75), juce::Rectangle<int> (138, 900, 72, 12));
    EXPECT_EQ (widthOfFrame (bipolar, 100), juce::Rectangle<int> (138, 1200, 142, 12));

    const auto routing = zor::images::routingStrip();
    EXPECT_EQ (routing.getWidth(), 704);
    EXPECT_EQ (routing.getHeight(), 672);
    // Frame 1 has FLT 2 in the upper row, frame 3 in the lower; the box outlines are white at 204.
    const juce::Colour line = juce::Colours::white.withAlpha ((juce::uint8) 204);
    EXPECT_TRUE (pixelIs (routing, 322 + 44, 59, line, 3));
    // Frames are 224 rows high and counted from one here, so frame 3 starts at 2 x 224 = 448.
    EXPECT_TRUE (pixelIs (routing, 202 + 44, 448 + 164, line, 3));
    EXPECT_TRUE (pixelIs (routing, 562 + 44, 164, juce::Colours::white.withAlpha ((juce::uint8) 51), 3)) << "AMP 2 dimmed when serial";
}
} // namespace
