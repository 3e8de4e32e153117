/*
 * Builds the selector widget against a scripted network tool and checks the command lines it runs,
 * the rows it keeps, its status texts and the pixels it paints. The constructor scans before it
 * returns, so a test loads the tool's reply with play first and can read the rows straight after
 * makeSelector. A later play takes effect at the next scanNetworks or timerCallback. Scans run
 * inside the call, while button clicks need the message loop pumped. Painting is checked by
 * sampling single pixels, or an area where text is involved.
 */
#include "widgets/wifi/WiFiFixture.h"

using namespace q7juce;

namespace
{
// Three lines that give four rows, because the selector adds its "Test SSID" placeholder. Home is
// the connected, secured one; Cafe and Guest are both open, one with an empty security field and
// one with "--".
const char* const listing = "Home:80:WPA2:yes\nCafe:45::no\nGuest:70:--:no\n";

// Paints one row straight into an image, without the list around it. The default width is what the
// list gets at the selector's initial size: 568 less a margin of 16 on each side is 536.
juce::Image paintRow(Q7WiFiSelector& selector, int row, bool selected, int width = 536)
{
    // The image starts out transparent, so a translucent row colour keeps its own alpha instead of
    // blending with a ground behind it.
    juce::Image image(juce::Image::ARGB, width, 24, true);
    juce::Graphics g(image);
    selector.paintListBoxItem(row, g, width, 24, selected);
    return image;
}

/** Text is anti-aliased: some pixel of the area comes close to the colour. */
bool regionHas(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (zor::test::near(image.getPixelAt(x, y), colour, 24))
                return true;
    return false;
}
} // namespace

TEST_F(WiFiFixture, ConstructionScansWithTheExactCommandLinesAndListsTheRows)
{
    tool.play("list", listing);
    auto selector = makeSelector();

    const auto calls = tool.calls("sudo");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].joinIntoString(" "), "sudo -n nmcli device wifi rescan");
    EXPECT_EQ(calls[1].joinIntoString(" "), "sudo -n nmcli -t -f SSID,SIGNAL,SECURITY,ACTIVE device wifi list");

    juce::StringArray names;
    for (const auto& row : selector->getNetworks())
        names.add(row.ssid);
    // The connected network leads, the others follow by name, and the placeholder comes last. It
    // is counted as well, so three listed networks read as "4 networks found".
    EXPECT_EQ(names.joinIntoString(","), "Home,Cafe,Guest,Test SSID");
    EXPECT_EQ(selector->getStatusText(), "4 networks found");
    EXPECT_EQ(selector->getSelectedRow(), -1);
    EXPECT_FALSE(selector->getConnectButton().isEnabled());
    EXPECT_EQ(selector->getWidth(), 568);
    EXPECT_EQ(selector->getHeight(), 320);
}

TEST_F(WiFiFixture, ScanOutcomesAndTheirStatusTexts)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    ASSERT_EQ(selector->getNetworks().size(), 4u);

    // Empty output keeps the rows.
    tool.play("list", "  \n");
    selector->scanNetworks();
    EXPECT_EQ(selector->getStatusText(), "No networks found");
    EXPECT_EQ(selector->getNetworks().size(), 4u);

    // Only an error text: the placeholder alone.
    tool.play("list", "Error: NetworkManager is not running.", 8);
    selector->scanNetworks();
    // The error line does not have the four fields of a network, so no row comes from it. Unlike
    // blank output it does replace the old rows, leaving a count of 1 for the placeholder.
    EXPECT_EQ(selector->getStatusText(), "1 networks found");
    ASSERT_EQ(selector->getNetworks().size(), 1u);

    // The list command cannot start: the rescan took the program away.
    tool.play("list", listing);
    // The hook deletes the fake sudo while the rescan is already running. The rescan therefore
    // still succeeds, and the list command is the first that cannot start.
    tool.hook("rescan", "rm -f \"$D/sudo\"");
    selector->scanNetworks();
    EXPECT_EQ(selector->getStatusText(), "Failed to list WiFi networks");
    EXPECT_EQ(selector->getNetworks().size(), 1u);

    // Nothing can start at all.
    selector->scanNetworks();
    // The fake sudo is still gone from the step before, so this scan stops at its first command
    // and reports the rescan instead of the list.
    EXPECT_EQ(selector->getStatusText(), "Failed to rescan WiFi");
}

