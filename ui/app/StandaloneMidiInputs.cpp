/*
 * Trims a saved audio set-up's list of MIDI inputs, in memory or in the settings file. Both routes
 * count the entries first and ask the system for its devices only when the count is too high; one
 * shared pass over the XML then removes the surplus, and the result is stored only if that pass
 * removed something.
 */
#include "ui/app/StandaloneMidiInputs.h"

#include "readers/SafeXml.h"
#include "readers/SettingsFileCheck.h"

#include <algorithm>
#include <string_view>

namespace StandaloneMidiInputs
{
namespace
{
constexpr const char* setupValueName = "audioSetup";
constexpr std::string_view inputTag = "MIDIINPUT";

// The nodes a settings file may hold while its inputs are counted: a start a day for a
// century leaves fewer entries.
constexpr int maxNodesWhileBounding = 1 << 16;

int countInputs (const juce::XmlElement& deviceSetup)
{
    int count = 0;
    for (auto* input = deviceSetup.getChildByName (inputTag.data()); input != nullptr; input = input->getNextElementWithTagName (inputTag.data()))
        ++count;
    return count;
}

// Few enough entries that none can be past those kept: the devices are not even asked.
bool fewEnough (int count) { return count <= maxRemembered; }
} // namespace

int bound (juce::XmlElement& deviceSetup, const juce::Array<juce::MidiDeviceInfo>& available)
{
    const auto isAvailable = [&available] (const juce::String& identifier) {
        for (const auto& device : available)
            if (device.identifier == identifier)
                return true;
        return false;
    };

    int keptAvailable = 0, keptGone = 0, removed = 0;
    for (auto* input = deviceSetup.getChildByName (inputTag.data()); input != nullptr;)
    {
        // Fetched first, since removing the element also deletes it.
        auto* next = input->getNextElementWithTagName (inputTag.data());
        // Each group has its own counter, and the earliest entries in the list win. With 3
        // available and 20 gone, the 3 and the first 16 gone stay and 4 are removed.
        const bool kept = isAvailable (input->getStringAttribute ("identifier")) ? keptAvailable++ < maxAvailable
                                                                                 : keptGone++ < maxRemembered;
        if (! kept)
        {
            deviceSetup.removeChildElement (input, true);
            ++removed;
        }
        input = next;
    }
    return removed;
}

void boundSettings (juce::PropertySet& settings)
{
    auto setup = settings.getXmlValue (setupValueName);
    // Up to 16 entries meet both limits whichever way they divide: 16 gone ones are just allowed,
    // and 16 available ones are far below 64.
    if (setup == nullptr || fewEnough (countInputs (*setup)))
        return;

    if (bound (*setup, juce::MidiInput::getAvailableDevices()) > 0)
        settings.setValue (setupValueName, setup.get());
}

void boundFile (const juce::File& settingsFile)
{
    if (! settingsFile.existsAsFile())
        return;

    juce::MemoryBlock bytes;
    juce::String error;
    if (! SafeXml::readFile (settingsFile, bytes, error, SettingsFileCheck::maxBytes))
        return;

    // Most starts: the text does not even name that many inputs.
    int named = 0;
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto* const end = text + bytes.getSize();
    // Stops at the 17th hit, which is enough to settle the question. Closing tags and mentions
    // elsewhere count as hits too, so a high number only leads on to the parse, where the elements
    // themselves are counted.
    for (auto* at = text; named <= maxRemembered && (at = std::search (at, end, inputTag.begin(), inputTag.end())) != end;
         at += inputTag.size())
        ++named;
    if (fewEnough (named))
        return;

    auto document = SafeXml::parse (bytes.getData(), bytes.getSize(), SettingsFileCheck::maxBytes, maxNodesWhileBounding);
    if (document.root == nullptr || document.root->getTagName() != "PROPERTIES")
        return;

    int removed = 0;
    // bound deletes nodes below the set-up element only, so this walk over the root's children
    // stays valid.
    for (auto* value : document.root->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == setupValueName)
            if (auto* setup = value->getFirstChildElement(); setup != nullptr && ! fewEnough (countInputs (*setup)))
                removed += bound (*setup, juce::MidiInput::getAvailableDevices());

    // As the framework's properties file writes it (through a temporary file).
    if (removed > 0)
        document.root->writeTo (settingsFile);
}
} // namespace StandaloneMidiInputs
