#pragma once

// The test thread is the message thread; the processor gets a data home below the build
// folder (the processor tests' environment).
#include "processor/core/ProcessorTestSupport.h"
#include "support/Alerts.h"
#include "support/HeadlessUi.h"
#include "support/MainViewBaseTestView.h"

#include "widgets/Q7AlertComponent.h"

#include <gtest/gtest.h>

namespace mainview_test
{
using zor::test::alertOver;
using zor::test::runMessageLoop;
using zor::test::runMessageLoopUntil;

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
        runMessageLoop (20);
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
