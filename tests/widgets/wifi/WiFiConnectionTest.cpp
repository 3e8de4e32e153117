/*
 * Runs the whole path of joining a wireless network, from the selector's Connect button through
 * the overlays and the background worker to the commands, against fake sudo and nmcli scripts. The
 * scripts log their arguments and input, and per-step hooks and outputs decide how each command
 * behaves. An attempt releases the current connection, pauses, joins and then asks for the status;
 * its result comes back through the message loop. The tests therefore have to pump messages before
 * they look at the selector. Much of the code deals with attempts that are cancelled, overtaken or
 * left without a selector.
 */
#include "widgets/wifi/WiFiFixture.h"

#include <csignal>
#include <sys/wait.h>

using namespace q7juce;

namespace
{
// Home has an entry in the third field and so asks for a password; Cafe has none there and counts
// as open. The last field tells whether the network is the connected one.
const char* const listing = "Home:80:WPA2:no\nCafe:45::no\n";

bool anyArgumentContains(const juce::Array<juce::StringArray>& calls, const juce::String& text)
{
    for (const auto& call : calls)
        for (const auto& arg : call)
            if (arg.contains(text))
                return true;
    return false;
}
} // namespace

TEST_F(WiFiFixture, AnOpenNetworkJoinsAtOnceWithoutPassword)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    pressConnect(*selector, "Cafe");

    ASSERT_NE(selector->getConnectingOverlay(), nullptr);
    EXPECT_EQ(selector->getPasswordOverlay(), nullptr);
    EXPECT_EQ(selector->getConnectingOverlay()->getMessageText(), "Connecting to: Cafe");
    EXPECT_EQ(selector->getConnectingOverlay()->getActionButton().getButtonText(), "Cancel");
    EXPECT_FALSE(selector->getConnectButton().isEnabled());
    // Noted by hand, since this attempt was started through pressConnect; after the fixture's
    // connect the tests find it in attempts already.
    attempts.push_back(selector->getLatestConnection());
    finishAttempt();

    juce::StringArray lines;
    for (const auto& call : tool.calls("sudo"))
        lines.add(call.joinIntoString(" "));
    // Creating the selector has already run a rescan and a list through sudo. What is left starts
    // with the three commands of the attempt, and the listing after a successful join may follow
    // them, so the size is checked as a minimum.
    lines.removeRange(0, 2);  // the first scan
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "sudo -n nmcli connection down preconfigured");
    EXPECT_EQ(lines[1], "sudo -n nmcli device wifi connect Cafe");
    EXPECT_EQ(lines[2], "sudo -n nmcli connection show --active");
    EXPECT_EQ(tool.stdinOf("join"), "");
}

TEST_F(WiFiFixture, ASecuredNetworkAsksForThePasswordAndCancelRunsNothing)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    pressConnect(*selector, "Home");

    auto* overlay = selector->getPasswordOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getSsidText(), "SSID: Home");
    EXPECT_EQ(overlay->getBounds(), selector->getLocalBounds());
    EXPECT_EQ(overlay->getPasswordEditor().getName(), "passwordInput");
    EXPECT_NE(overlay->getPasswordEditor().getPasswordCharacter(), 0);
    EXPECT_FALSE(selector->isConnectionUnderWay());

    // Counted after the first scan, so the comparison shows just what Cancel adds.
    const int callsBefore = tool.calls().size();
    // triggerClick posts the click instead of running it, so the overlay goes away while messages
    // are pumped. The overlay pointer must not be used after that.
    overlay->getCancelButton().triggerClick();
    pumpUntil([&] { return selector->getPasswordOverlay() == nullptr; });
    EXPECT_EQ(selector->getPasswordOverlay(), nullptr);
    EXPECT_EQ(tool.calls().size(), callsBefore);
    EXPECT_EQ(selector->getLatestConnection(), nullptr);
}

