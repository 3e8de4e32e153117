#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace q7juce
{

/** One row of the Wi-Fi selector's list. */
struct NetworkInfo
{
    juce::String ssid;  // the network's name (the tool's escapes undone); never empty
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

/** The fields of one line of the tool's terse output: split at every ":" the tool did not
    escape, with its escapes ("\:" for a colon, "\\" for a backslash) undone. */
juce::StringArray splitTerseLine(const juce::String& line);

/** The rows of a terse "SSID:SIGNAL:SECURITY:ACTIVE" listing, followed by the
    placeholder row, in list order (see sortNetworks). A line of another number of fields
    is not one the tool writes and is skipped. */
std::vector<NetworkInfo> parseNetworkList(const juce::String& output);

/** Connected rows first, then by SSID ignoring case. */
void sortNetworks(std::vector<NetworkInfo>& networks);

/** The tool's own error in a join's output: from its "Error:" to the end of that line;
    empty when there is none. In ask mode the password prompt and the masked echo share the
    stream with the error, so only this part of the output is ever shown. */
juce::String toolError(const juce::String& output);

/** The text for a join that ended with a non-zero status, from the tool's error only. */
juce::String joinFailureText(const juce::String& output, const juce::String& ssid);
} // namespace wifitool

} // namespace q7juce
