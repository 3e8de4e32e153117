#pragma once

#include "support/HeadlessUi.h"
#include "widgets/wifi/FakeNetworkTool.h"

#include "widgets/Q7WiFiOverlays.h"
#include "widgets/Q7WiFiSelector.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Runs the message loop until the condition holds, with a bound generous enough for a loaded machine. */
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return zor::test::runMessageLoopUntil(condition, timeoutMs);
}

// A selector against the fake tool, with short waits and no settling pauses.
class WiFiFixture : public zor::test::HeadlessUiTest
{
protected:
    static q7juce::Q7WiFiTimings fastTimings()
    {
        q7juce::Q7WiFiTimings t;
        t.scanPeriodMs = 600000;  // tests call the timer themselves
        t.rescanWaitMs = 15000;
        t.listWaitMs = 15000;
        // Commands the tests expect to end get limits no busy machine reaches; the tests of
        // the limits themselves set their own.
        t.outputReadMs = 2000;
        t.releaseWaitMs = 15000;
        t.settleMs = 0;
        t.joinWaitMs = 15000;
        t.statusWaitMs = 15000;
        return t;
    }

    std::unique_ptr<q7juce::Q7WiFiSelector> makeSelector(q7juce::Q7WiFiTimings timings = fastTimings())
    {
        auto s = std::make_unique<q7juce::Q7WiFiSelector>([this] { ++closeCalls; }, timings);
        return s;
    }

    void TearDown() override
    {
        for (auto& attempt : attempts)
            EXPECT_TRUE(attempt->waitUntilFinished(20000));
    }

    /** Starts an attempt and keeps it so the test waits for its worker. */
    void connect(q7juce::Q7WiFiSelector& selector, const juce::String& ssid, const juce::String& password)
    {
        selector.connectToNetwork(ssid, password);
        attempts.push_back(selector.getLatestConnection());
    }

    /** Waits for the latest attempt's worker, then delivers what it posted. */
    void finishAttempt()
    {
        ASSERT_FALSE(attempts.empty());
        ASSERT_TRUE(attempts.back()->waitUntilFinished(20000));
        ASSERT_TRUE(zor::test::deliverPostedMessages());
    }

    static void click(q7juce::Q7WiFiSelector& selector, int row)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                     0.0f, 0.0f, 0.0f, 0.0f, &selector, &selector, now, {}, now, 1, false);
        selector.listBoxItemClicked(row, event);
    }

    /** Chooses the row and presses Connect, as the user does. */
    static void pressConnect(q7juce::Q7WiFiSelector& selector, const juce::String& ssid)
    {
        click(selector, rowOf(selector, ssid));
        selector.getConnectButton().triggerClick();
        pumpUntil([&] { return selector.getPasswordOverlay() != nullptr || selector.isConnectionUnderWay(); });
    }

    static int rowOf(const q7juce::Q7WiFiSelector& selector, const juce::String& ssid)
    {
        const auto& rows = selector.getNetworks();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].ssid == ssid)
                return (int) i;
        return -1;
    }

    FakeNetworkTool tool;
    int closeCalls = 0;
    std::vector<std::shared_ptr<q7juce::Q7WiFiConnection>> attempts;
};
