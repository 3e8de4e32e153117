/*
 * Checks where controls stand and what the pages actually paint. Tables list known places and
 * texts per page; a lookup finds each control by its text or its bound parameter, and its bounds
 * are compared exactly. The paint tests render a page into an image and count pixels by colour or
 * brightness inside chosen areas, with thresholds loose enough for smoothed edges. They depend on
 * the application's look and feel, which the fixture installs before any page is built.
 */
#include "PageTestSupport.h"

#include "ui/ZorLookAndFeel.h"
#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"

#include <functional>

using namespace page_test;

namespace
{
using Rect = juce::Rectangle<int>;

// Every page of the table: a few places and texts the layout tables give, in absolute
// pixels at the page width of 568.
struct Probe
{
    juce::String text; // a label's or toggle's text, or empty for a bound control
    // Rows that search by text carry -1 here, and the lookup ignores it.
    int parameter;      // the bound control's parameter when there is no text
    Rect bounds;
};

struct PageCase
{
    const char* name;
    std::function<std::unique_ptr<SectionPage>(ZorAudioProcessor*)> make;
    std::vector<Probe> probes;
};

// Returned by value and built anew on each call, so a caller that keeps references into the list
// must hold the list itself.
std::vector<PageCase> pageCases()
{
    return {
        { "osc 3", [](ZorAudioProcessor* p) { return std::make_unique<IphoneOscEditor>(p, nullptr, 2); },
          { { "OSC 3", -1, { 8, 8, 94, 24 } }, { "SYNC", -1, { 256, 8, 80, 24 } }, { "OUT 2", -1, { 448, 8, 80, 24 } },
            { "", 19, { 56, 80, 56, 56 } }, { "", 24, { 456, 80, 56, 56 } }, { "", 132, { 280, 48, 88, 24 } },
            { "PWM\n", -1, { 376, 48, 56, 24 } }, { "WIDTH", -1, { 456, 48, 56, 24 } } } },
        { "osc 4", [](ZorAudioProcessor* p) { return std::make_unique<IphoneOscEditor>(p, nullptr, 3); },
          { { "OSC 4", -1, { 8, 8, 94, 24 } }, { "NOISE", -1, { 376, 48, 56, 24 } }, { "LO-FI", -1, { 456, 48, 56, 24 } },
            { "", 32, { 376, 80, 56, 56 } }, { "", 33, { 456, 80, 56, 56 } } } },
        { "filter 3", [](ZorAudioProcessor* p) { return std::make_unique<IphoneFilter3Editor>(p, nullptr); },
          { { "FILTER 3", -1, { 8, 8, 120, 24 } }, { "ENABLED", -1, { 168, 8, 112, 24 } },
            { "", 48, { 56, 80, 56, 56 } }, { "", 51, { 456, 80, 56, 56 } }, { "FREQUENCY", -1, { 164, 48, 104, 24 } } } },
        { "pitch and glide", [](ZorAudioProcessor* p) { return std::make_unique<IphonePitchGlideEditor>(p, nullptr); },
          { { "PITCH", -1, { 8, 8, 94, 24 } }, { "GLIDE", -1, { 248, 8, 94, 24 } },
            { "MIDI CONTROL", -1, { 344, 8, 144, 24 } }, { "", 119, { 344, 88, 80, 24 } },
            { "", 117, { 136, 80, 56, 56 } }, { "MODE", -1, { 344, 48, 56, 24 } }, { "", 150, { 456, 80, 56, 56 } },
            { "MINIMUM", -1, { 448, 48, 72, 24 } } } },
        { "filter 2", [](ZorAudioProcessor* p) { return std::make_unique<IphoneFilterEditor>(p, nullptr, 1); },
          { { "FILTER 2", -1, { 8, 8, 120, 24 } }, { "", 42, { 156, 80, 56, 56 } }, { "", 45, { 356, 80, 56, 56 } },
            { "", 41, { 40, 96, 88, 24 } }, { "", 147, { 332, 48, 104, 24 } }, { "KEY TRK", -1, { 448, 48, 72, 24 } } } },
        { "amp", [](ZorAudioProcessor* p) { return std::make_unique<IphoneAmpEditor>(p, nullptr); },
          { { "AMP 1", -1, { 8, 8, 88, 24 } }, { "AMP 2", -1, { 292, 8, 88, 24 } }, { "", 53, { 188, 80, 56, 56 } },
            { "", 148, { 164, 48, 104, 24 } }, { "", 149, { 432, 48, 104, 24 } } } },
        { "eg 4", [](ZorAudioProcessor* p) { return std::make_unique<IphoneEgEditor>(p, nullptr, 3); },
          { { "EG 4", -1, { 8, 8, 88, 24 } }, { "RETRIGGER", -1, { 104, 8, 120, 24 } }, { "", 71, { 56, 80, 56, 56 } },
            { "", 74, { 456, 80, 56, 56 } }, { "SUSTAIN", -1, { 308, 48, 88, 24 } } } },
    };
}

juce::Component* findProbe(SectionPage& page, const Probe& probe)
{
    // An empty text switches the search to the bindings; the first binding of the parameter wins.
    if (probe.text.isEmpty())
    {
        for (auto& b : page.getBindings())
            if (b->parameterIndex == probe.parameter)
                return b->control;
        return nullptr;
    }
    for (auto* child : page.getChildren())
    {
        // The whole text must match, line breaks included, which is why the probe for the PWM
        // label ends in one. Labels and buttons are told apart by their type, since they hold
        // their text differently.
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getText() == probe.text)
            return child;
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == probe.text)
            return child;
    }
    return nullptr;
}

