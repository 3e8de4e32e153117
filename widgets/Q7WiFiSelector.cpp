#include "widgets/Q7WiFiSelector.h"

#include "widgets/Q7WiFiCommand.h"
#include "widgets/Q7WiFiOverlays.h"

namespace q7juce
{

namespace
{
const juce::Colour backgroundColour { 0xff323e44 };
const juce::Colour selectedRowColour = juce::Colour(0xffadd8e6).withAlpha((juce::uint8) 0xcc);
const juce::Colour oddRowColour { 0xff383838 };
const juce::Colour evenRowColour { 0xff404040 };
const juce::Colour connectedTextColour { 0xff90ee90 };
const juce::Colour securedMarkColour { 0xffffa500 };

void setUpLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(juce::Font(15.0f));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setEditable(false);
}
} // namespace

Q7WiFiSelector::Q7WiFiSelector(std::function<void()> closeAction, Q7WiFiTimings t)
    : onClose(std::move(closeAction)), timings(t)
{
    networkList.setName("WiFiListBox");
    networkList.setModel(this);
    networkList.setRowHeight(24);
    networkList.setMultipleSelectionEnabled(false);
    addAndMakeVisible(networkList);

    setUpLabel(statusLabel, {});
    addAndMakeVisible(statusLabel);

    connectButton.addListener(this);
    addAndMakeVisible(connectButton);
    closeButton.addListener(this);
    addChildComponent(closeButton);
    closeButton.setVisible(onClose != nullptr);

    setUpLabel(titleLabel, "Wi-Fi Connection");
    addAndMakeVisible(titleLabel);

    connectButton.setEnabled(false);
    setSize(568, 320);
    startTimer(timings.scanPeriodMs);
    scanNetworks();
}

Q7WiFiSelector::~Q7WiFiSelector()
{
    // An attempt under way goes on in the background; its result finds no selector.
    stopTimer();
    passwordOverlay.reset();
    connectingOverlay.reset();
    networkList.setModel(nullptr);
}

//==============================================================================
void Q7WiFiSelector::scanNetworks()
{
    statusLabel.setText("Scanning networks...", juce::dontSendNotification);

    {
        Q7WiFiCommand rescan;
        if (!rescan.start(wifitool::rescanCommand()))
        {
            statusLabel.setText("Failed to rescan WiFi", juce::dontSendNotification);
            return;
        }
        rescan.waitForExit(timings.rescanWaitMs);  // whatever the outcome
    }

    juce::String output;
    {
        Q7WiFiCommand list;
        if (!list.start(wifitool::listCommand()))
        {
            statusLabel.setText("Failed to list WiFi networks", juce::dontSendNotification);
            return;
        }
        list.waitForExit(timings.listWaitMs);
        list.readRemaining(timings.outputReadMs);
        output = list.getOutput().trim();
    }

    if (output.isEmpty())
    {
        statusLabel.setText("No networks found", juce::dontSendNotification);
        return;
    }

    if (hasSelectedNetwork())
        selectedSsid = networks[(size_t) selectedRow].ssid;
    networks = wifitool::parseNetworkList(output);
    selectedRow = -1;
    if (selectedSsid.isNotEmpty())
    {
        for (size_t i = 0; i < networks.size(); ++i)
            if (networks[i].ssid == selectedSsid)
            {
                selectedRow = (int) i;
                break;
            }
    }

    networkList.updateContent();
    highlightChosenNetwork();
    statusLabel.setText(juce::String((int) networks.size()) + " networks found",
                        juce::dontSendNotification);
    updateConnectButton();
}

void Q7WiFiSelector::timerCallback()
{
    if (!isConnecting)
        scanNetworks();
}

//==============================================================================
bool Q7WiFiSelector::hasSelectedNetwork() const noexcept
{
    return selectedRow >= 0 && selectedRow < (int) networks.size();
}

void Q7WiFiSelector::updateConnectButton()
{
    connectButton.setEnabled(hasSelectedNetwork() && !isConnecting);
}

int Q7WiFiSelector::getNumRows()
{
    return (int) networks.size();
}

void Q7WiFiSelector::highlightChosenNetwork()
{
    // The list's highlight is its own selection: it is moved to the row that holds the chosen
    // network now, which a rescan may have put elsewhere (or taken away).
    if (hasSelectedNetwork())
        networkList.selectRow(selectedRow, true);
    else
        networkList.deselectAllRows();
    networkList.repaint();
}

void Q7WiFiSelector::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (row >= 0 && row < (int) networks.size() && !isConnecting)
    {
        selectedRow = row;
        selectedSsid = networks[(size_t) row].ssid;
        updateConnectButton();
    }
    highlightChosenNetwork();
}

void Q7WiFiSelector::buttonClicked(juce::Button* button)
{
    if (button == &connectButton)
    {
        if (!hasSelectedNetwork() || isConnecting)
            return;
        const auto& network = networks[(size_t) selectedRow];
        if (network.isSecured)
            showPasswordOverlay();
        else
            connectToNetwork(network.ssid, {});
    }
    else if (button == &closeButton)
    {
        if (onClose != nullptr)
        {
            onClose();
            return;
        }
        if (auto* parent = getParentComponent())
            parent->removeChildComponent(this);
        delete this;
    }
}

