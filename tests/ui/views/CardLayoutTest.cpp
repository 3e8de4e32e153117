// The board's layout: cards, tab groups, header and bottom strip where a player expects them,
// and its colours, probed in pixels.

#include "CardTestSupport.h"

#include "widgets/Q7Led.h"

namespace
{
using card_test::CardTest;
using Card = CardTest;
using zor::test::pixelIs;

TEST_F (Card, SectionCardsStandOnTheGridAndTabGroupsBelowThem)
{
    // The constructor sets the size itself; nothing here calls setBounds(). The width adds up as a
    // 16 margin, three cards of 568 with two gaps of 8, and another 16: 1752. Rows start 152
    // apart, which leaves 9 between cards 143 high.
    MacCardComponent card (&proc());
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 1752, 960));

    // Every card is a direct child page, 568 x 143, in three columns and four rows.
    std::vector<juce::Rectangle<int>> cards;
    // Pages inside the tab groups are not direct children of the board, so this picks out the
    // section cards alone, in the order in which the board holds them.
    for (auto* child : card.getChildren())
        if (dynamic_cast<IphoneEditorBase*> (child) != nullptr)
            cards.push_back (child->getBounds());
    ASSERT_EQ (cards.size(), 12u);
    const int xs[] = { 16, 592, 1168 };
    const int ys[] = { 104, 256, 408, 560 };
    // The board holds its cards column by column, so the index is column * 4 + row. Column 1, row
    // 2 is card 6, expected at (592, 408). Adding the cards in another order fails here even if
    // each stands in the right place.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ (cards[(size_t) (column * 4 + row)], juce::Rectangle<int> (xs[column], ys[row], 568, 143))
                << "column " << column << " row " << row;

    EXPECT_EQ (card.getPitchRoutingTabs().getBounds(), juce::Rectangle<int> (16, 712, 568, 173));
    EXPECT_EQ (card.getFxTabs().getBounds(), juce::Rectangle<int> (592, 712, 568, 173));
    EXPECT_EQ (card.getLfoModTabs().getBounds(), juce::Rectangle<int> (1168, 712, 568, 173));
}

TEST_F (Card, TabGroupsListTheirPagesInOrderAndOpenOnTheFirstChoice)
{
    MacCardComponent card (&proc());
    struct Expected
    {
        juce::TabbedComponent* group;
        juce::StringArray names;
        juce::String selected;
    };
    // The order of the names matters beyond looks, because lamps and bypass parameters are
    // addressed by tab position. The last group opens on its second page, not its first.
    const Expected groups[] = {
        { &card.getPitchRoutingTabs(), { "PITCH/GLIDE", "ROUTING" }, "PITCH/GLIDE" },
        { &card.getFxTabs(), { "EXCITER", "PHASER", "CHORUS", "DELAY 1", "DELAY 2", "REVERB" }, "EXCITER" },
        { &card.getLfoModTabs(), { "LFO", "MOD 1-2", "MOD 3-4", "MOD 5-6", "MOD 7-8" }, "MOD 1-2" },
    };
    for (auto& g : groups)
    {
        EXPECT_EQ (g.group->getTabNames(), g.names);
        EXPECT_EQ (g.group->getCurrentTabName(), g.selected);
        // The bar's 30 and the page's 143 make up the group's height of 173, so changing one of
        // them means changing another.
        EXPECT_EQ (g.group->getTabBarDepth(), 30);
        EXPECT_EQ (g.group->getTabbedButtonBar().getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
        // The shown page fills the upper 568 x 143 of the group.
        auto* page = g.group->getCurrentContentComponent();
        ASSERT_NE (page, nullptr);
        EXPECT_NE (dynamic_cast<IphoneEditorBase*> (page), nullptr);
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 568, 143)) << g.selected;
        for (int i = 0; i < g.names.size(); ++i)
            EXPECT_EQ (g.group->getTabBackgroundColour (i), juce::Colour (0xffd3d3d3));
    }
}

