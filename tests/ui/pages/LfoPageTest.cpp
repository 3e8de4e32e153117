/*
 * Checks the LFO page against a running processor: which of its overlapping knobs show, and what
 * its activity LEDs display. Parameters and the engine's activity accumulators are set directly,
 * and the page is then advanced by calling timerCallback by hand, so each tick happens at a known
 * point. The accumulators belong to the engine, which every page on the processor shares, so a
 * tick of one page changes what the next page finds.
 */
#include "PageTestSupport.h"

#include "engine/ZorCore.h"
#include "ui/pages/IphoneLfoEditor.h"

#include <thread>

using namespace page_test;

class LfoPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        for (int n = 0; n < 2; ++n)
        {
            // These totals live in the engine and not in the page, so each test starts from zero
            // and cannot inherit a level from samples counted earlier.
            engine().lfoActivitySum[n] = 0.0f;
            engine().lfoActivityCount[n] = 0;
            engine().lfoActivityAverage[n] = 0.0f;
        }
    }
    static ZorCore& engine() { return *proc().engine; }

    // Which knob each LFO shows: "s" speed, "b" beat, "?" both or neither.
    static juce::String shownKnobs(IphoneLfoEditor& page)
    {
        juce::String s;
        for (int n = 0; n < 2; ++n)
        {
            const bool speed = page.speedKnob(n).isVisible(), beat = page.beatKnob(n).isVisible();
            // Example: LFO 1 on beat and LFO 2 on speed gives "bs". A "?" makes a half-finished
            // swap fail the comparison.
            s << (speed && !beat ? "s" : beat && !speed ? "b" : "?");
        }
        return s;
    }
};

TEST_F(LfoPageTest, TempoSyncSwapsTheSpeedAndBeatKnobsAtTheNextTick)
{
    setParameter(IphoneLfoEditor::tempoSyncParameter(0), 1.0f);
    setParameter(IphoneLfoEditor::tempoSyncParameter(1), 0.0f);
    IphoneLfoEditor page(&proc(), nullptr);
    EXPECT_EQ(shownKnobs(page), "bs"); // as the switches stand at construction
    // Both knobs occupy the same place, so visibility alone decides which one the user sees and
    // reaches.
    EXPECT_EQ(page.speedKnob(0).getBounds(), page.beatKnob(0).getBounds());

    // From a host on another thread: nothing moves until the tick.
    std::thread hostThread([] {
        setParameter(IphoneLfoEditor::tempoSyncParameter(0), 0.0f);
        setParameter(IphoneLfoEditor::tempoSyncParameter(1), 1.0f);
    });
    hostThread.join();
    settle(page);
    EXPECT_EQ(shownKnobs(page), "bs");
    page.timerCallback();
    EXPECT_EQ(shownKnobs(page), "sb");

    // Another parameter re-applies the same visibility; the toggle itself swaps too.
    setParameter(IphoneLfoEditor::speedParameter(0), 4.0f);
    page.timerCallback();
    EXPECT_EQ(shownKnobs(page), "sb");
    // Binding 6 is the first LFO's sync toggle. The second LFO was left on sync above, so
    // switching this one on must give "bb".
    auto& bpm1 = dynamic_cast<juce::ToggleButton&>(*page.getBindings()[6]->control);
    ASSERT_EQ(page.getBindings()[6]->parameterIndex, 78);
    bpm1.setToggleState(true, juce::sendNotificationSync);
    page.timerCallback();
    EXPECT_EQ(shownKnobs(page), "bb");

    // A program change swaps them the same way.
    setParameter(IphoneLfoEditor::tempoSyncParameter(0), 0.0f);
    setParameter(IphoneLfoEditor::tempoSyncParameter(1), 0.0f);
    page.timerCallback();
    EXPECT_EQ(shownKnobs(page), "ss");
}

TEST_F(LfoPageTest, LedsShowTheMeanLevelSinceTheLastTickAndKeepItWithoutSamples)
{
    IphoneLfoEditor page(&proc(), nullptr);
    auto ledPixel = [&](int n) {
        const auto centre = page.activityLed(n).getBounds().getCentre();
        return page.createComponentSnapshot(page.getLocalBounds()).getPixelAt(centre.x, centre.y);
    };

    struct Feed { float sum1; int count1; float sum2; int count2; float level1; float level2; };
    const Feed feeds[] = {
        { 10.0f, 20, 256.0f, 256, 0.5f, 1.0f },    // means of the samples fed
        { 0.0f, 0, 0.0f, 0, 0.5f, 1.0f },          // nothing rendered: the last levels stay
        { 0.0f, 480, 120.0f, 480, 0.0f, 0.25f },
        { 0.0f, 0, 0.0f, 0, 0.0f, 0.25f },
    };
    for (auto& f : feeds)
    {
        // A feed is a sum and a sample count, and the tick divides them: 10 / 20 = 0.5, 120 / 480
        // = 0.25. A count of zero has no mean, so the stored average stands in.
        engine().lfoActivitySum[0] = f.sum1;
        engine().lfoActivityCount[0] = f.count1;
        engine().lfoActivitySum[1] = f.sum2;
        engine().lfoActivityCount[1] = f.count2;
        page.timerCallback();

        const float levels[] = { f.level1, f.level2 };
        for (int n = 0; n < 2; ++n)
        {
            SCOPED_TRACE(juce::String(n) + " at " + juce::String(levels[n]));
            EXPECT_FLOAT_EQ(page.activityLed(n).value, levels[n]);
            EXPECT_FLOAT_EQ(engine().lfoActivityAverage[n].load(), levels[n]);
            // The tick takes the samples it has shown, so the next mean covers new ones only.
            EXPECT_EQ(engine().lfoActivitySum[n].load(), 0.0f);
            EXPECT_EQ(engine().lfoActivityCount[n].load(), 0);
            // Red at the level's opacity over the LED's black disc.
            const auto pixel = ledPixel(n);
            // A level of 0.25 gives 63.75, rounded to 64; the tolerance of 2 absorbs rounding in
            // the blend.
            EXPECT_NEAR(pixel.getRed(), juce::roundToInt(255.0f * levels[n]), 2);
            EXPECT_LE(pixel.getGreen(), 2);
            EXPECT_LE(pixel.getBlue(), 2);
        }
    }
}

TEST_F(LfoPageTest, ASecondPageInTheSameTickShowsTheLevelTheFirstStored)
{
    IphoneLfoEditor first(&proc(), nullptr), second(&proc(), nullptr);
    engine().lfoActivitySum[0] = 3.0f;
    engine().lfoActivityCount[0] = 4;
    first.timerCallback();
    // The first tick emptied the accumulators after showing 3 / 4, so this page finds a count of
    // zero and must fall back on the average stored in the engine.
    second.timerCallback();
    EXPECT_FLOAT_EQ(first.activityLed(0).value, 0.75f);
    EXPECT_FLOAT_EQ(second.activityLed(0).value, 0.75f);
}
