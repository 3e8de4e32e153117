#pragma once

// The test thread is the message thread; the processor gets a data home below the build
// folder (the processor tests' environment). No display is ever opened.
#include "processor/core/ProcessorTestSupport.h"
#include "support/HeadlessUi.h"

#include "engine/ZorCore.h"
#include "ui/ZorLookAndFeel.h"
#include "ui/views/IphoneMainComponent.h"

#include <gtest/gtest.h>

namespace mobile_test
{
// Before the framework's GUI side starts (the environment's initialiser).
inline const bool detached = (zor::test::detachFromAnyDisplay(), true);

using zor::test::runMessageLoop;

// Paints `c` with its children at scale 1, as on screen.
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// A left click at (x, y) of `c`, as the framework delivers it.
inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 1,
                             false);
}

// One processor per suite (building one takes a while); the instrument's look-and-feel is
// the default, as in the editor.
class MobileTest : public ::testing::Test
{
public:
    // The views are tested on ready wave tables (no loading overlay over their controls);
    // the overlay itself is shown on purpose where a test wants it.
    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZorAudioProcessor>();
        ASSERT_TRUE (processor_test::waitForWaveTables (*processor)) << "the wave tables took over a minute";
    }
    static void TearDownTestSuite() { processor.reset(); }
    static ZorAudioProcessor& proc() { return *processor; }

protected:
    MobileTest() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~MobileTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ZorLookAndFeel lookAndFeel;

private:
    static inline std::unique_ptr<ZorAudioProcessor> processor;
};

// A shown main view on the first program. Torn down with the engine reset, so that no note a
// test left sounding reaches the next test.
class MobileMainViewTest : public MobileTest
{
protected:
    void SetUp() override
    {
        proc().setCurrentProgram (0);
        view = std::make_unique<IphoneMainComponent> (&proc());
        view->setVisible (true);
    }
    void TearDown() override
    {
        view.reset();
        proc().engine->reset();
        runMessageLoop (10);
    }

    std::unique_ptr<IphoneMainComponent> view;
};
} // namespace mobile_test