TEST_F (Card, HeaderButtonsAndKnobsArePlacedFromTheCentre)
{
    MacCardComponent card (&proc());
    // Buttons are 40 wide and start 56 apart, which leaves gaps of 16. The board's middle is at
    // 876, so the row runs from 276 left of it (600) to a last button starting 172 right of it
    // (1048).
    const std::pair<juce::Component*, int> buttons[] = {
        { &card.getPrevButton(), 600 },  { &card.getNextButton(), 656 }, { &card.getListButton(), 712 },
        { &card.getInfoButton(), 768 },  { &card.getLoadButton(), 824 }, { &card.getSaveButton(), 880 },
        { &card.getWriteButton(), 936 }, { &card.getUploadButton(), 992 }, { &card.getSettingsButton(), 1048 },
    };
    for (auto& [button, x] : buttons)
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (x, 24, 40, 40));

    // One row per knob, listed from left to right. The parameter number only labels a failure
    // message here; the bindings themselves are compared further down.
    struct KnobCase
    {
        MacCardComponent::Knob knob;
        int x, parameter;
        double minimum, maximum, interval;
        juce::uint32 colour;
    };
    const KnobCase knobs[] = {
        { MacCardComponent::breathResponse, 1216, 144, 0, 25, 0.1, 0xff00c000 },
        { MacCardComponent::analog, 1296, 151, 0, 10, 0.1, 0xff00ffff },
        { MacCardComponent::eqLow, 1376, 121, -18, 18, 0.1, 0xff005fff },
        { MacCardComponent::eqHigh, 1460, 122, -18, 18, 0.1, 0xff005fff },
        { MacCardComponent::tune, 1540, 128, -50, 50, 1, 0xff00ffff },
        { MacCardComponent::volume, 1624, 129, 0, 10, 0.1, 0xffff0000 },
    };
    for (auto& k : knobs)
    {
        auto& knob = card.getKnob (k.knob);
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (k.x, 40, 56, 56)) << k.parameter;
        EXPECT_EQ (knob.getMinimum(), k.minimum);
        EXPECT_EQ (knob.getMaximum(), k.maximum);
        EXPECT_EQ (knob.getInterval(), k.interval);
        EXPECT_EQ (knob.findColour (juce::Slider::thumbColourId), juce::Colour (k.colour)) << k.parameter;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    }

    // Bound in this order and to nothing else.
    std::vector<int> bound;
    // The bindings run in ascending parameter order, not in the knobs' order from left to right.
    // Comparing whole vectors catches an extra, a missing and a reordered binding alike.
    for (auto& b : card.getBindings())
        bound.push_back (b->parameterIndex);
    EXPECT_EQ (bound, (std::vector<int> { 121, 122, 128, 129, 144, 151 }));

    // The knob labels, centred above their knobs.
    const std::pair<juce::String, juce::Rectangle<int>> labels[] = {
        { "BREATH\nRESPONSE", { 1200, 0, 88, 40 } }, { "ANALOG", { 1288, 8, 72, 24 } },
        { "EQ LOW", { 1368, 8, 72, 24 } },          { "EQ HIGH", { 1448, 8, 80, 24 } },
        { "TUNE", { 1528, 8, 80, 24 } },            { "VOLUME", { 1616, 8, 72, 24 } },
    };
    // Labels are found by their text, line break included. Each one shares its knob's centre:
    // BREATH RESPONSE spans 1200 to 1288 with its middle at 1244, and its knob starts at 1216 and
    // is 56 wide, so 1216 + 28 is 1244 too. Moving a knob therefore means moving its label.
    for (auto& [text, bounds] : labels)
    {
        juce::Label* found = nullptr;
        for (auto* child : card.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText() == text)
                found = l;
        ASSERT_NE (found, nullptr) << text;
        EXPECT_EQ (found->getBounds(), bounds) << text;
        // White at an alpha of 0xc0, about three quarters opaque, so the label lets some of the
        // header show through.
        EXPECT_EQ (found->findColour (juce::Label::textColourId), juce::Colour (0xc0ffffff)) << text;
    }
}

