#pragma once

// One processor per test suite (building one, and a board of twenty-five pages, takes a
// while); the instrument's look-and-feel is the default, as in the editor; no X server is
// ever contacted.
#include "support/HeadlessUi.h"
#include "ui/pages/PageTestSupport.h"

#include "ui/ZorLookAndFeel.h"
#include "ui/views/MacCardComponent.h"

namespace card_test
{
inline const bool detached = (zor::test::detachFromAnyDisplay(), true);

inline const char* const effectNames[] = { "ZOR Phaser", "ZOR Chorus", "ZOR Delay1", "ZOR Delay2", "ZOR Reverb" };

class CardTest : public page_test::PageTest
{
public:
    static void SetUpTestSuite()
    {
        PageTest::SetUpTestSuite();
        ASSERT_TRUE (processor_test::waitForWaveTables (proc()));
    }

    void SetUp() override
    {
        PageTest::SetUp();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        for (int i = 0; i < 5; ++i)
            setParameter (bypassIndex (i), 0.0f);
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        PageTest::TearDown();
    }

    static int bypassIndex (int effect) { return proc().getFxParameterBase (effectNames[effect]); }

    // The lights of the six effect tabs, "1" lit, "0" dark.
    static juce::String lights (MacCardComponent& card)
    {
        juce::String s;
        for (int i = 0; i < card.getFxTabs().getNumTabs(); ++i)
            s << (card.getFxTabs().getLamp (i) != nullptr && card.getFxTabs().getLamp (i)->lit ? "1" : "0");
        return s;
    }

    ZorLookAndFeel lookAndFeel;
};
} // namespace card_test
