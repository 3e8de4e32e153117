/*
 * Checks that a value from 0 to 1 picks one frame of a vertical image strip, that the frame fills
 * the component, and that mouse events reach the callbacks. The choice is tested first as plain
 * arithmetic through frameIndex, then again through the pixels of a strip built in memory.
 * Painting goes to an image and the mouse handlers are called directly.
 */
#include "support/HeadlessUi.h"

#include "widgets/Q7Led.h"

using q7juce::Q7Led;

namespace
{
using LedUi = zor::test::HeadlessUiTest;
TEST (Q7LedFrames, ValueSelectsAFrameWithinTheStrip)
{
    // The indexes fit value times frame count, cut to a whole number and limited to the last
    // frame: 4 frames at 0.24 give 0.96 and so 0, 0.25 gives exactly 1, and 1.0 gives 4, held to
    // 3. The 1e30 rows lie outside the int range, where a plain conversion is undefined, so the
    // limit has to come before it.
    const struct
    {
        int frames;
        float value;
        int index;
    } cases[] = {
        { 101, 0.0f, 0 },   { 101, 0.5f, 50 }, { 101, 1.0f, 100 }, { 101, 0.999f, 100 }, { 101, -0.5f, 0 },
        { 101, 1.5f, 100 }, { 3, 0.0f, 0 },    { 3, 0.5f, 1 },      { 3, 1.0f, 2 },       { 4, 0.24f, 0 },
        { 4, 0.25f, 1 },    { 4, 1.0f, 3 },    { 1, 0.7f, 0 },      { 101, std::numeric_limits<float>::quiet_NaN(), 0 },
        { 101, 1.0e30f, 100 }, { 101, -1.0e30f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Q7Led::frameIndex (c.frames, c.value), c.index) << c.frames << " frames, value " << c.value;
}

// A strip of three frames, 4 x 10 each, in red, green and blue, with two rows of white left
// over at the bottom.
juce::Image makeStrip()
{
    juce::Image strip (juce::Image::ARGB, 4, 32, true);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colour (0xff00ff00), juce::Colours::blue };
    for (int f = 0; f < 3; ++f)
        strip.clear ({ 0, f * 10, 4, 10 }, colours[f]);
    // 32 / 3 is 10 in whole numbers, so white in a painted LED would mean that these spare rows
    // were counted into a frame.
    strip.clear ({ 0, 30, 4, 2 }, juce::Colours::white);
    return strip;
}

TEST_F (LedUi, Q7LedPaintsTheChosenFrameOverItsBounds)
{
    Q7Led led (makeStrip(), 3);
    led.setSize (40, 20);
    const struct
    {
        float value;
        juce::Colour colour;
    } cases[] = { { 0.0f, juce::Colours::red }, { 0.5f, juce::Colour (0xff00ff00) }, { 1.0f, juce::Colours::blue } };
    for (const auto& c : cases)
    {
        led.value = c.value;
        const auto image = zor::test::paint (led);
        // Two opposite corners and the middle: a 4 x 10 frame drawn at its own size or with its
        // proportions kept would miss a corner of 40 x 20.
        for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (20, 10), juce::Point<int> (39, 19) })
            EXPECT_TRUE (zor::test::pixelIs (image, p.x, p.y, c.colour, 8)) << "value " << c.value;
    }
}

TEST_F (LedUi, Q7LedWithoutAnImageDrawsNothing)
{
    // The frame count says 3 although the image is null, so painting can't rely on the two
    // agreeing.
    Q7Led led ({}, 3);
    led.setSize (10, 10);
    led.value = 1.0f;
    const auto image = zor::test::paint (led);
    EXPECT_EQ (zor::test::countWhere (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
}

TEST_F (LedUi, Q7LedPassesMouseEventsOn)
{
    Q7Led led ({}, 1);
    led.setSize (10, 10);
    juce::StringArray calls;
    led.onMouseDown = [&] (const juce::MouseEvent& e) { calls.add ("down " + e.getPosition().toString()); };
    led.onMouseUp = [&] (const juce::MouseEvent& e) { calls.add ("up " + e.getPosition().toString()); };

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, { 3.0f, 4.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &led, &led, now,
                                  { 3.0f, 4.0f }, now, 1, false);
    led.mouseDown (event);
    led.mouseUp (event);
    EXPECT_EQ (calls.joinIntoString (","), "down 3, 4,up 3, 4");
}
} // namespace