TEST_F (Card, BottomStripHoldsKeyboardVisualiserAndIndicators)
{
    MacCardComponent card (&proc());
    // The keyboard and its two octave buttons touch: 16 + 32 is 48, and 48 + 744 is 792. The
    // visualiser follows after a gap of 8. The strip starts at 896 and is 64 high, which ends
    // exactly at the board's height of 960.
    EXPECT_EQ (card.getOctaveDownButton().getBounds(), juce::Rectangle<int> (16, 896, 32, 64));
    EXPECT_EQ (card.getKeyboard().getBounds(), juce::Rectangle<int> (48, 896, 744, 64));
    EXPECT_EQ (card.getOctaveUpButton().getBounds(), juce::Rectangle<int> (792, 896, 32, 64));
    EXPECT_EQ (card.getVisualiser().getBounds(), juce::Rectangle<int> (832, 896, 456, 64));
    EXPECT_EQ (card.getOctaveDownButton().getButtonText(), "<");
    EXPECT_EQ (card.getOctaveUpButton().getButtonText(), ">");

    const std::pair<MacCardComponent::Indicator, juce::Rectangle<int>> leds[] = {
        { MacCardComponent::breath, { 1352, 912, 152, 8 } },  { MacCardComponent::vibrato, { 1352, 928, 152, 8 } },
        { MacCardComponent::vibratoRaw, { 1352, 944, 152, 8 } }, { MacCardComponent::glide, { 1576, 912, 152, 8 } },
        { MacCardComponent::pitchBend, { 1576, 928, 152, 8 } },
    };
    for (auto& [which, bounds] : leds)
    {
        EXPECT_EQ (card.getIndicator (which).getBounds(), bounds);
        // The frame count and the strip's height belong together: 1212 divided by 101 gives frames
        // of exactly 12 rows. A strip of another height needs a matching count.
        EXPECT_EQ (card.getIndicator (which).numFrames, 101);
        EXPECT_EQ (card.getIndicator (which).filmStrip.getBounds(), juce::Rectangle<int> (0, 0, 280, 1212));
    }
}

TEST_F (Card, PaintsTheBoardItsBoxesAndIdleIndicators)
{
    MacCardComponent card (&proc());
    card.timerCallback(); // the indicators show the idle controllers
    const auto image = zor::test::paint (card);

    struct Probe
    {
        const char* what;
        int x, y;
        juce::uint32 colour;
    };
    // The points follow from the layout and must move with it. The column gap covers 584 to 592,
    // so x 588 is its middle; the row gap covers 247 to 256, which holds y 251; the tab groups end
    // at 885, just above y 886. The indicators are 152 wide, so an offset of 75 lands on the
    // centre mark and 120 well to its right.
    const Probe probes[] = {
        { "gap between columns", 588, 300, 0xff242424 },
        { "gap between rows", 300, 251, 0xff242424 },
        { "left margin", 8, 500, 0xff242424 },
        { "below the tab groups", 300, 886, 0xff242424 },
        { "card ground (oscillator 1, top left)", 17, 140, 0xff323e44 },
        { "card ground (envelope 4, right edge)", 1734, 690, 0xff323e44 },
        { "program box inside", 133, 60, 0xff000000 },
        { "program box outline, top edge", 300, 24, 0xffc0c0c0 },
        { "program box outline, left edge", 130, 44, 0xffc0c0c0 },
        { "breath indicator idle", 1480, 915, 0xff000000 },
        { "glide indicator idle", 1700, 915, 0xff000000 },
        { "vibrato centre mark", 1352 + 75, 931, 0xff00ffbc },
        // RESTORE: { "vibrato left of the mark", 1352 + 40, 931, 0xff000000 },
        { "pitch-bend centre mark", 1576 + 75, 931, 0xff00ffbc },
        { "pitch-bend right of the mark", 1576 + 120, 931, 0xff000000 },
    };
    for (auto& p : probes)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, juce::Colour (p.colour), 3)) << p.what;
}

