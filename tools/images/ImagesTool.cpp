// Draws the interface's pictures from their measurements and writes them as PNGs:
//   zor_images <resources folder>
// writes images/UnipolarIndicator.png, images/BipolarIndicator.png, images/Routing.png,
// images/TrashCan.png and the header buttons' icons (images/<Name>Normal.png, <Name>Over.png,
// <Name>Down.png) below it. The build embeds the committed files; run `ninja zor_update_images`
// after a change.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>
#include <vector>

namespace
{
// Controller indicators: 101 frames of 280 x 12, a bar in 0xff00ffbc on a transparent ground.
constexpr int stripWidth = 280;
constexpr int stripFrameHeight = 12;
constexpr int stripFrames = 101;
const juce::Colour indicatorColour (0xff00ffbc);

int barEnd (int frame)
{
    return juce::roundToInt (2.8 * frame);
}

juce::Image drawIndicatorStrip (bool bipolar)
{
    juce::Image image (juce::Image::ARGB, stripWidth, stripFrameHeight * stripFrames, true);
    juce::Graphics g (image);
    g.setColour (indicatorColour);
    for (int frame = 0; frame < stripFrames; ++frame)
    {
        const int top = frame * stripFrameHeight;
        if (! bipolar)
        {
            // From the left edge, about 2.8 f + 3 wide; the last frame fills the width.
            g.fillRect (0, top, juce::jmin (stripWidth, barEnd (frame) + 3), stripFrameHeight);
            continue;
        }
        // A 4-pixel centre mark, and a bar from it towards the edge the value leans to.
        g.fillRect (138, top, 4, stripFrameHeight);
        if (frame < 50)
            g.fillRect (barEnd (frame), top, 138 - barEnd (frame), stripFrameHeight);
        else if (frame > 50)
            g.fillRect (142, top, barEnd (frame) - 142, stripFrameHeight);
    }
    return image;
}

// The routing picture: three frames of 704 x 224 (serial, parallel 1, parallel 2), block
// diagrams in white at 80 % on a transparent ground, blocks that carry no signal at 20 %.
constexpr int routingWidth = 704;
constexpr int routingFrameHeight = 224;
const juce::Colour routingColour = juce::Colours::white.withAlpha ((juce::uint8) 204);
const juce::Colour dimmedColour = juce::Colours::white.withAlpha ((juce::uint8) 51);
constexpr int boxWidth = 88;
constexpr int boxHeight = 40;
constexpr int upperRow = 59;
constexpr int lowerRow = 164;
constexpr float lineWidth = 2.0f;

struct Box
{
    const char* name;
    int x, y;
    bool dimmed;
};

void drawBox (juce::Graphics& g, const juce::Font& font, const Box& box, int top)
{
    g.setColour (box.dimmed ? dimmedColour : routingColour);
    const juce::Rectangle<float> area ((float) box.x, (float) (top + box.y), (float) boxWidth, (float) boxHeight);
    g.drawRect (area, lineWidth);
    g.setFont (font);
    g.drawText (box.name, area, juce::Justification::centred, false);
}

// A horizontal or vertical line 2 pixels wide.
void drawLine (juce::Graphics& g, int x1, int y1, int x2, int y2)
{
    g.setColour (routingColour);
    g.fillRect (juce::Rectangle<int> (juce::Point<int> (x1, y1), juce::Point<int> (x2, y2)).expanded (x1 == x2 ? 1 : 0, y1 == y2 ? 1 : 0));
}

void connect (juce::Graphics& g, const Box& from, const Box& to, int top)
{
    drawLine (g, from.x + boxWidth, top + from.y + boxHeight / 2, to.x, top + to.y + boxHeight / 2);
}

juce::Image drawRoutingStrip (const juce::Typeface::Ptr& typeface)
{
    juce::Image image (juce::Image::ARGB, routingWidth, routingFrameHeight * 3, true);
    juce::Graphics g (image);
    const auto font = typeface != nullptr ? juce::Font (typeface).withHeight (32.0f) : juce::Font (32.0f);

    for (int frame = 0; frame < 3; ++frame)
    {
        const int top = frame * routingFrameHeight;
        g.setColour (routingColour);
        g.setFont (font);
        const std::pair<const char*, int> headings[] = { { "OSC", 91 }, { "FILTER", 365 }, { "AMP", 602 } };
        for (const auto& [text, centre] : headings)
            g.drawText (text, juce::Rectangle<int> (centre - 80, top + 16, 160, 20), juce::Justification::centred, false);

        const Box out1 { "OUT 1", 47, upperRow, false };
        const Box flt1 { "FLT 1", 202, upperRow, false };
        const Box flt3 { "FLT 3", 442, upperRow, false };
        const Box amp1 { "AMP 1", 562, upperRow, false };
        const Box out2 { "OUT 2", 47, lowerRow, frame == 0 };
        const Box amp2 { "AMP 2", 562, lowerRow, frame != 2 };
        for (const auto& box : { out1, flt1, flt3, amp1, out2, amp2 })
            drawBox (g, font, box, top);
        connect (g, out1, flt1, top);
        connect (g, flt3, amp1, top);

        if (frame == 0)
        {
            const Box flt2 { "FLT 2", 322, upperRow, false };
            drawBox (g, font, flt2, top);
            connect (g, flt1, flt2, top);
            connect (g, flt2, flt3, top);
            continue;
        }

        const Box flt2 { "FLT 2", 202, lowerRow, false };
        drawBox (g, font, flt2, top);
        connect (g, flt1, flt3, top);
        connect (g, out2, flt2, top);
        if (frame == 1)
        {
            // FLT 2's line rises to join the line between FLT 1 and FLT 3.
            const int joinX = (flt1.x + boxWidth + flt3.x) / 2;
            drawLine (g, flt2.x + boxWidth, top + lowerRow + boxHeight / 2, joinX, top + lowerRow + boxHeight / 2);
            drawLine (g, joinX, top + upperRow + boxHeight / 2, joinX, top + lowerRow + boxHeight / 2);
        }
        else
            connect (g, flt2, amp2, top);
    }
    return image;
}

// The header buttons' icons: 128 x 128, three states each (normal, mouse over, pressed).
// White line drawings at three-quarter opacity when normal, opaque white when the mouse is
// over them, grey when pressed; the pen hand and the gear have colours of their own.
constexpr int iconSize = 128;
constexpr float iconStroke = 8.0f;
const juce::Colour iconStateColours[] = { juce::Colours::white.withAlpha ((juce::uint8) 0xc0),
                                          juce::Colours::white, juce::Colour (0xff989898) };
const char* const iconStateNames[] = { "Normal", "Over", "Down" };

juce::PathStrokeType iconStrokeType (float width = iconStroke)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void strokeFrame (juce::Graphics& g)
{
    g.drawRoundedRectangle (juce::Rectangle<float> (12.0f, 12.0f, 104.0f, 104.0f), 18.0f, iconStroke);
}

void strokePolyline (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float width = iconStroke)
{
    juce::Path path;
    bool first = true;
    for (auto point : points)
    {
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        first = false;
    }
    g.strokePath (path, iconStrokeType (width));
}

void drawChevron (juce::Graphics& g, bool left)
{
    strokeFrame (g);
    const float tip = left ? 48.0f : 80.0f, back = left ? 76.0f : 52.0f;
    strokePolyline (g, { { back, 36.0f }, { tip, 64.0f }, { back, 92.0f } }, 10.0f);
}

void drawList (juce::Graphics& g)
{
    strokeFrame (g);
    for (float y : { 40.0f, 64.0f, 88.0f })
    {
        g.fillEllipse (32.0f, y - 6.0f, 12.0f, 12.0f);
        strokePolyline (g, { { 56.0f, y }, { 96.0f, y } });
    }
}

void drawInfo (juce::Graphics& g)
{
    strokeFrame (g);
    g.fillEllipse (57.0f, 30.0f, 14.0f, 14.0f);
    strokePolyline (g, { { 54.0f, 56.0f }, { 64.0f, 56.0f }, { 64.0f, 94.0f } }, 10.0f);
    strokePolyline (g, { { 52.0f, 94.0f }, { 76.0f, 94.0f } });
}

// An open tray with an arrow pointing into it (down) or out of it (up).
void drawTrayArrow (juce::Graphics& g, bool down)
{
    strokePolyline (g, { { 16.0f, 72.0f }, { 16.0f, 108.0f }, { 112.0f, 108.0f }, { 112.0f, 72.0f } });
    strokePolyline (g, { { 64.0f, 16.0f }, { 64.0f, 84.0f } });
    if (down)
        strokePolyline (g, { { 40.0f, 60.0f }, { 64.0f, 84.0f }, { 88.0f, 60.0f } });
    else
        strokePolyline (g, { { 40.0f, 40.0f }, { 64.0f, 16.0f }, { 88.0f, 40.0f } });
}

// A hand holding a pen: the hand in light grey with dark grey detail.
void drawPenHand (juce::Graphics& g, int state)
{
    const float alpha = state == 0 ? 0.75f : 1.0f;
    const auto light = (state == 2 ? juce::Colour (0xff989898) : juce::Colour (0xffd8d8d8)).withMultipliedAlpha (alpha);
    const auto dark = (state == 2 ? juce::Colour (0xff404040) : juce::Colour (0xff606060)).withMultipliedAlpha (alpha);

    // The pen, slanting from the upper right down to its tip at the lower left.
    juce::Path pen;
    pen.startNewSubPath (100.0f, 12.0f);
    pen.lineTo (116.0f, 28.0f);
    pen.lineTo (48.0f, 96.0f);
    pen.lineTo (26.0f, 104.0f);
    pen.lineTo (32.0f, 80.0f);
    pen.closeSubPath();
    g.setColour (light);
    g.fillPath (pen);
    g.setColour (dark);
    g.strokePath (pen, iconStrokeType (4.0f));
    g.fillEllipse (23.0f, 99.0f, 8.0f, 8.0f);

    // The hand: a rounded palm gripping the pen, fingers as dark lines.
    juce::Path hand;
    hand.addRoundedRectangle (48.0f, 56.0f, 52.0f, 44.0f, 18.0f);
    hand.applyTransform (juce::AffineTransform::rotation (-0.785f, 74.0f, 78.0f));
    g.setColour (light);
    g.fillPath (hand);
    g.setColour (dark);
    g.strokePath (hand, iconStrokeType (4.0f));
    for (int finger = 0; finger < 3; ++finger)
    {
        const float offset = 10.0f * (float) finger;
        strokePolyline (g, { { 60.0f + offset, 64.0f - offset * 0.2f }, { 76.0f + offset, 80.0f - offset * 0.2f } }, 4.0f);
    }
}

// Piano keys: four white keys in an outline, the black keys filled over three of their joins.
void drawPianoKeys (juce::Graphics& g)
{
    g.drawRoundedRectangle (juce::Rectangle<float> (12.0f, 28.0f, 104.0f, 72.0f), 6.0f, 6.0f);
    for (float x : { 38.0f, 64.0f, 90.0f })
    {
        strokePolyline (g, { { x, 60.0f }, { x, 100.0f } }, 5.0f);
        g.fillRoundedRectangle (x - 8.0f, 28.0f, 16.0f, 40.0f, 2.0f);
    }
}

// A globe (outline, equator, meridian) with an arrow pointing up from its top right.
void drawGlobeUpload (juce::Graphics& g)
{
    const juce::Rectangle<float> globe (12.0f, 36.0f, 80.0f, 80.0f);
    g.drawEllipse (globe, iconStroke * 0.75f);
    g.drawEllipse (globe.reduced (22.0f, 0.0f), iconStroke * 0.75f);
    strokePolyline (g, { { globe.getX(), globe.getCentreY() }, { globe.getRight(), globe.getCentreY() } }, 6.0f);
    strokePolyline (g, { { 20.0f, 56.0f }, { 84.0f, 56.0f } }, 6.0f);
    strokePolyline (g, { { 20.0f, 96.0f }, { 84.0f, 96.0f } }, 6.0f);
    strokePolyline (g, { { 104.0f, 70.0f }, { 104.0f, 12.0f } });
    strokePolyline (g, { { 88.0f, 28.0f }, { 104.0f, 12.0f }, { 120.0f, 28.0f } });
}

// A white gear on a filled disc; the disc's colour tells the state.
void drawGear (juce::Graphics& g, int state)
{
    const juce::Colour discs[] = { juce::Colour (0xff267cb5), juce::Colour (0xff5c9dc8), juce::Colour (0xff133e5a) };
    g.setColour (discs[state]);
    g.fillEllipse (4.0f, 4.0f, 120.0f, 120.0f);

    constexpr int teeth = 8;
    juce::Path gear;
    for (int i = 0; i < teeth * 4; ++i)
    {
        // Each tooth: two points on the outer radius, two on the inner one.
        const float angle = juce::MathConstants<float>::twoPi * ((float) i - 0.5f) / (float) (teeth * 4);
        const float radius = (i % 4 == 0 || i % 4 == 1) ? 40.0f : 30.0f;
        const juce::Point<float> point (64.0f + radius * std::sin (angle), 64.0f - radius * std::cos (angle));
        if (i == 0)
            gear.startNewSubPath (point);
        else
            gear.lineTo (point);
    }
    gear.closeSubPath();
    gear.addEllipse (50.0f, 50.0f, 28.0f, 28.0f);
    gear.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::white);
    g.fillPath (gear);
}