// Whether a painted pixel carries a knob colour: the colour's full channels bright, its
// empty channels dark.
bool carries(juce::Colour pixel, juce::uint32 colour)
{
    const juce::uint8 p[] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };
    // The narrowing casts keep the low eight bits, giving red, green and blue; alpha is dropped.
    const juce::uint8 c[] = { (juce::uint8) (colour >> 16), (juce::uint8) (colour >> 8), (juce::uint8) colour };
    int full = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Channels of 0xc0 and above must be fairly bright and zero channels dark, while values in
        // between are not tested. For 0xff005fff that means red at most 60, blue at least 90 and
        // any green. The page's ground never passes, as its brightest channel is only 68.
        if (c[i] >= 0xc0 && p[i] < 90)
            return false;
        if (c[i] == 0 && p[i] > 60)
            return false;
        full += c[i] >= 0xc0 ? 1 : 0;
    }
    // A colour with no full channel matches nothing; otherwise black would match every dark pixel.
    return full > 0;
}

int countCarrying(const juce::Image& image, Rect area, juce::uint32 colour)
{
    int n = 0;
    // getBottom and getRight lie one past the area, so the loops stop before them.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += carries(image.getPixelAt(x, y), colour) ? 1 : 0;
    return n;
}

int countBrighterThan(const juce::Image& image, Rect area, int level)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt(x, y).getRed() > level ? 1 : 0;
    return n;
}
} // namespace

class PagePaintTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Set before the test body builds its first page, so the controls take their drawing from
        // it from the start.
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }
    void TearDown() override
    {
        // JUCE keeps only a pointer to the default, so it is taken back here while the object
        // still exists; nullptr returns to JUCE's own.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        PageTest::TearDown();
    }
    ZorLookAndFeel lookAndFeel;
};

TEST_F(PagePaintTest, ControlsStandWhereTheLayoutTablesPutThem)
{
    for (auto& c : pageCases())
    {
        auto page = c.make(&proc());
        for (auto& probe : c.probes)
        {
            SCOPED_TRACE(juce::String(c.name) + ": " + probe.text + " " + juce::String(probe.parameter));
            auto* control = findProbe(*page, probe);
            // A control that is not found ends the test here, before the pointer is used.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->getBounds(), probe.bounds);
        }
    }
}

TEST_F(PagePaintTest, AWiderPageKeepsTheCentredControlsCentred)
{
    IphoneFilter3Editor page(&proc(), nullptr);
    // 200 pixels wider than the usual 568, so what is centred moves right by half of that: the
    // knob of parameter 48 goes from x 56 to 156. The title and the toggle are placed from the
    // left edge and stay.
    page.setSize(768, 143);
    const Probe fixed { "FILTER 3", -1, { 8, 8, 120, 24 } };
    const Probe toggle { "ENABLED", -1, { 168, 8, 112, 24 } };
    const Probe stages { "", 48, { 156, 80, 56, 56 } };
    const Probe mix { "MIX", -1, { 548, 48, 72, 24 } };
    for (auto& probe : { fixed, toggle, stages, mix })
        EXPECT_EQ(findProbe(page, probe)->getBounds(), probe.bounds) << probe.text;
}

