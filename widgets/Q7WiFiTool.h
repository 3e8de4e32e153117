#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace q7juce
{

/** One row of the Wi-Fi selector's list. */
struct NetworkInfo
{
    juce::String ssid;  // as the tool printed it; never empty
    int signal = 0;     // as printed, 0 to 100
    bool isConnected = false;
    bool isSecured = false;
};

/** How long each step of a scan or a connection attempt may take. The defaults are
    the device's; tests shorten them. */
struct Q7WiFiTimings
{
    int scanPeriodMs = 3000;
    int rescanWaitMs = 3000;
    int listWaitMs = 5000;
    int outputReadMs = 2000;  // reading what is left once a command has ended
    int releaseWaitMs = 5000;
    int settleMs = 2000;      // pause after releasing, and after joining
    int joinWaitMs = 15000;
    int statusWaitMs = 3000;
};

/** What the selector relies on of NetworkManager's command-line tool: its command
    lines (each run through "sudo -n", so a password prompt can never make one hang),
    its terse list format and the texts it prints when joining fails. */
namespace wifitool
{
/** The network every listing ends with, kept for the device's set-up checks. */
inline const char* const placeholderSsid = "Test SSID";

juce::StringArray rescanCommand();
juce::StringArray listCommand();
juce::StringArray releaseCommand();
/** With a password, the tool asks for it and reads it from standard input ("--ask"):
    it never appears in an argument list. */
juce::StringArray joinCommand(const juce::String& ssid, bool withPassword);
juce::StringArray statusCommand();

/** The rows of a terse "SSID:SIGNAL:SECURITY:ACTIVE" listing, followed by the
    placeholder row, in list order (see sortNetworks). */
std::vector<NetworkInfo> parseNetworkList(const juce::String& output);

/** Connected rows first, then by SSID ignoring case. */
void sortNetworks(std::vector<NetworkInfo>& networks);

/** The text for a join that ended with a non-zero status. */
juce::String joinFailureText(const juce::String& output, const juce::String& ssid);
} // namespace wifitool

} // namespace q7juce
