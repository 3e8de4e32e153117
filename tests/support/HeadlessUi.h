#pragma once

// Helpers for testing components without a display (no X server, no DISPLAY needed):
//
// - HeadlessUiTest: a fixture base that starts the framework's GUI side (message manager,
//   desktop) for each test. Components can then be built, laid out, painted into images
//   (paint() below), and driven by calling their key, focus and button callbacks directly.
// - Things that need a real window do NOT work headless: grabKeyboardFocus() and
//   giveAwayKeyboardFocus() do nothing (the component is not showing on a peer), so focus
//   changes are tested by calling focusGained()/focusLost() directly; addToDesktop() fails.
// - Button::triggerClick() and TextEditor's return/escape callbacks are posted messages: call
//   runMessageLoop() to deliver them. Timers run only inside runMessageLoop() as well; call a
//   timer's timerCallback() directly for a deterministic test.
// - Pixels: paint() renders the component and its children exactly as on screen (software
//   renderer) at the given scale; compare with near() because of anti-aliasing and blending.

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <stdlib.h>
#include <functional>
#include <optional>

namespace zor::test
{

// The framework connects to the X server named by $DISPLAY, or to ":0" when DISPLAY is unset,
// as soon as something asks for the desktop. A headless test must neither depend on an X
// server that happens to run on the machine nor die with it (an Xvfb of another job going away
// ends every client with an XIO error), so the process is pointed at a display that cannot
// exist: the framework then runs without one. Call before the framework's GUI side starts.
inline void detachFromAnyDisplay()
{
    ::setenv ("DISPLAY", ":65000", 1);
}

class HeadlessUiTest : public ::testing::Test
{
private:
    struct NoDisplay
    {
        NoDisplay() { detachFromAnyDisplay(); }
    } noDisplay;

protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// A fixture base that also installs a look-and-feel (the instrument's: ZorLookAndFeel) as the
// framework's default, as the editor does, for the length of each test.
template <typename LookAndFeelType>
class WithDefaultLookAndFeel : public HeadlessUiTest
{
protected:
    WithDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~WithDefaultLookAndFeel() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    LookAndFeelType lookAndFeel;
};

// Paints a component (with its children) into a new ARGB image of its size times `scale`.
inline juce::Image paint (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// True when every channel of `actual` lies within `tolerance` of `expected`.
inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
        && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

inline juce::String describe (juce::Colour c)
{
    return "0x" + c.toDisplayString (true);
}

// EXPECT_TRUE (pixelIs (image, x, y, colour)): checks one pixel, with a readable message.
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 2)
{
    if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                             << image.getWidth() << " x " << image.getHeight() << " image";
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual)
                                         << ", expected " << describe (expected) << " +/- " << tolerance;
}

// The smallest rectangle holding every pixel for which `matches` is true; empty when none.
inline juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& matches,
                                         juce::Rectangle<int> within = {})
{
    if (within.isEmpty())
        within = image.getBounds();
    within = within.getIntersection (image.getBounds());
    std::optional<juce::Rectangle<int>> found;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (matches (image.getPixelAt (x, y)))
                found = found ? found->getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
    return found.value_or (juce::Rectangle<int>());
}

// The bounding box of the pixels of one colour (within a tolerance).
inline juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 2,
                                            juce::Rectangle<int> within = {})
{
    return boundsWhere (image, [colour, tolerance] (juce::Colour c) { return near (c, colour, tolerance); }, within);
}

// Number of pixels in `area` for which `matches` is true.
inline int countWhere (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& matches)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// A plain component filled with one colour: a parent to cover or host things in.
class FilledComponent : public juce::Component
{
public:
    explicit FilledComponent (juce::Colour colourToUse = juce::Colours::white, int width = 568, int height = 320)
        : colour (colourToUse)
    {
        setSize (width, height);
    }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

} // namespace zor::test