TEST_F(PagePaintTest, PagesPaintTheirGroundTitlesAndKnobColours)
{
    struct KnobColour { int parameter; juce::uint32 colour; };
    const std::vector<std::pair<const char*, std::vector<KnobColour>>> colours {
        { "osc 3", { { 19, 0xff00ffff }, { 21, 0xffff0000 }, { 24, 0xffffff00 } } },
        { "filter 3", { { 48, 0xff005fff }, { 51, 0xffff0000 } } },
        { "pitch and glide", { { 116, 0xff00ffff }, { 150, 0xff00ffff } } },
        { "filter 2", { { 42, 0xff005fff }, { 45, 0xffffff00 }, { 44, 0xffffff00 } } },
        { "amp", { { 52, 0xffff0000 }, { 53, 0xffffff00 } } },
        { "eg 4", { { 71, 0xff00c000 }, { 74, 0xff00c000 } } },
    };
    // Held in a local because the loop below takes references into it.
    auto cases = pageCases();
    for (auto& [name, knobs] : colours)
    {
        SCOPED_TRACE(name);
        // The name must exist in the list, since the result is dereferenced without a check.
        auto& c = *std::find_if(cases.begin(), cases.end(), [&](auto& pc) { return juce::String(pc.name) == name; });
        for (auto& k : knobs) // a full arc on every knob probed
        {
            auto* p = proc().getHostParameter(k.parameter);
            // Set before the page is made, so settling it is enough to have every probed knob
            // drawn at its maximum.
            p->setValueNotifyingHost(1.0f);
        }
        auto page = c.make(&proc());
        settle(*page);
        const auto image = page->createComponentSnapshot(page->getLocalBounds());

        // Two spots near opposite edges where no control stands, so only the background can show
        // there.
        EXPECT_EQ(image.getPixelAt(2, 140).getARGB(), 0xff323e44u);
        EXPECT_EQ(image.getPixelAt(565, 40).getARGB(), 0xff323e44u);
        // The title's text, in white at three quarters, inside its box.
        EXPECT_GT(countBrighterThan(image, { 8, 8, 94, 24 }, 180), 40);

        for (auto& k : knobs)
        {
            // The empty bounds do not matter, as the lookup uses only the text and the parameter.
            auto* knob = findProbe(*page, { "", k.parameter, {} });
            ASSERT_NE(knob, nullptr);
            // More than 20 pixels is far less than a full arc but more than stray edge pixels
            // would give. The strip tested next starts 30 pixels above the knob and is 28 high:
            // for a knob at y 80, rows 50 to 77, where its caption stands.
            EXPECT_GT(countCarrying(image, knob->getBounds(), k.colour), 20) << k.parameter;
            // ... and no pixel of it outside the knob's own box, right next to it.
            EXPECT_EQ(countCarrying(image, knob->getBounds().withY(knob->getY() - 30).withHeight(28), k.colour), 0)
                << k.parameter;
        }
    }
}

TEST_F(PagePaintTest, TheOscillatorPageDrawsItsBarBetweenPulseAndWidth)
{
    IphoneOscEditor page(&proc(), nullptr, 0);
    const auto image = page.createComponentSnapshot(page.getLocalBounds());
    // Opposite corners of the bar, the first and last pixel that belong to it: x 430 to 453 and y
    // 59 to 60.
    for (auto [x, y] : { std::pair { 430, 59 }, std::pair { 453, 60 } })
    {
        const auto pixel = image.getPixelAt(x, y);
        // White at three quarters over the ground: 0.75 * 255 + 0.25 * 50 is about 204 for red,
        // and 62 and 68 give 207 and 208 for green and blue.
        EXPECT_NEAR(pixel.getRed(), 204, 2);
        EXPECT_NEAR(pixel.getGreen(), 207, 2);
        EXPECT_NEAR(pixel.getBlue(), 208, 2);
    }
    // One pixel beyond the left, right, top and bottom edges, which must still be plain ground, so
    // the bar is neither shifted nor blurred.
    for (auto [x, y] : { std::pair { 429, 60 }, std::pair { 454, 60 }, std::pair { 440, 58 }, std::pair { 440, 61 } })
        EXPECT_EQ(image.getPixelAt(x, y).getARGB(), 0xff323e44u) << x << "," << y;
}

TEST_F(PagePaintTest, TheRoutingPageShowsTheFrameOfItsConnection)
{
    // The AMP 2 box's top edge in the half-size picture: lit only in "Parallel 2".
    const Rect amp2TopEdge { 485, 97, 36, 3 };
    for (auto [connection, lit] : { std::pair { 0.0f, false }, std::pair { 1.0f, false }, std::pair { 2.0f, true } })
    {
        // The page is made anew for each connection, so this covers the picture as it first
        // appears and not its later updates.
        setParameter(IphoneRoutingEditor::connectionParameter, connection);
        IphoneRoutingEditor page(&proc(), nullptr);
        settle(page);
        const auto image = page.createComponentSnapshot(page.getLocalBounds());
        EXPECT_EQ(image.getPixelAt(2, 140).getARGB(), 0xff323e44u);
        // The strip has 36 * 3 = 108 pixels. More than 10 of them above 150 count as lit, and the
        // result must agree with the expected flag both ways.
        EXPECT_EQ(countBrighterThan(image, amp2TopEdge, 150) > 10, lit) << connection;
        // The ground's red is 50, so pixels above 70 must come from the picture. Without this, a
        // missing picture would pass as unlit.
        EXPECT_GT(countBrighterThan(image, amp2TopEdge, 70), 10) << connection; // drawn, at least dimmed
        EXPECT_GT(countBrighterThan(image, { 8, 8, 128, 24 }, 180), 40);      // "ROUTING"
    }
}