TEST_F(WiFiFixture, AHangingListIsBoundedAndItsGroupStopped)
{
    tool.play("list", listing);
    // The process id is written before the sleep, so it can be read back even though the command
    // never ends by itself within the limit.
    tool.hook("list", FakeNetworkTool::notePid("list.pid") + "; sleep 300");
    auto timings = fastTimings();
    timings.listWaitMs = 5000;  // long enough for the fake to note its process on a loaded machine
    timings.outputReadMs = 200;
    const auto start = juce::Time::getMillisecondCounter();
    // The scan runs inside the constructor, so timing the construction times the wait for the
    // hanging list command.
    auto selector = makeSelector(timings);
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 60000u);  // not the five minutes the tool hangs
    // A list command that is cut off counts as one that printed nothing, not as one that failed to
    // start.
    EXPECT_EQ(selector->getStatusText(), "No networks found");
    const int pid = tool.notedPid("list.pid");
    // The id must be positive, because kill treats 0 as the caller's own process group. Signal 0
    // in the poll below delivers nothing and just asks whether the process exists. A dead child
    // that has not been reaped still exists, so the poll waits for the reaping too.
    ASSERT_GT(pid, 0);
    // Stopped and reaped (in the background when it outlived the grace after SIGKILL).
    EXPECT_TRUE(pumpUntil([&] { return ::kill(pid, 0) != 0; }));
}

TEST_F(WiFiFixture, TheChosenNetworkFollowsItsNameAcrossScans)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    juce::ListBox* list = nullptr;
    for (auto* child : selector->getChildren())
        if (auto* box = dynamic_cast<juce::ListBox*>(child))
            list = box;
    ASSERT_NE(list, nullptr);
    // Whether a row is drawn highlighted (light blue) rather than on the dark list ground.
    const auto drawnHighlighted = [&](int row) {
        const auto image = zor::test::paint(*selector);
        // The row position is relative to the list, while the picture is of the whole selector, so
        // the list's own offset is added.
        const auto at = list->getRowPosition(row, true).translated(list->getX(), list->getY());
        // Three pixels in lies left of the name, so the sample hits the background. The
        // highlight's blue part is 230 at 80 percent opacity, at least 0.72 in brightness, while
        // the row greys reach about 0.25; 0.6 separates them.
        return image.getPixelAt(at.getX() + 3, at.getCentreY()).getBrightness() > 0.6f;
    };

    const int clicked = rowOf(*selector, "Guest");
    // The click helper calls the selector's row handler directly and bypasses the list's mouse
    // handling, so the list's selection has to be made separately.
    list->selectRow(clicked);  // the list's own selection, as a click makes it
    click(*selector, clicked);
    EXPECT_TRUE(selector->getConnectButton().isEnabled());
    EXPECT_TRUE(drawnHighlighted(clicked));

    // A rescan that moves the network to another row: the highlight follows the network.
    tool.play("list", "Home:80:WPA2:yes\nGuest:70:--:no\n");
    selector->scanNetworks();
    const int moved = rowOf(*selector, "Guest");
    // Guest goes from row 2 to row 1 once Cafe is gone. If the row stayed the same, the highlight
    // checks below would prove nothing.
    ASSERT_NE(moved, clicked);
    EXPECT_EQ(selector->getSelectedRow(), moved);
    EXPECT_EQ(list->getSelectedRow(), moved);
    EXPECT_TRUE(drawnHighlighted(moved));
    EXPECT_FALSE(drawnHighlighted(clicked));

    tool.play("list", "Alpha:10:--:no\nGuest:70:--:no\nHome:80:WPA2:yes\n");
    selector->scanNetworks();
    EXPECT_EQ(selector->getSelectedRow(), rowOf(*selector, "Guest"));
    // Home is connected and sorts first, then Alpha, then Guest, although the tool printed Guest
    // before Home.
    EXPECT_EQ(selector->getSelectedRow(), 2);
    EXPECT_EQ(list->getSelectedRow(), 2);
    EXPECT_TRUE(selector->getConnectButton().isEnabled());

    tool.play("list", "Home:80:WPA2:yes\nguest:70:--:no\n");  // the name must match exactly
    selector->scanNetworks();
    EXPECT_EQ(selector->getSelectedRow(), -1);
    EXPECT_EQ(list->getNumSelectedRows(), 0);
    EXPECT_FALSE(selector->getConnectButton().isEnabled());

    // Nothing is clicked between the two scans. The selector still remembers the chosen name while
    // no row carries it, and selects the row again when the name returns.
    tool.play("list", "Guest:70:--:no\n");
    selector->scanNetworks();
    EXPECT_EQ(selector->getSelectedRow(), rowOf(*selector, "Guest"));
    EXPECT_TRUE(selector->getConnectButton().isEnabled());

    click(*selector, 99);  // no such row
    EXPECT_EQ(selector->getSelectedRow(), rowOf(*selector, "Guest"));
}