TEST_F(WiFiFixture, ThePasswordGoesOnStandardInputAndNeverIntoAnArgumentList)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    pressConnect(*selector, "Home");
    auto* overlay = selector->getPasswordOverlay();
    ASSERT_NE(overlay, nullptr);

    // Starts with a dash and holds spaces and both kinds of quotes, so it would be read as an
    // option or split up if it passed through an argument list or a shell line. The part "s3cr" is
    // what the checks below search for.
    const juce::String password = "-p \"s3cr et\" 'x'";
    overlay->getPasswordEditor().setText(password);
    overlay->getConnectButton().triggerClick();
    pumpUntil([&] { return selector->getPasswordOverlay() == nullptr; });
    ASSERT_TRUE(selector->isConnectionUnderWay());
    attempts.push_back(selector->getLatestConnection());
    finishAttempt();

    const auto joins = tool.calls("sudo");
    // --ask makes nmcli read the password from its input; the open network above is joined without
    // it.
    EXPECT_TRUE(joins.contains(juce::StringArray { "sudo", "-n", "nmcli", "--ask", "device", "wifi", "connect", "Home" }));
    // The newline ends the line that nmcli reads and is not part of the password.
    EXPECT_EQ(tool.stdinOf("join"), password + "\n");
    EXPECT_FALSE(anyArgumentContains(tool.calls("sudo"), "s3cr"));
    // Both logs are searched, because the arguments of sudo and of the nmcli it starts are visible
    // separately in the process list.
    EXPECT_FALSE(anyArgumentContains(tool.calls("nmcli"), "s3cr"));
    EXPECT_FALSE(selector->getStatusText().contains("s3cr"));
}

TEST_F(WiFiFixture, ReturnInThePasswordFieldOnlyGivesTheFocusAway)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    pressConnect(*selector, "Home");
    auto& field = selector->getPasswordOverlay()->getPasswordEditor();
    field.setText("pw");

    EXPECT_TRUE(field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // Gives a connect that was posted by mistake the time to show up before the checks below.
    zor::test::runMessageLoop(50);
    ASSERT_NE(selector->getPasswordOverlay(), nullptr);
    EXPECT_FALSE(selector->isConnectionUnderWay());
    EXPECT_EQ(tool.count("join"), 0);
}

TEST_F(WiFiFixture, NamesWithSpacesQuotesAndDashesReachTheToolUnchanged)
{
    tool.play("list", listing);
    auto selector = makeSelector();
    // A leading dash could pass for an option, and a shell would split the last name at the
    // semicolon and run the part in brackets. The fake logs arguments with a separator of their
    // own, so spaces inside a name stay distinguishable from the border between two arguments.
    for (const juce::String ssid : { "My Home Net", "-rf \"quoted\" 'x'", "semi;colon $(echo no)" })
    {
        connect(*selector, ssid, "pw");
        finishAttempt();
        EXPECT_TRUE(tool.calls("nmcli").contains(juce::StringArray { "nmcli", "--ask", "device", "wifi", "connect", ssid }))
            << ssid;
    }
}

