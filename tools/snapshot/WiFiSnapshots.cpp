// Snapshots of the Wi-Fi selector and its overlays. The machine that paints them has no
// NetworkManager to ask, so each snapshot runs the selector against a small simulation:
// "sudo" and "nmcli" scripts in a temporary folder put first on the search path, which
// list a fixed set of networks and join the way the snapshot needs.

#include "SnapshotRegistry.h"

#include "widgets/Q7WiFiOverlays.h"
#include "widgets/Q7WiFiSelector.h"

#include <cstdlib>

#include <unistd.h>

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;
using q7juce::Q7WiFiSelector;

const char* const simulatedListing = "Home:80:WPA2:yes\\n"
                                     "Cafe Corner:45::no\\n"
                                     "Guest:70:--:no\\n"
                                     "Studio 5G:92:WPA2 WPA3:no\\n"
                                     "Neighbours network with a very long name indeed, far too long:30:WPA2:no\\n";

// The selector over a simulated device; the simulation is removed with it.
class SimulatedSelector : public juce::Component
{
public:
    // joinScript: what the simulated "nmcli device wifi connect" does.
    explicit SimulatedSelector(const juce::String& joinScript)
    {
        // Named after this process: runs at the same time never share one.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("zor-wifi-simulation-" + juce::String((int) ::getpid()), "", false);
        folder.createDirectory();
        writeScript("sudo", "#!/bin/sh\n[ \"$1\" = -n ] && shift\nexec \"$@\"\n");
        writeScript("nmcli", "#!/bin/sh\n"
                             "case \"$*\" in\n"
                             "  *'wifi list'*) printf '" + juce::String(simulatedListing) + "' ;;\n"
                             "  *'wifi connect'*) " + joinScript + " ;;\n"
                             "esac\n");
        const auto* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "/usr/bin:/bin";
        ::setenv("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

        q7juce::Q7WiFiTimings timings;
        timings.settleMs = 0;
        selector = std::make_unique<Q7WiFiSelector>([] {}, timings);
        addAndMakeVisible(*selector);
        setSize(selector->getWidth(), selector->getHeight());
    }

    ~SimulatedSelector() override
    {
        auto attempt = selector->getLatestConnection();
        if (selector->isConnectionUnderWay())
            selector->cancelConnection();
        selector.reset();
        if (attempt != nullptr)
            attempt->waitUntilFinished(10000);
        folder.deleteRecursively();
        ::setenv("PATH", oldPath.toRawUTF8(), 1);
    }

    void resized() override { selector->setBounds(getLocalBounds()); }

    // Chooses a row as a click does, highlighting it in the list.
    void choose(const juce::String& ssid)
    {
        const auto& rows = selector->getNetworks();
        for (int i = 0; i < (int) rows.size(); ++i)
            if (rows[(size_t) i].ssid == ssid)
            {
                if (auto* list = dynamic_cast<juce::ListBox*>(findChildNamed(*selector, "WiFiListBox")))
                    list->selectRow(i);
                const auto now = juce::Time::getCurrentTime();
                selector->listBoxItemClicked(i, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                                                 {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, selector.get(),
                                                                 selector.get(), now, {}, now, 1, false));
            }
    }

    // Chooses a row and presses Connect.
    void pressConnect(const juce::String& ssid)
    {
        choose(ssid);
        selector->buttonClicked(&selector->getConnectButton());
    }

    std::unique_ptr<Q7WiFiSelector> selector;

private:
    static juce::Component* findChildNamed(juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                return child;
        return nullptr;
    }

    void writeScript(const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile(name);
        file.replaceWithText(text, false, false, "\n");
        file.setExecutePermission(true);
    }

    juce::File folder;
    juce::String oldPath;
};

Registration rows("Q7WiFiSelector:rows", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto view = std::make_unique<SimulatedSelector>("true");
    view->choose(c.state("selected", "Guest"));
    return view;
});

Registration password("Q7WiFiSelector:password", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto view = std::make_unique<SimulatedSelector>("true");
    view->pressConnect(c.state("selected", "Studio 5G"));
    if (auto* overlay = view->selector->getPasswordOverlay())
        overlay->getPasswordEditor().setText(c.state("password", "hunter22"));
    return view;
});

Registration connecting("Q7WiFiSelector:connecting", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto view = std::make_unique<SimulatedSelector>("sleep 30");
    view->pressConnect(c.state("selected", "Guest"));
    if (auto* overlay = view->selector->getConnectingOverlay())
        overlay->timerCallback();  // the first spinner step
    return view;
});

Registration failed("Q7WiFiSelector:failed", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto view = std::make_unique<SimulatedSelector>("echo 'Error: No network with SSID found.'; exit 10");
    view->pressConnect(c.state("selected", "Guest"));
    if (auto attempt = view->selector->getLatestConnection())
        attempt->waitUntilFinished(10000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);  // delivers the result
    return view;
});
} // namespace