TEST_F(WiFiFixture, TheTimerScansOnlyWhileNoAttemptRuns)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    EXPECT_EQ(tool.count("list"), 1);
    selector->timerCallback();
    EXPECT_EQ(tool.count("list"), 2);
    EXPECT_TRUE(selector->isTimerRunning());
    EXPECT_EQ(selector->getTimerInterval(), fastTimings().scanPeriodMs);

    // The delayed join keeps the attempt running while the timer callback is called, which must
    // leave the list count at 2.
    tool.delay("join", 2);
    connect(*selector, "Cafe", {});
    selector->timerCallback();
    EXPECT_EQ(tool.count("list"), 2);
    // Cancelled before the selector is destroyed at the end of the test; TearDown then waits for
    // the attempt's worker.
    selector->cancelConnection();
}

TEST_F(WiFiFixture, RowsPaintTheirBackgroundNameLockAndSignalBars)
{
    // Signals 32 and 33 lie on either side of the first bar's threshold, so Cafe lights no bar and
    // Bar lights one. Dock at 66 lights two and Edge at 90 all three.
    tool.play("list", "Home:80:WPA2:yes\nCafe:32:--:no\nBar:33:WPA2:no\nDock:66::no\nEdge:90::no\n");
    auto selector = makeSelector();
    // Rows: Home (connected), Bar, Cafe, Dock, Edge, Test SSID.
    const int w = 536;
    // Offsets count from the right edge. The bars grow upwards from a common bottom: 13 + 4, 10 +
    // 7 and 7 + 10 all give 17.
    const juce::Rectangle<int> bars[] = { { w - 55, 13, 2, 4 }, { w - 50, 10, 2, 7 }, { w - 45, 7, 2, 10 } };
    struct Case { const char* ssid; int litBars; };
    for (const Case c : { Case { "Cafe", 0 }, Case { "Bar", 1 }, Case { "Dock", 2 }, Case { "Edge", 3 } })
    {
        SCOPED_TRACE(c.ssid);
        const auto image = paintRow(*selector, rowOf(*selector, c.ssid), false);
        for (int i = 0; i < 3; ++i)
        {
            // Unlit bars are painted black rather than left out, so every bar has an exact colour
            // to compare.
            const auto expected = i < c.litBars ? juce::Colours::white : juce::Colours::black;
            for (int y = bars[i].getY(); y < bars[i].getBottom(); ++y)
                for (int x = bars[i].getX(); x < bars[i].getRight(); ++x)
                    ASSERT_EQ(image.getPixelAt(x, y), expected) << "bar " << i << " at " << x << "," << y;
            // Nothing above the bar.
            EXPECT_NE(image.getPixelAt(bars[i].getX(), bars[i].getY() - 1), expected);
        }
    }

    const auto odd = paintRow(*selector, 1, false);
    EXPECT_EQ(odd.getPixelAt(2, 2), juce::Colour(0xff383838));
    const auto even = paintRow(*selector, 2, false);
    EXPECT_EQ(even.getPixelAt(2, 2), juce::Colour(0xff404040));
    const auto selected = paintRow(*selector, 2, true);
    EXPECT_TRUE(zor::test::near(selected.getPixelAt(2, 2), juce::Colour(0xccadd8e6), 2));  // premultiplied in the image
    const auto beyond = paintRow(*selector, 40, false);
    EXPECT_EQ(beyond.getPixelAt(w - 45, 20), juce::Colour(0xff404040));  // background only

    const auto connected = paintRow(*selector, 0, false);
    EXPECT_TRUE(regionHas(connected, { 8, 0, 200, 24 }, juce::Colour(0xff90ee90)));
    // The lock's strip is 15 pixels wide and ends at w - 55, where the first signal bar begins, so
    // the bars cannot affect the result.
    EXPECT_TRUE(regionHas(connected, { w - 70, 0, 15, 24 }, juce::Colour(0xffffa500)));
    const auto open = paintRow(*selector, rowOf(*selector, "Cafe"), false);
    EXPECT_TRUE(regionHas(open, { 8, 0, 200, 24 }, juce::Colours::white));
    EXPECT_FALSE(regionHas(open, { w - 70, 0, 15, 24 }, juce::Colour(0xffffa500)));
}

