#pragma once

#include "widgets/Q7WiFiConnection.h"
#include "widgets/Q7WiFiTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace q7juce
{

class ConnectingOverlay;
class PasswordInputOverlay;

/** Lists the Wi-Fi networks NetworkManager sees, rescans every 3 seconds and joins
    the chosen one, asking first for the password of a secured network. Scans run on
    the message thread; a connection attempt runs on a worker thread whose result is
    posted back and dropped when it is stale or the selector is gone. 568 x 320. */
class Q7WiFiSelector : public juce::Component,
                       public juce::Timer,
                       public juce::ListBoxModel,
                       public juce::Button::Listener
{
public:
    explicit Q7WiFiSelector(std::function<void()> onClose, Q7WiFiTimings timings = {});
    ~Q7WiFiSelector() override;

    /** Rescans and rebuilds the list; blocks the message thread for the tool's time. */
    void scanNetworks();

    /** Starts an attempt and returns at once; an empty password joins an open network. */
    void connectToNetwork(const juce::String& ssid, const juce::String& password);
    /** Ends the attempt under way. */
    void cancelConnection();

    const std::vector<NetworkInfo>& getNetworks() const noexcept { return networks; }
    int getSelectedRow() const noexcept { return selectedRow; }
    bool isConnectionUnderWay() const noexcept { return isConnecting; }
    juce::String getStatusText() const { return statusLabel.getText(); }
    PasswordInputOverlay* getPasswordOverlay() const noexcept { return passwordOverlay.get(); }
    ConnectingOverlay* getConnectingOverlay() const noexcept { return connectingOverlay.get(); }
    /** The latest attempt, finished or not; none before the first. */
    std::shared_ptr<Q7WiFiConnection> getLatestConnection() const { return connection; }
    juce::Button& getConnectButton() noexcept { return connectButton; }
    juce::Button& getCloseButton() noexcept { return closeButton; }

    void paint(juce::Graphics&) override;
    void resized() override;

    /** The overlays' actions. */
    void connectWithPassword(const juce::String& password);
    void closePasswordOverlay();
    void closeConnectingOverlay();

    void timerCallback() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void buttonClicked(juce::Button*) override;

private:
    bool hasSelectedNetwork() const noexcept;
    void updateConnectButton();
    void highlightChosenNetwork();
    void showPasswordOverlay();
    void handleConnectionResult(int attemptNumber, const Q7WiFiResult& result);

    std::vector<NetworkInfo> networks;
    int selectedRow = -1;
    juce::String selectedSsid;
    bool isConnecting = false;  // message thread only: the worker never reads it
    std::unique_ptr<ConnectingOverlay> connectingOverlay;
    std::unique_ptr<PasswordInputOverlay> passwordOverlay;
    std::shared_ptr<Q7WiFiConnection> connection;  // the attempt under way (or the last one)
    int attemptCount = 0;
    juce::String lastFailureText;
    std::function<void()> onClose;
    const Q7WiFiTimings timings;

    juce::ListBox networkList;
    juce::Label statusLabel;
    juce::TextButton connectButton { "Connect" };
    juce::TextButton closeButton { "X" };
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Q7WiFiSelector)
};

} // namespace q7juce
