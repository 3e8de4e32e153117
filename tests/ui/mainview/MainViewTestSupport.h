#pragma once

// The test thread is the message thread; the processor gets a data home below the build
// folder (the processor tests' environment).
#include "processor/core/ProcessorTestSupport.h"
#include "support/HeadlessUi.h"
#include "support/MainViewBaseTestView.h"

#include "widgets/Q7AlertComponent.h"

#include <gtest/gtest.h>

namespace mainview_test
{
inline void pumpFor (int ms) { zor::test::runMessageLoop (ms); }

inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    return zor::test::runMessageLoopUntil (done, timeoutMs);
}

// The alert shown last over `view`, or null.
inline q7juce::Q7AlertComponent* topAlert (juce::Component& view)
{
    for (int i = view.getNumChildComponents(); --i >= 0;)
        if (auto* a = dynamic_cast<q7juce::Q7AlertComponent*> (view.getChildComponent (i)))
            return a;
    return nullptr;
}

// One processor per suite; a fresh test view per test.
class MainViewTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { processor = std::make_unique<ZorAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }
    static ZorAudioProcessor& proc() { return *processor; }

    void SetUp() override
    {
        select (0);
        view = std::make_unique<zor::test::MainViewBaseTestView> (processor.get());
    }
    void TearDown() override
    {
        view.reset();
        pumpFor (20);
    }

    static void select (int index)
    {
        proc().setCurrentProgram (index);
        proc().handleDeferredWork();
    }
    // Runs what the processor and the view post to the message thread.
    void settle()
    {
        proc().handleDeferredWork();
        view->handleUpdateNowIfNeeded();
    }

    std::unique_ptr<zor::test::MainViewBaseTestView> view;

private:
    static inline std::unique_ptr<ZorAudioProcessor> processor;
};
} // namespace mainview_test
