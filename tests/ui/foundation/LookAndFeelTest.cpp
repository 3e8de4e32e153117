/*
 * Checks ZorLookAndFeel mostly by calling its methods directly: typefaces, font heights, tab
 * widths, tab text and the value texts of its variants. The fixture also installs it as the
 * default look and feel, which is what lets a plain juce::Font find the embedded typeface. Painted
 * text is judged from the pixels of an image that starts out transparent. The last test needs no
 * look and feel and only compares two name tables.
 */
#include "support/HeadlessUi.h"

#include "engine/ZorCore.h"
#include "ui/FallbackTypeface.h"
#include "ui/ZorLookAndFeel.h"

#include <memory>

namespace
{
using LookAndFeelTest = zor::test::WithDefaultLookAndFeel<ZorLookAndFeel>;

TEST_F (LookAndFeelTest, TheEmbeddedFontIsTheDefaultTypeface)
{
    ASSERT_NE (lookAndFeel.getEmbeddedTypeface(), nullptr);
    EXPECT_EQ (lookAndFeel.getEmbeddedTypeface()->getName(), "Alata");
    EXPECT_EQ (lookAndFeel.getEmbeddedTypeface()->getStyle(), "Regular");

    // No typeface is named here, so the font gets whatever the default look and feel supplies.
    const juce::Font plain (15.0f);
    EXPECT_EQ (plain.getTypefacePtr()->getName(), "Alata");
    EXPECT_EQ (plain.getTypefacePtr()->getStyle(), "Regular");
}

TEST_F (LookAndFeelTest, JapaneseTextFallsBackToTheSystemsCjkFont)
{
    // The cast reaches primaryHas and getPrimary, which tell the embedded font's own glyphs from
    // those of the fallback.
    auto* typeface = dynamic_cast<FallbackTypeface*> (lookAndFeel.getEmbeddedTypeface().get());
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->primaryHas ('A'));
    EXPECT_FALSE (typeface->primaryHas (0x30d7)); // katakana PU

    // Latin text keeps the embedded font's own spacing and kerning.
    EXPECT_FLOAT_EQ (typeface->getStringWidth ("AVATAR Wave"), typeface->getPrimary()->getStringWidth ("AVATAR Wave"));

    // The remaining checks need a system font with Japanese glyphs. Those above depend on the
    // embedded font alone and run on every machine.
    if (! juce::File ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc").existsAsFile())
        GTEST_SKIP() << "fonts-noto-cjk is not installed";

    juce::Path box, katakana;
    typeface->getPrimary()->getOutlineForGlyph (0x30d7, box); // the embedded font's empty box
    ASSERT_TRUE (typeface->getOutlineForGlyph (0x30d7, katakana));
    EXPECT_FALSE (katakana.isEmpty());
    // Different bounds show that the outline came from another font and isn't the empty box again.
    EXPECT_NE (katakana.getBounds(), box.getBounds());

    // Mixed text is measured run by run: the Japanese part adds its own width.
    const auto latin = typeface->getStringWidth ("Save ");
    EXPECT_GT (typeface->getStringWidth (juce::String::fromUTF8 ("Save \xe4\xbf\x9d\xe5\xad\x98")), latin + 1.0f);
}

TEST_F (LookAndFeelTest, FontsAndSizes)
{
    juce::TextButton button ("b");
    EXPECT_EQ (lookAndFeel.getDefaultScrollbarWidth(), 24);
    // Buttons 40 and 80 high get the same 28, so the font doesn't keep growing with the button; at
    // 24 the size is that of the stock JUCE look and feel.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 40).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 80).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 24).getHeight(),
                     juce::LookAndFeel_V4().getTextButtonFont (button, 24).getHeight());
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 30.0f);

    juce::Component menuParent;
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withParentComponent (&menuParent)), &menuParent);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr);
}

TEST_F (LookAndFeelTest, TabsShareTheirBarEqually)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setSize (600, 30);
    for (auto* name : { "EXCITER", "PHASER", "CHORUS", "DELAY 1", "DELAY 2", "REVERB" })
        bar.addTab (name, juce::Colours::darkgrey, -1);
    for (int i = 0; i < bar.getNumTabs(); ++i)
        EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (i), 30), 100);
    // 605 / 6 is 100.83, cut to 100, so the tabs together are never wider than the bar.
    bar.setSize (605, 30);
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (0), 30), 100) << "integer division";

    // It is given the bar but not added to it, so there is no share to work out and a width of 120
    // is returned.
    juce::TabBarButton loose ("LOOSE", bar); // not a child of any bar
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (loose, 30), 120);
}