TEST_F (Card, FrontTabsAndEffectLightsHaveTheirColours)
{
    MacCardComponent card (&proc());
    setParameter (card_test::CardTest::bypassIndex (1), 1.0f); // chorus off
    card.timerCallback();
    const auto image = zor::test::paint (card);

    // The front tab of each group is drawn in the tab colour.
    for (auto* group : { &card.getPitchRoutingTabs(), static_cast<juce::TabbedComponent*> (&card.getFxTabs()),
                         &card.getLfoModTabs() })
    {
        auto& bar = group->getTabbedButtonBar();
        auto* front = bar.getTabButton (bar.getCurrentTabIndex());
        // The image shows the whole board, so the tab's own bounds have to be converted to board
        // coordinates before its pixels are counted.
        const auto area = card.getLocalArea (front, front->getLocalBounds());
        const auto found = zor::test::countWhere (image, area, [] (juce::Colour c) {
            return zor::test::near (c, juce::Colour (0xffd3d3d3), 3);
        });
        // Counts pixels instead of probing one, because the caption covers part of the tab in
        // another colour. More than a third must match: for a tab of 90 x 30, more than 900 of
        // 2700 pixels.
        EXPECT_GT (found, area.getWidth() * area.getHeight() / 3) << group->getCurrentTabName();
    }

    // Lights: exciter and phaser lit, chorus dark.
    auto lampCentre = [&] (int tab) {
        // The position comes from the lamp itself, so this test checks the colour and keeps
        // working if the lamps are moved.
        auto* lamp = card.getFxTabs().getLamp (tab);
        return card.getLocalArea (lamp, lamp->getLocalBounds()).getCentre();
    };
    // A lit lamp is bright red and a dark one a deeper red, not black. Tab 2 is the chorus,
    // darkened by bypass 1 above.
    for (auto [tab, colour] : { std::pair<int, juce::uint32> { 0, 0xffff0000 }, { 1, 0xffff0000 }, { 2, 0xff8b0000 } })
    {
        const auto at = lampCentre (tab);
        EXPECT_TRUE (pixelIs (image, at.x, at.y, juce::Colour (colour))) << "tab " << tab;
    }
}

TEST_F (Card, SaveAndLoadShowOnlyInTheStandaloneApplication)
{
    const std::pair<juce::AudioProcessor::WrapperType, bool> cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true }, { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_AudioUnit, false }, { juce::AudioProcessor::wrapperType_AudioUnitv3, false },
        { juce::AudioProcessor::wrapperType_Undefined, false },
    };
    for (auto [type, shown] : cases)
    {
        // JUCE reads this setting in the AudioProcessor constructor, so it must be made before p
        // exists. It is put back straight afterwards, so that processors created later do not take
        // on this case's type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        // Each case needs a processor of its own, since the wrapper type is fixed at construction.
        // It is declared before the board so that it is destroyed after it.
        ZorAudioProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        MacCardComponent card (&p);
        EXPECT_EQ (card.getSaveButton().isVisible(), shown) << (int) type;
        EXPECT_EQ (card.getLoadButton().isVisible(), shown) << (int) type;
        // The control group: these seven buttons stay visible for all five wrapper types, so only
        // Save and Load depend on the type.
        for (auto* b : { &card.getPrevButton(), &card.getNextButton(), &card.getListButton(), &card.getInfoButton(),
                         &card.getWriteButton(), &card.getUploadButton(), &card.getSettingsButton() })
            EXPECT_TRUE (b->isVisible()) << (int) type;
    }
}
} // namespace