//==============================================================================
void Q7WiFiSelector::showPasswordOverlay()
{
    if (passwordOverlay == nullptr)
    {
        passwordOverlay = std::make_unique<PasswordInputOverlay>(*this);
        addAndMakeVisible(*passwordOverlay);
        passwordOverlay->setBounds(0, 0, getWidth(), getHeight());
    }
    passwordOverlay->showNetwork(networks[(size_t) selectedRow].ssid);
}

void Q7WiFiSelector::connectWithPassword(const juce::String& password)
{
    if (!hasSelectedNetwork())
        return;
    const auto ssid = networks[(size_t) selectedRow].ssid;
    passwordOverlay.reset();
    connectToNetwork(ssid, password);
}

void Q7WiFiSelector::closePasswordOverlay()
{
    passwordOverlay.reset();
}

void Q7WiFiSelector::connectToNetwork(const juce::String& ssid, const juce::String& password)
{
    isConnecting = true;
    connectButton.setEnabled(false);

    if (connectingOverlay == nullptr)
    {
        connectingOverlay = std::make_unique<ConnectingOverlay>(*this);
        addAndMakeVisible(*connectingOverlay);
        connectingOverlay->setBounds(getLocalBounds());
    }
    connectingOverlay->startConnecting(ssid);

    // Cancelling an earlier attempt stops its worker; the new one waits for it to end
    // before it runs a command, so only one worker at a time drives the tool.
    auto previous = connection;
    if (previous != nullptr)
        previous->cancel();
    connection = std::make_shared<Q7WiFiConnection>(++attemptCount, ssid, password, timings);

    const juce::Component::SafePointer<Q7WiFiSelector> safeThis(this);
    Q7WiFiConnection::startWorker(connection, previous,
                                  [safeThis, number = attemptCount](const Q7WiFiResult& result) {
                                      juce::MessageManager::callAsync([safeThis, number, result] {
                                          if (auto* selector = safeThis.getComponent())
                                              selector->handleConnectionResult(number, result);
                                      });
                                  });
}

void Q7WiFiSelector::handleConnectionResult(int attemptNumber, const Q7WiFiResult& result)
{
    // A result of an attempt that was cancelled or replaced is stale.
    if (!isConnecting || connection == nullptr || connection->number != attemptNumber)
        return;

    isConnecting = false;
    if (result.success)
    {
        connectingOverlay.reset();
        // The rescan comes first so that its own status texts do not hide the result.
        scanNetworks();
        statusLabel.setText(result.text, juce::dontSendNotification);
    }
    else
    {
        lastFailureText = result.text;
        if (connectingOverlay != nullptr)
            connectingOverlay->showFailure();
    }
    updateConnectButton();
}

void Q7WiFiSelector::cancelConnection()
{
    if (connection != nullptr)
        connection->cancel();
    isConnecting = false;
    connectingOverlay.reset();
    updateConnectButton();
    statusLabel.setText("Connection cancelled", juce::dontSendNotification);
}

void Q7WiFiSelector::closeConnectingOverlay()
{
    connectingOverlay.reset();
    // The reason of the failure the overlay only summed up.
    if (lastFailureText.isNotEmpty())
        statusLabel.setText(lastFailureText, juce::dontSendNotification);
    lastFailureText = {};
}

//==============================================================================
void Q7WiFiSelector::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void Q7WiFiSelector::paintListBoxItem(int row, juce::Graphics& g, int width, int height,
                                      bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll(selectedRowColour);
    else
        g.fillAll(row % 2 != 0 ? oddRowColour : evenRowColour);

    if (row < 0 || row >= (int) networks.size())
        return;
    const auto& network = networks[(size_t) row];

    g.setFont(juce::Font(12.0f));
    g.setColour(network.isConnected ? connectedTextColour : juce::Colours::white);
    g.drawText(network.ssid + (network.isConnected ? " (Connected)" : ""), 8, 0, width - 80, height,
               juce::Justification::centredLeft, true);

    if (network.isSecured)
    {
        g.setFont(juce::Font(10.0f));
        g.setColour(securedMarkColour);
        g.drawText("P", width - 70, 0, 15, height, juce::Justification::centred, false);
    }

    struct Bar { int x, top, height, threshold; };
    const int half = height / 2;
    for (const Bar bar : { Bar { width - 55, half + 1, 4, 33 }, Bar { width - 50, half - 2, 7, 66 },
                           Bar { width - 45, half - 5, 10, 90 } })
    {
        g.setColour(network.signal >= bar.threshold ? juce::Colours::white : juce::Colours::black);
        g.fillRect(bar.x, bar.top, 2, bar.height);
    }
}

void Q7WiFiSelector::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int listX = w / 2 - (w - 32) / 2;
    networkList.setBounds(listX, 40, w - 32, h - 120);
    statusLabel.setBounds(listX, h - 32, w - 32, 24);
    connectButton.setBounds(w / 2 - 76, h - 64, 152, 24);
    closeButton.setBounds(w - 40, 8, 24, 24);
    titleLabel.setBounds(24, 8, w - 74, 24);
    if (connectingOverlay != nullptr)
        connectingOverlay->setBounds(0, 0, w, h);
}

} // namespace q7juce
