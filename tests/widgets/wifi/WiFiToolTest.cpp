/*
 * Checks the text that goes to the network tool and the text that comes back: argument lists,
 * parsed and sorted rows, and the messages shown for a failed join. The tests call the wifitool
 * functions with fixed input and compare whole results, so they need no fixture or selector and do
 * not depend on each other. Rows are compared by position, which makes the order part of what is
 * checked.
 */
#include "widgets/Q7WiFiTool.h"

#include <gtest/gtest.h>

using namespace q7juce;

namespace
{
// The separator makes argument boundaries visible: a space inside a network name stays a space,
// while two arguments show a bar between them.
juce::String joined(const juce::StringArray& args) { return args.joinIntoString("|"); }
} // namespace

TEST(WiFiTool, CommandLinesRunThroughSudoWithoutPromptAsSeparateArguments)
{
    struct Case { juce::StringArray command; const char* expected; };
    // With true, joinCommand adds --ask, which makes nmcli prompt for the password, so the
    // password does not appear among the arguments. The name goes in last and unquoted, with its
    // own quotes and spaces kept as they are.
    const Case cases[] = {
        { wifitool::rescanCommand(), "sudo|-n|nmcli|device|wifi|rescan" },
        { wifitool::listCommand(), "sudo|-n|nmcli|-t|-f|SSID,SIGNAL,SECURITY,ACTIVE|device|wifi|list" },
        { wifitool::releaseCommand(), "sudo|-n|nmcli|connection|down|preconfigured" },
        { wifitool::joinCommand("Cafe", false), "sudo|-n|nmcli|device|wifi|connect|Cafe" },
        { wifitool::joinCommand("Home", true), "sudo|-n|nmcli|--ask|device|wifi|connect|Home" },
        { wifitool::joinCommand("-x \"my net\" 'q'", true),
          "sudo|-n|nmcli|--ask|device|wifi|connect|-x \"my net\" 'q'" },
        { wifitool::statusCommand(), "sudo|-n|nmcli|connection|show|--active" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(c.command), c.expected);

    // A name that looks like an option or holds separators stays one argument.
    EXPECT_EQ(wifitool::joinCommand("-x \"my net\" 'q'", true).size(), 8);
}

TEST(WiFiTool, ListingBecomesSortedRowsEndingWithThePlaceholder)
{
    // Ten lines give seven rows: the nameless one and those with three or five fields are dropped.
    // Line ends are mixed on purpose. If the lone \r after "Short" did not end its line, Home
    // would be swallowed into a line with six fields and lost.
    const auto rows = wifitool::parseNetworkList("Guest:70:--:no\r\n"
                                                 "Cafe:45::no\n"
                                                 ":60:WPA2:no\n"        // no name
                                                 "Short:30:WPA2\r"      // three fields
                                                 "Home:80:WPA2:yes\n"
                                                 "alpha:x5:WPA1 WPA2:yes\n"
                                                 "My\\:Net:55:WPA2:no\n"          // a colon in the name, escaped
                                                 "Cafe\\:99\\:WPA2\\:yes:40:--:no\n" // a name that mimics fields
                                                 "Back\\\\slash\\\\:20::no\n"      // escaped backslashes
                                                 "Bare:Colon:55:WPA2:no\n");      // five fields: not the tool's

    struct Row { const char* ssid; int signal; bool connected; bool secured; };
    // Connected rows come first, and "alpha" precedes "Home" because case is ignored. The signal
    // "x5" is not a number and becomes 0. In "Back\\slash\\:20" each pair of backslashes stands
    // for one, so the colon after the last pair still separates fields. In
    // "Cafe\:99\:WPA2\:yes:40" the escaped colons belong to the name, and the signal is 40.
    const Row expected[] = {
        { "alpha", 0, true, true },
        { "Home", 80, true, true },
        { "Back\\slash\\", 20, false, false },
        { "Cafe", 45, false, false },
        { "Cafe:99:WPA2:yes", 40, false, false },
        { "Guest", 70, false, false },
        { "My:Net", 55, false, true },
        { "Test SSID", 10, false, true },
    };
    // A wrong count ends the test here, before the loop could index past the shorter of the two
    // lists.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].ssid, expected[i].ssid);
        EXPECT_EQ(rows[i].signal, expected[i].signal);
        EXPECT_EQ(rows[i].isConnected, expected[i].connected);
        EXPECT_EQ(rows[i].isSecured, expected[i].secured);
    }
}

TEST(WiFiTool, OutputWithoutUsableLinesGivesOnlyThePlaceholder)
{
    // Splitting this text at its colon gives two fields instead of four, so it is not taken for a
    // network.
    const auto rows = wifitool::parseNetworkList("Error: NetworkManager is not running.");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ssid, "Test SSID");
}

TEST(WiFiTool, SortingIgnoresCaseAndPutsConnectedFirst)
{
    // The third value is the connected flag, which puts Z first although its name sorts last. "b"
    // comes before "B2" as the shorter of two names that otherwise match. Comparing by character
    // code would put "B2" and "C" ahead of "a".
    std::vector<NetworkInfo> rows { { "b", 1, false, false }, { "C", 1, false, false },
                                    { "a", 1, false, false }, { "Z", 1, true, false },
                                    { "B2", 1, false, false } };
    wifitool::sortNetworks(rows);
    juce::StringArray names;
    for (const auto& row : rows)
        names.add(row.ssid);
    EXPECT_EQ(names.joinIntoString(","), "Z,a,b,B2,C");
}

TEST(WiFiTool, JoinFailureTexts)
{
    struct Case { const char* output; const char* expected; };
    // Several phrases can occur in one output, so their priority matters: "supplicant failed" wins
    // over "activation failed". The wording "could not be found" does not count as a missing
    // network. Other errors are quoted up to 50 characters, which is why the long one stops at
    // "unav". In ask mode the quote starts at "Error:", leaving out the prompt and whatever was
    // echoed after it; with no error text, nothing is quoted and a typed password stays out of the
    // message.
    const Case cases[] = {
        { "Error: 802.1X supplicant failed.", "Authentication failed - incorrect password" },
        { "Error: Connection activation failed: (7) Secrets were required... supplicant failed",
          "Authentication failed - incorrect password" },
        { "Error: No network with SSID 'Home' found.", "Network not found: Home" },
        { "Error: Connection activation failed: (53) The Wi-Fi network could not be found.",
          "Connection activation failed" },
        { "Error: Device 'wlan0' not ready because it is unavailable and managed; more text after fifty",
          "Connection failed: Error: Device 'wlan0' not ready because it is unav" },
        { "", "Connection failed: " },
        // Ask mode: the prompt and the masked echo share the stream with the error.
        { "Password (802-11-wireless-security.psk): ********\nError: Timeout expired (90 seconds).\n",
          "Connection failed: Error: Timeout expired (90 seconds)." },
        { "Password (802-11-wireless-security.psk): Error: Device 'wlan0' not found.",
          "Connection failed: Error: Device 'wlan0' not found." },
        { "Password (802-11-wireless-security.psk): s3cret-typed", "Connection failed: " },
        { "Password: ******** Error: Connection activation failed: (7) Secrets were required",
          "Connection activation failed" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wifitool::joinFailureText(c.output, "Home"), c.expected) << c.output;
}