TEST_F(WiFiFixture, LayoutFollowsTheSize)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    selector->setSize(600, 400);
    juce::Component* networkList = nullptr;
    for (auto* child : selector->getChildren())
        if (child->getName() == "WiFiListBox")
            networkList = child;
    ASSERT_NE(networkList, nullptr);
    // Margins of 16 leave 600 - 32 = 568 for the width. The list ends at 40 + 280 = 320, and the
    // Connect button follows 16 below it, centred at (600 - 152) / 2 = 224.
    EXPECT_EQ(networkList->getBounds(), juce::Rectangle<int>(16, 40, 568, 280));
    EXPECT_EQ(selector->getConnectButton().getBounds(), juce::Rectangle<int>(224, 336, 152, 24));
    EXPECT_EQ(selector->getCloseButton().getBounds(), juce::Rectangle<int>(560, 8, 24, 24));

    const auto image = selector->createComponentSnapshot(selector->getLocalBounds());
    // x = 4 lies in the margin left of the list, so this is the selector's own background.
    EXPECT_EQ(image.getPixelAt(4, 200), juce::Colour(0xff323e44));
}

TEST_F(WiFiFixture, CloseButtonCallsTheCloseActionOrDestroysTheSelector)
{
    tool.play("list", listing);
    {
        auto selector = makeSelector();
        EXPECT_TRUE(selector->getCloseButton().isVisible());
        selector->getCloseButton().triggerClick();
        // triggerClick posts the click as a message, so the close action runs once the loop is
        // pumped.
        pumpUntil([this] { return closeCalls == 1; });
        EXPECT_EQ(closeCalls, 1);
    }

    juce::Component parent;
    // Without a close action the selector deletes itself when closed. It is therefore held by a
    // raw pointer, since a unique_ptr would delete it a second time.
    auto* selector = new Q7WiFiSelector(nullptr, fastTimings());
    EXPECT_FALSE(selector->getCloseButton().isVisible());
    parent.addAndMakeVisible(selector);
    juce::Component::SafePointer<Q7WiFiSelector> watch(selector);
    // Called directly, so the selector is gone when this returns. From here on the raw pointer
    // dangles, and just the safe pointer and the parent may be used.
    selector->buttonClicked(&selector->getCloseButton());
    EXPECT_EQ(watch.getComponent(), nullptr);
    EXPECT_EQ(parent.getNumChildComponents(), 0);
}