TEST_F(WiFiFixture, EveryOutcomeOfTheJoin)
{
    struct Case { const char* output; int status; bool success; const char* text; };
    // Exit status 4 appears with two different messages, so the text of the output decides and not
    // the status alone. An unknown error is quoted up to 50 characters, which cuts the last case
    // in the middle of "this", after "at th".
    const Case cases[] = {
        { "Device 'wlan0' successfully activated.", 0, true, "Successfully connected to: Home" },
        { "Error: 802.1X supplicant failed.", 4, false, "Authentication failed - incorrect password" },
        { "Error: supplicant failed to authenticate", 4, false, "Authentication failed - incorrect password" },
        { "Error: No network with SSID 'Home' found.", 10, false, "Network not found: Home" },
        { "Error: Connection activation failed: (0) unknown.", 4, false, "Connection activation failed" },
        { "Error: something else happened on the device at this moment", 1, false,
          "Connection failed: Error: something else happened on the device at th" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.output);
        tool.play("list", listing);
        tool.play("join", c.output, c.status);
        // Changes the listing during the join itself. Had it been set before, the first scan would
        // already show Home as connected, and the check after the join would prove nothing.
        if (c.success)
            tool.hook("join", "printf 'Home:80:WPA2:yes\\nCafe:45::no\\n' > \"$D/list.out\"");
        auto selector = makeSelector();
        // Taken after the first scan, so that a successful join must account for exactly one
        // further listing.
        const int listsBefore = tool.count("list");
        connect(*selector, "Home", "pw");
        finishAttempt();

        EXPECT_FALSE(selector->isConnectionUnderWay());
        if (c.success)
        {
            EXPECT_EQ(selector->getConnectingOverlay(), nullptr);
            EXPECT_EQ(selector->getStatusText(), c.text);
            EXPECT_EQ(tool.count("list"), listsBefore + 1);
            ASSERT_FALSE(selector->getNetworks().empty());
            EXPECT_EQ(selector->getNetworks()[0].ssid, "Home");
            EXPECT_TRUE(selector->getNetworks()[0].isConnected);
            EXPECT_EQ(tool.count("status"), 1);
        }
        else
        {
            // A failure keeps the overlay open with its button turned from Cancel to OK and its
            // timer stopped. The reason is read from the status text once the overlay has been
            // dismissed.
            auto* overlay = selector->getConnectingOverlay();
            ASSERT_NE(overlay, nullptr);
            EXPECT_TRUE(overlay->isFinished());
            EXPECT_EQ(overlay->getMessageText(), "Connection Failed");
            EXPECT_EQ(overlay->getActionButton().getButtonText(), "OK");
            EXPECT_FALSE(overlay->isTimerRunning());
            overlay->getActionButton().triggerClick();
            pumpUntil([&] { return selector->getConnectingOverlay() == nullptr; });
            EXPECT_EQ(selector->getConnectingOverlay(), nullptr);
            EXPECT_EQ(selector->getStatusText(), c.text);
        }
        // Each round starts afresh. A hook left behind would mark Home as connected in the failing
        // rounds, and an old log would add to the counts of the next one.
        selector.reset();
        tool.file("join.hook").deleteFile();
        tool.file("calls.log").deleteFile();
    }
}

TEST_F(WiFiFixture, AJoinThatOutlivesItsTimeIsStoppedWithItsWholeGroup)
{
    tool.play("list", listing);
    // The background sleep is a child of the script, not of the worker, so ending the script alone
    // would leave it running. Its number is noted before the script itself goes to sleep.
    tool.hook("join", "sleep 300 & " + FakeNetworkTool::notePid("grandchild.pid", "$!") + "; sleep 300");
    auto timings = fastTimings();
    timings.joinWaitMs = 10000;  // long enough for the fake to start its grandchild on a loaded machine
    auto selector = makeSelector(timings);
    connect(*selector, "Home", "pw");
    // Must come before the timeout, or there would be no grandchild whose end could be checked.
    ASSERT_TRUE(pumpUntil([&] { return tool.notedPid("grandchild.pid") > 0; }));
    finishAttempt();

    ASSERT_NE(selector->getConnectingOverlay(), nullptr);
    EXPECT_EQ(selector->getConnectingOverlay()->getMessageText(), "Connection Failed");
    selector->closeConnectingOverlay();
    EXPECT_EQ(selector->getStatusText(), "Connection timeout");

    const int grandchild = tool.notedPid("grandchild.pid");
    ASSERT_GT(grandchild, 0);
    // kill with signal 0 still succeeds for a zombie. An orphan stays one until its new parent
    // collects it, so state Z in the stat file counts as ended too.
    EXPECT_TRUE(pumpUntil([&] { return ::kill(grandchild, 0) != 0
                                       || juce::File("/proc/" + juce::String(grandchild) + "/stat")
                                              .loadFileAsString().contains(") Z"); }));
    // Every child this process started was reaped (a leader slow to end after SIGKILL is
    // reaped in the background, so it may take a moment on a loaded machine).
    for (const auto& pid : juce::StringArray::fromLines(tool.sudoPids().trim()))
    {
        EXPECT_TRUE(pumpUntil([&] { return !juce::File("/proc/" + pid).exists(); })) << pid;
        // waitpid gives -1 when the process is no child of this one any more; it would give 0 for
        // one still running and the number itself for one not yet collected.
        EXPECT_EQ(::waitpid(pid.getIntValue(), nullptr, WNOHANG), -1) << pid;
    }
}

