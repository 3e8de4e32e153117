#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zor::platform
{

// Audio Unit hosting on Linux. There are no Audio Units here: the instrument's Audio
// Unit build is its VST3 build, and a component description names the JUCE-built VST3
// whose component class carries the same manufacturer and subtype codes.
//
// The format is named "AudioUnit" and takes identifiers of the form
// "AudioUnit:<group>/<type>,<subtype>,<manufacturer>" ("AudioUnit:Synths/aumu,Zor3,Mox9").
// The bundle is looked for, in this order, in the folders of $ZOR_AUDIOUNIT_VST3_PATH
// (colon-separated), ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3; the bundle that
// holds the running module itself (a plug-in hosting its sibling) is never taken.
// Finding it loads no module: in each folder the component's own bundle name comes
// first, then any bundle whose module information file lists the component's class;
// bundles without that file are passed over. The description is built from the bundle
// and the class, without creating the component, once per process.
// Instances are created through the framework's VST3 hosting, on the message thread,
// and handed to the creation callback there.
class AudioUnitPluginFormat : public juce::AudioPluginFormat
{
public:
    static constexpr const char* formatName = "AudioUnit";
    static constexpr const char* identifierPrefix = "AudioUnit:";
    static constexpr const char* searchPathVariable = "ZOR_AUDIOUNIT_VST3_PATH";

    struct ComponentCodes
    {
        juce::String type, subtype, manufacturer;
    };

    // The three codes of an identifier; nothing when it is not of the form above or a
    // code is not four characters long.
    static std::optional<ComponentCodes> parseIdentifier(const juce::String& identifier);

    // The unique id the framework's VST3 hosting gives the JUCE-built component with
    // these codes.
    static int vst3UniqueIdFor(const ComponentCodes& codes);

    // The folders searched, in order.
    static juce::StringArray searchFolders();

    // The component's class ID as the module information file writes it: 32 hex digits.
    static juce::String classIdFor(const ComponentCodes& codes);

    // The class (and bundle) name of a component whose bundle is named after it, or
    // empty: the instrument's.
    static juce::String knownClassNameFor(const ComponentCodes& codes);

    // The VST3 description of the component an identifier names, or nothing. Loads no
    // module; the answer is kept for the process while its bundle exists.
    std::optional<juce::PluginDescription> findVst3Description(const juce::String& identifier);

    juce::String getName() const override { return formatName; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override;
    bool fileMightContainThisPluginType(const juce::String& fileOrIdentifier) override;
    juce::String getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier) override;
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override;
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override { return false; }

protected:
    void createPluginInstance(const juce::PluginDescription&, double initialSampleRate, int initialBufferSize,
                              PluginCreationCallback) override;

private:
    juce::VST3PluginFormat vst3;
};

} // namespace zor::platform
