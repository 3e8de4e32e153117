/*
 * Builds the nmcli command lines as argument arrays and turns what the tool prints into sorted
 * rows or a short failure text. Nothing here starts a process or keeps state: a caller runs a
 * command and passes its output to the parser for listings or to the failure text for joins.
 */
#include "widgets/Q7WiFiTool.h"

#include <algorithm>

namespace q7juce::wifitool
{

namespace
{
juce::StringArray viaSudo(std::initializer_list<const char*> args)
{
    juce::StringArray command { "sudo", "-n", "nmcli" };
    for (auto* arg : args)
        command.add(arg);
    return command;
}

/** Leading decimal digits; 0 when there are none. */
int leadingInteger(const juce::String& text)
{
    int value = 0;
    // The cap stops a long run of digits from overflowing int; "72%" gives 72.
    for (auto p = text.getCharPointer(); juce::CharacterFunctions::isDigit(*p); ++p)
        value = std::min(value * 10 + (int) (*p - '0'), 1000000);
    return value;
}

int compareIgnoringCase(const juce::String& a, const juce::String& b)
{
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();
    for (;;)
    {
        const auto ca = juce::CharacterFunctions::toUpperCase(pa.getAndAdvance());
        const auto cb = juce::CharacterFunctions::toUpperCase(pb.getAndAdvance());
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both strings ended together. Had one ended sooner, its terminating 0 would have differed
        // above, so "Cafe" sorts before "Cafe2" and neither pointer runs past its end.
        if (ca == 0)
            return 0;
    }
}
} // namespace

juce::StringArray rescanCommand() { return viaSudo({ "device", "wifi", "rescan" }); }

juce::StringArray listCommand()
{
    return viaSudo({ "-t", "-f", "SSID,SIGNAL,SECURITY,ACTIVE", "device", "wifi", "list" });
}

juce::StringArray releaseCommand() { return viaSudo({ "connection", "down", "preconfigured" }); }

juce::StringArray joinCommand(const juce::String& ssid, bool withPassword)
{
    auto command = withPassword ? viaSudo({ "--ask", "device", "wifi", "connect" })
                                : viaSudo({ "device", "wifi", "connect" });
    // Added as an element of its own, so a name with spaces stays one argument.
    command.add(ssid);
    return command;
}

juce::StringArray statusCommand() { return viaSudo({ "connection", "show", "--active" }); }

juce::StringArray splitTerseLine(const juce::String& line)
{
    juce::StringArray fields;
    juce::String field;
    for (auto p = line.getCharPointer(); !p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c == ':')
        {
            fields.add(field);
            field.clear();
            continue;
        }
        // A backslash that ends the line has nothing to escape and is kept. "Cafe\:2:70:WPA2:no"
        // gives "Cafe:2", "70", "WPA2" and "no".
        if (c == '\\' && !p.isEmpty())
            c = p.getAndAdvance();  // an escaped colon or backslash is part of the field
        field += juce::String::charToString(c);
    }
    // The last field has no colon after it; an empty line therefore yields one empty field.
    fields.add(field);
    return fields;
}

std::vector<NetworkInfo> parseNetworkList(const juce::String& output)
{
    std::vector<NetworkInfo> networks;

    juce::StringArray lines;
    lines.addLines(output);  // LF, CR LF or CR
    for (const auto& line : lines)
    {
        const auto fields = splitTerseLine(line);
        // The field count also drops blank lines, and a network that hides its name has an empty
        // first field.
        if (fields.size() != 4 || fields[0].isEmpty())
            continue;

        NetworkInfo row;
        row.ssid = fields[0];
        row.signal = leadingInteger(fields[1]);
        row.isSecured = fields[2].isNotEmpty() && fields[2] != "--";
        row.isConnected = fields[3] == "yes";
        networks.push_back(row);
    }

    // Added before sorting, as an unconnected, secured row, so it takes its place by name.
    networks.push_back({ placeholderSsid, 10, false, true });
    sortNetworks(networks);
    return networks;
}

void sortNetworks(std::vector<NetworkInfo>& networks)
{
    std::stable_sort(networks.begin(), networks.end(), [](const NetworkInfo& a, const NetworkInfo& b) {
        // Rows that tie, such as two access points with one SSID, keep the tool's order.
        if (a.isConnected != b.isConnected)
            return a.isConnected;
        return compareIgnoringCase(a.ssid, b.ssid) < 0;
    });
}

juce::String toolError(const juce::String& output)
{
    const int at = output.indexOf("Error:");
    if (at < 0)
        return {};
    return output.substring(at).upToFirstOccurrenceOf("\n", false, false).trimEnd();
}

juce::String joinFailureText(const juce::String& output, const juce::String& ssid)
{
    const auto error = toolError(output);
    if (error.contains("supplicant failed"))
        return "Authentication failed - incorrect password";
    if (error.contains("No network with SSID"))
        return "Network not found: " + ssid;
    if (error.contains("Connection activation failed"))
        return "Connection activation failed";
    // The 50 characters include the "Error:" prefix; without an error line nothing follows the
    // colon.
    return "Connection failed: " + error.substring(0, 50);
}

} // namespace q7juce::wifitool