TEST_F (LookAndFeelTest, TabTextIsFittedInsideTheButton)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setSize (200, 30);
    bar.addTab ("WWWWWWWWWWWWWWWWWWWWWWWWWW", juce::Colours::black, -1);
    auto* tab = bar.getTabButton (0);
    tab->setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xff00ff00)); // looked up on the button
    const int w = tab->getWidth();
    // The width checks below only mean something if the single tab fills nearly the whole 200-wide
    // bar.
    ASSERT_GT (w, 190);
    ASSERT_EQ (tab->getHeight(), 30);

    juce::Image image (juce::Image::ARGB, w, 30, true);
    juce::Graphics g (image);
    lookAndFeel.drawTabButtonText (*tab, g, false, false);
    const auto text = zor::test::boundsWhere (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
    ASSERT_FALSE (text.isEmpty());
    // The text must keep 4 pixels clear on each side, which leaves 30 - 8 = 22 of the height.
    EXPECT_TRUE (juce::Rectangle<int> (4, 4, w - 8, 22).contains (text)) << text.toString();
    EXPECT_GT (text.getWidth(), 150) << "squeezed to the width rather than cut";
    EXPECT_GE (text.getHeight(), 12) << "font height 20 for a 30-high tab";
    // Leaves out the softened glyph edges, so the colour is judged on nearly opaque pixels only.
    const auto solid = [] (juce::Colour c) { return c.getAlpha() > 200; };
    EXPECT_GT (zor::test::countWhere (image, image.getBounds(), solid), 100);
    EXPECT_EQ (zor::test::countWhere (image, image.getBounds(), [&] (juce::Colour c) {
                   return solid (c) && ! zor::test::near (c, juce::Colour (0xff00ff00), 60);
               }), 0) << "drawn in the button's tab-text colour";
}

struct ValueTextCase
{
    const char* variant;
    double value;
    double interval; // the slider's own text has as many decimals as its interval
    const char* text;
};

// A name without a variant of its own, such as "Base", gives the plain look and feel. All are
// returned as the base type, so the test reaches each variant's text through the same getValueText
// call.
std::unique_ptr<ZorLookAndFeel> makeVariant (const juce::String& name)
{
    if (name == "Hz")
        return std::make_unique<ZorLookAndFeelHz>();
    if (name == "Sec")
        return std::make_unique<ZorLookAndFeelSec>();
    if (name == "Bpm")
        return std::make_unique<ZorLookAndFeelBpm>();
    return std::make_unique<ZorLookAndFeel>();
}

TEST_F (LookAndFeelTest, ValueTextsOfTheVariants)
{
    // The values sit around the format limits. The format is chosen before rounding: 9999 is below
    // 10000, keeps two decimals and reads "10.00k", while 10000 has one and reads "10.0k". Times
    // under a second are cut to whole milliseconds, not rounded, so 0.0255 gives "25ms" and 0.9999
    // stays "999ms". A beat value is cut to a whole index and held within the table: 8.9 reads
    // entry 8, -3 the first entry and 40 the last.
    const ValueTextCase cases[] = {
        { "Base", 12.345, 0.01, "12.35" },
        { "Hz", 999.9, 0.1, "999.9" },
        { "Hz", 1000.0, 0.1, "1.00k" },
        { "Hz", 1505.0, 1.0, "1.51k" }, // a half goes away from zero
        { "Hz", 9999.0, 1.0, "10.00k" },
        { "Hz", 10000.0, 1.0, "10.0k" },
        { "Hz", 12345.0, 1.0, "12.3k" },
        { "Hz", 20000.0, 1.0, "20.0k" },
        { "Sec", 0.0255, 0.0001, "25ms" },
        { "Sec", 0.0, 0.001, "0ms" },
        { "Sec", 0.9999, 0.0001, "999ms" },
        { "Sec", 1.0, 0.001, "1.00s" },
        { "Sec", 2.5, 0.001, "2.50s" },
        { "Sec", 9.999, 0.001, "10.00s" },
        { "Sec", 12.34, 0.01, "12.3s" },
        { "Sec", 99.96, 0.01, "100.0s" },
        { "Sec", 100.0, 0.1, "100.0s" },
        { "Sec", 250.0, 1.0, "250s" },
        { "Bpm", 0.0, 1.0, "4/1" },
        { "Bpm", 8.0, 0.1, "1/4" },
        { "Bpm", 8.9, 0.1, "1/4" },
        { "Bpm", 22.0, 1.0, "1/128" },
        { "Bpm", 40.0, 1.0, "1/128" }, // beyond the table: its last entry
        { "Bpm", -3.0, 1.0, "4/1" },
    };
    for (const auto& c : cases)
    {
        auto variant = makeVariant (c.variant);
        juce::Slider slider;
        // A slider clamps its value to its range, so the range has to hold every case, from -3 to
        // 20000. It is set before the value for the same reason.
        slider.setRange (-100.0, 30000.0, c.interval);
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (variant->getValueText (slider), c.text) << c.variant << " " << c.value;
    }
}

// The beat names exist in two tables, one for display and one in the engine; a change to an entry
// in just one of them fails here with its index.
TEST (BeatDivisionNames, MatchTheLfoBeatParameter)
{
    for (int i = 0; i < ZorLookAndFeelBpm::numBeatDivisions; ++i)
        EXPECT_STREQ (ZorLookAndFeelBpm::beatDivisionName[i], ZorCore::lfoBeatName[i]) << i;
}
} // namespace