TEST_F(WiFiFixture, CancelStopsTheJoinAndNoResultArrivesAfterwards)
{
    tool.play("list", listing);
    tool.play("join", "Device 'wlan0' successfully activated.");
    // The fake sudo replaces itself with nmcli and keeps its process number, so the number noted
    // here is that of the process the worker started.
    tool.hook("join", FakeNetworkTool::notePid("join.pid") + "; sleep 300");
    auto selector = makeSelector();
    connect(*selector, "Home", "pw");
    ASSERT_TRUE(pumpUntil([&] { return tool.notedPid("join.pid") > 0; }));

    selector->getConnectingOverlay()->getActionButton().triggerClick();
    pumpUntil([&] { return selector->getConnectingOverlay() == nullptr; });
    EXPECT_EQ(selector->getConnectingOverlay(), nullptr);
    EXPECT_FALSE(selector->isConnectionUnderWay());
    EXPECT_EQ(selector->getStatusText(), "Connection cancelled");

    finishAttempt();  // its bound (20 s) lies far below the five minutes the join would take
    // The join was set up to report success, so a result that slipped through would overwrite the
    // cancelled text in this time.
    zor::test::runMessageLoop(100);
    EXPECT_EQ(selector->getStatusText(), "Connection cancelled");
    // The worker must not go on to the status query after its join was stopped.
    EXPECT_EQ(tool.count("status"), 0);
    const int pid = tool.notedPid("join.pid");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(pumpUntil([&] { return ::kill(pid, 0) != 0; }));  // stopped and reaped
}

TEST_F(WiFiFixture, ACancelBeforeTheJoinStopsTheWorkerBeforeItsNextCommand)
{
    tool.play("list", listing);
    auto timings = fastTimings();
    timings.settleMs = 60000;  // the cancel ends the pause: the join never comes
    auto selector = makeSelector(timings);
    connect(*selector, "Home", "pw");
    // Once the release is logged, the long pause is what stands between the worker and the join.
    ASSERT_TRUE(pumpUntil([&] { return tool.count("release") == 1; }, 20000));
    selector->cancelConnection();
    // The pause lasts 60 s and this waits at most 20 s, so an attempt that ends in time shows that
    // the cancel cut the pause short.
    finishAttempt();
    EXPECT_EQ(tool.count("join"), 0);
    EXPECT_EQ(selector->getStatusText(), "Connection cancelled");
}

TEST_F(WiFiFixture, AStaleResultIsIgnored)
{
    tool.play("list", listing);
    tool.play("join", "Error: No network with SSID 'Home' found.", 10);
    auto selector = makeSelector();

    // The first attempt ends and posts its result; before it is delivered the user
    // cancels and starts a second attempt, which is still running.
    connect(*selector, "Home", "pw");
    // Waits for the worker without running the message loop, so the posted failure stays in the
    // queue until the second attempt is under way.
    ASSERT_TRUE(attempts.back()->waitUntilFinished(20000));
    selector->cancelConnection();
    tool.hook("join", "sleep 30");
    connect(*selector, "Cafe", {});
    // Delivers the old failure now. If it were taken for the second attempt, the overlay would
    // turn to finished and show "Connection Failed".
    zor::test::runMessageLoop(200);

    ASSERT_NE(selector->getConnectingOverlay(), nullptr);
    EXPECT_FALSE(selector->getConnectingOverlay()->isFinished());
    EXPECT_EQ(selector->getConnectingOverlay()->getMessageText(), "Connecting to: Cafe");
    EXPECT_TRUE(selector->isConnectionUnderWay());
    // Ends the join that would otherwise sleep on for the rest of its 30 s.
    selector->cancelConnection();
}

