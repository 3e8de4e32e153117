// Draws the interface's pictures from their measurements and writes them as PNGs:
//   zor_images <resources folder>
// writes images/UnipolarIndicator.png, images/BipolarIndicator.png, images/Routing.png and images/TrashCan.png
// below it. The build embeds the committed files; run `ninja zor_update_images` after a change.

#include <juce_graphics/juce_graphics.h>

#include <iostream>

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
    ok = writePng (drawTrashCan(), folder.getChildFile ("TrashCan.png")) && ok;
    return ok ? 0 : 1;
}