struct Icon
{
    const char* name;
    std::function<void (juce::Graphics&, int state)> draw;
};

std::vector<Icon> headerIcons()
{
    auto plain = [] (auto drawing) { return [drawing] (juce::Graphics& g, int) { drawing (g); }; };
    return {
        { "Prev", plain ([] (juce::Graphics& g) { drawChevron (g, true); }) },
        { "Next", plain ([] (juce::Graphics& g) { drawChevron (g, false); }) },
        { "List", plain (drawList) },
        { "Info", plain (drawInfo) },
        { "Load", plain ([] (juce::Graphics& g) { drawTrayArrow (g, true); }) },
        { "Save", plain ([] (juce::Graphics& g) { drawTrayArrow (g, false); }) },
        { "Write", drawPenHand },
        { "Upload", plain (drawGlobeUpload) },
        { "Settings", drawGear },
        { "Keyboard", plain (drawPianoKeys) },
    };
}

juce::Image drawIcon (const Icon& icon, int state)
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g (image);
    g.setColour (iconStateColours[state]);
    icon.draw (g, state);
    return image;
}

// The delete button's trash can, 128 x 128: a lid with a handle over a tapering bin with
// three slots, in the list's accent colour on a transparent ground.
juce::Image drawTrashCan()
{
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (image);
    g.setColour (indicatorColour);
    g.fillRoundedRectangle (52.0f, 12.0f, 24.0f, 12.0f, 4.0f);       // handle
    image.clear ({ 58, 18, 12, 6 });
    g.fillRoundedRectangle (20.0f, 24.0f, 88.0f, 12.0f, 4.0f);       // lid

    juce::Path bin;
    bin.startNewSubPath (26.0f, 42.0f);
    bin.lineTo (102.0f, 42.0f);
    bin.lineTo (94.0f, 116.0f);
    bin.lineTo (34.0f, 116.0f);
    bin.closeSubPath();
    g.fillPath (bin);

    for (const int x : { 45, 61, 77 })
        image.clear ({ x, 52, 6, 54 });
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const bool ok = stream.openedOk() && png.writeImageToStream (image, stream);
    std::cout << (ok ? "wrote " : "cannot write ") << file.getFullPathName() << "\n";
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zor_images <resources folder>\n";
        return 2;
    }
    const auto resources = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto folder = resources.getChildFile ("images");
    folder.createDirectory();

    juce::MemoryBlock fontData;
    juce::Typeface::Ptr typeface;
    if (resources.getChildFile ("fonts/Alata-Regular.ttf").loadFileAsData (fontData))
        typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    bool ok = writePng (drawIndicatorStrip (false), folder.getChildFile ("UnipolarIndicator.png"));
    ok = writePng (drawIndicatorStrip (true), folder.getChildFile ("BipolarIndicator.png")) && ok;
    ok = writePng (drawRoutingStrip (typeface), folder.getChildFile ("Routing.png")) && ok;
    for (const auto& icon : headerIcons())
        for (int state = 0; state < 3; ++state)
            ok = writePng (drawIcon (icon, state),
                           folder.getChildFile (juce::String (icon.name) + iconStateNames[state] + ".png")) && ok;
    ok = writePng (drawTrashCan(), folder.getChildFile ("TrashCan.png")) && ok;
    return ok ? 0 : 1;
}