TEST_F(WiFiFixture, AResultForADestroyedSelectorIsDropped)
{
    tool.play("list", listing);
    tool.hook("join", "sleep 0.3");
    auto selector = makeSelector();
    connect(*selector, "Home", "pw");
    // Destroying the selector is not a cancel: the join and the status query below still run once
    // each, unlike after cancelConnection.
    selector.reset();
    finishAttempt(); // its result, posted to a selector that is gone, is delivered and dropped
    // The attempt ran to its end in the background.
    EXPECT_EQ(tool.count("join"), 1);
    EXPECT_EQ(tool.count("status"), 1);
}

TEST_F(WiFiFixture, TheSpinnerKeepsTheNetworkName)
{
    tool.play("list", listing);
    tool.hook("join", "sleep 30");
    auto selector = makeSelector();
    connect(*selector, "Cafe", {});
    auto* overlay = selector->getConnectingOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getTimerInterval(), 500);
    juce::StringArray texts;
    for (int i = 0; i < 5; ++i)
    {
        // Called by hand, so five steps need no waiting. The timer can't add steps of its own, as
        // no messages are handled inside the loop.
        overlay->timerCallback();
        texts.add(overlay->getMessageText());
    }
    // The mark is replaced at each step and repeats after four. The fourth mark is itself a bar,
    // which together with the separator gives the double bar.
    EXPECT_EQ(texts.joinIntoString("|"), "Connecting to: Cafe /|Connecting to: Cafe -|Connecting to: Cafe \\|"
                                         "Connecting to: Cafe ||Connecting to: Cafe /");
    selector->cancelConnection();
}

TEST_F(WiFiFixture, OverlaysPaintOverTheSelector)
{
    tool.play("list", listing);
    tool.hook("join", "sleep 30");
    auto selector = makeSelector();
    pressConnect(*selector, "Home");
    ASSERT_NE(selector->getPasswordOverlay(), nullptr);

    // 0xc0000000 over 0xff323e44.
    const auto expected = juce::Colour(0xff323e44).overlaidWith(juce::Colour(0xc0000000));
    auto image = selector->createComponentSnapshot(selector->getLocalBounds());
    EXPECT_TRUE(zor::test::near(image.getPixelAt(4, 300), expected, 2));

    // The connecting overlay has to dim the selector just as the password overlay did, so the same
    // pixel is compared again.
    selector->closePasswordOverlay();
    connect(*selector, "Home", "pw");
    image = selector->createComponentSnapshot(selector->getLocalBounds());
    EXPECT_TRUE(zor::test::near(image.getPixelAt(4, 300), expected, 2));
    EXPECT_EQ(selector->getConnectingOverlay()->getActionButton().getBounds(),
              juce::Rectangle<int>(220, 160, 128, 24));
    selector->cancelConnection();
}

// Unloading the module stops every worker: a join under way is cancelled and its thread
// joined, so none runs on in code that is gone.
TEST_F(WiFiFixture, EveryWorkerIsStoppedAndJoinedWhenTheModuleGoes)
{
    tool.play("list", listing);
    tool.hook("join", FakeNetworkTool::notePid("join.pid") + "; sleep 300");
    auto selector = makeSelector();
    connect(*selector, "Home", "pw");
    ASSERT_TRUE(pumpUntil([&] { return tool.notedPid("join.pid") > 0; }));
    // The count covers the whole process and not this selector alone, so it is checked as a
    // minimum.
    EXPECT_GE(q7juce::Q7WiFiConnection::getWorkerCount(), 1);

    // The selector still exists and has cancelled nothing, so the stop comes from this call alone.
    // The join would sleep for 300 s, and finishing within 20 s means it was interrupted rather
    // than waited for.
    EXPECT_TRUE(q7juce::Q7WiFiConnection::stopAllWorkers(20000));
    EXPECT_EQ(q7juce::Q7WiFiConnection::getWorkerCount(), 0);
    const int pid = tool.notedPid("join.pid");
    ASSERT_GT(pid, 0);
    // The number belongs to the worker's direct child, so kill fails here once that child has been
    // ended and also collected.
    EXPECT_TRUE(pumpUntil([&] { return ::kill(pid, 0) != 0; })) << "the join command was stopped";
}
