/*
 * Overrides parts of the V4 look and supplies its default font. The constructor builds a typeface
 * from the embedded font and passes it a loader for the CJK font, which runs only when a text
 * first needs it. Knobs are drawn in one place, drawRotarySlider, and take their text from the
 * virtual getValueText, so a derived style changes the wording without repeating the drawing.
 */
#include "ui/ZorLookAndFeel.h"

#include "ui/EmbeddedResources.h"
#include "ui/FallbackTypeface.h"

#include <cmath>

namespace
{
// Debian's Noto CJK collection (fonts-noto-cjk); its first face is the Japanese one. The
// framework's font list skips collections (.ttc), so the face is made from the file itself.
juce::File findCjkFontFile()
{
    // The first path that exists wins; with none, the default File returned below tells the caller
    // so.
    for (const char* path : { "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                              "/usr/share/fonts/opentype/noto/NotoSansCJKjp-Regular.otf",
                              "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc" })
    {
        const juce::File file (path);
        if (file.existsAsFile())
            return file;
    }
    return {};
}

// Loaded once per process, when the first character the embedded font lacks is drawn.
juce::Typeface::Ptr sharedCjkTypeface()
{
    // A null result is kept as well, so a font installed later is noticed only after a restart.
    static const juce::Typeface::Ptr typeface = [] () -> juce::Typeface::Ptr {
        juce::MemoryBlock data;
        const auto file = findCjkFontFile();
        if (file == juce::File() || ! file.loadFileAsData (data) || data.getSize() == 0)
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }();
    return typeface;
}
} // namespace

ZorLookAndFeel::ZorLookAndFeel()
{
    // The typeface keeps its own copy of the font bytes. Japanese texts, which the font lacks,
    // are drawn with the system's CJK font.
    embeddedTypeface = FallbackTypeface::create (zor::resources::alataRegularFont,
                                                 (size_t) zor::resources::alataRegularFontSize, &sharedCjkTypeface);
    if (embeddedTypeface != nullptr)
        setDefaultSansSerifTypeface (embeddedTypeface);
}

ZorLookAndFeel::~ZorLookAndFeel() = default;

int ZorLookAndFeel::getDefaultScrollbarWidth()
{
    return 24;
}

juce::Font ZorLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    auto font = LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
    // Lower buttons keep the V4 font size.
    if (buttonHeight >= 40)
        font.setHeight (28.0f);
    return font;
}

juce::Font ZorLookAndFeel::getPopupMenuFont()
{
    return LookAndFeel_V4::getPopupMenuFont().withHeight (30.0f);
}

juce::Component* ZorLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Only a parent set in the options is used; without one the menu opens in a desktop window of
    // its own.
    return options.getParentComponent();
}

void ZorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider& slider)
{
    // Half the smaller side, less a margin of 2 pixels. A 60 x 80 knob at (0, 0) gets radius 28
    // and a ring square of 56 x 56 at (2, 12), centred in its bounds.
    const float radius = (float) (juce::jmin (width / 2, height / 2) - 2);
    const float centreX = (float) x + (float) width * 0.5f;
    const float centreY = (float) y + (float) height * 0.5f;
    const float rx = centreX - radius;
    const float ry = centreY - radius;
    const float rw = radius * 2.0f;
    // Angles run clockwise from twelve o'clock. From 1.2 pi to 2.8 pi, a position of 0.5 gives 2
    // pi, straight up.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    const bool enabled = slider.isEnabled();
    const bool hover = slider.isMouseOverOrDragging() && enabled;
    const juce::Colour disabledColour (0x80808080);
    const auto valueColour = enabled ? slider.findColour (juce::Slider::thumbColourId).withAlpha (hover ? 1.0f : 0.7f)
                                     : disabledColour;

    // The radius is a whole number here, so this branch needs a smaller side of at least 6 pixels.
    if (radius > 0.1f)
    {
        // This is the inner edge as a share of the radius, so the smaller number makes the wider
        // ring: at radius 28, 5.6 pixels under the mouse and 4.2 otherwise.
        const float thickness = hover ? 0.8f : 0.85f;

        juce::Path valueRing;
        valueRing.addPieSegment (rx, ry, rw, rw, rotaryStartAngle, angle, thickness);
        g.setColour (valueColour);
        g.fillPath (valueRing);

        const auto text = getValueText (slider);

        // Drawn after the value ring, so it tints the ring too, while the text and the outline
        // stay clear above it.
        g.setColour (juce::Colour (0x40000000));
        g.fillEllipse ((float) x, (float) y, (float) width, (float) height);

        const int boxWidth = slider.getTextBoxWidth();
        const int boxHeight = slider.getTextBoxHeight();
        // The slider's text box size sets both the font height and the space for the text, even
        // though the text is painted here.
        g.setFont (juce::Font ((float) boxHeight));
        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId).withAlpha (hover ? 1.0f : 0.7f));
        g.drawText (text, juce::Rectangle<int> ((width - boxWidth) / 2, (height - boxHeight) / 2, boxWidth, boxHeight),
                    juce::Justification::centred, true);

        juce::Path outline;
        // Spans the full range with the same thickness, so it frames the filled part and the part
        // still empty.
        outline.addPieSegment (rx, ry, rw, rw, rotaryStartAngle, rotaryEndAngle, thickness);
        outline.closeSubPath();
        g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderOutlineColourId) : disabledColour);
        g.strokePath (outline, juce::PathStrokeType (! enabled ? 0.3f : (hover ? 2.0f : 1.2f)));
    }
    else
    {
        // The shape is built around the origin with its pointer upwards, so one transform can turn
        // it by the angle and then move it to the centre.
        juce::Path ring;
        ring.addEllipse (-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
        juce::Path shape;
        juce::PathStrokeType (rw * 0.1f).createStrokedPath (shape, ring);
        shape.addLineSegment (juce::Line<float> (0.0f, 0.0f, 0.0f, -radius), rw * 0.2f);

        g.setColour (valueColour);
        g.fillPath (shape, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    }
}

int ZorLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
        if (bar->getNumTabs() > 0)
            return bar->getWidth() / bar->getNumTabs();
    return 120;
}

void ZorLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    // Height less 3, kept between 10 and 20: a tab of 12 gives 10, one of 18 gives 15 and one of
    // 30 gives 20.
    const float fontHeight = height < 13 ? 10.0f : (float) juce::jmin (height - 3, 20);

    g.setFont (juce::Font (fontHeight));
    g.setColour (button.findColour (juce::TabbedButtonBar::tabTextColourId));
    // On tabs under 8 pixels the margins would make the size negative, hence the lower bound of 0.
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (4, 4, juce::jmax (0, width - 8), juce::jmax (0, height - 8)),
                      juce::Justification::centred, 1);
}

// With an empty body nothing is painted behind the front tab.
void ZorLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

juce::String ZorLookAndFeel::getValueText (juce::Slider& slider)
{
    return slider.getTextFromValue (slider.getValue());
}

juce::String ZorLookAndFeel::formatDecimals (double v, int decimals)
{
    // Rounding happens in units of the last place: 0.125 at 2 places becomes 12.5, then 13, then
    // 0.13.
    const double scale = std::pow (10.0, decimals);
    // std::round takes halves away from zero.
    return juce::String (std::round (v * scale) / scale, decimals);
}
