// Snapshots of the ZOR3 (Wrapped) editor while the instrument loads, once it is embedded,
// and when it could not be loaded. The instrument is a stand-in that paints its editor
// area; the real one is a native window of its own, which a component snapshot cannot
// show.

#include "SnapshotRegistry.h"

#include "wrapper/ZOR3_WrapperAudioProcessor.h"
#include "wrapper/ZOR3_WrapperAudioProcessorEditor.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

// How a load ends: the callback is never answered, gets an instance, or gets null with an error
// text.
enum class Outcome { never, instrument, failure };

class StandInEditor : public juce::AudioProcessorEditor
{
public:
    // JUCE expects an editor to have its size by the end of its constructor.
    explicit StandInEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (1752, 960); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff323e44));
        g.setColour (juce::Colour (0xc0ffffff));
        g.drawRect (getLocalBounds(), 4);
        g.setFont (48.0f);
        g.drawText ("instrument editor", getLocalBounds(), juce::Justification::centred);
    }
};

// Supplies just enough of a plug-in for a host to hold it and open its editor: it outputs silence,
// stores no state and ignores program changes.
class StandInInstrument : public juce::AudioPluginInstance
{
public:
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "ZOR3"; }
    const juce::String getName() const override { return "ZOR3"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    // The caller owns the returned editor.
    juce::AudioProcessorEditor* createEditor() override { return new StandInEditor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 128; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Answers a host as an AudioUnit format would, without scanning or touching the disk. What a load
// leads to is settled by the Outcome given at construction.
class StandInFormat : public juce::AudioPluginFormat
{
public:
    explicit StandInFormat (Outcome o) : outcome (o) {}
    juce::String getName() const override { return "AudioUnit"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    // Only the prefix counts: "AudioUnit:abc" is accepted, "abc.component" is not.
    bool fileMightContainThisPluginType (const juce::String& id) override { return id.startsWith ("AudioUnit:"); }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override { return id; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    // Creation never waits for the message thread: the callback is answered at once or put aside.
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

protected:
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        // Both answers arrive before this function returns, so the caller must be ready for its
        // callback to run inside the call.
        if (outcome == Outcome::instrument)
            callback (std::make_unique<StandInInstrument>(), {});
        else if (outcome == Outcome::failure)
            callback (nullptr, "not installed");
        else
            held = std::move (callback); // loading for ever
    }

private:
    Outcome outcome;
    // Keeps the unanswered callback, and whatever it captured, alive as long as this format.
    PluginCreationCallback held;
};

// Owns the wrapper and its editor; the editor goes first.
class WrapperWindow : public juce::Component
{
public:
    WrapperWindow (Outcome outcome, int width, int height)
        : wrapper (std::make_unique<StandInFormat> (outcome))
    {
        // Let the wrapper ask for (and get) its instrument before the editor opens.
        const auto deadline = juce::Time::getMillisecondCounter() + 500;
        // Runs the message loop in 5 ms slices, since the load needs messages delivered to move
        // on. It stops once the state leaves loading, or after about 500 ms, and the editor then
        // opens in whatever state was reached. Outcome::never skips the wait, which could only run
        // to the deadline.
        while (outcome != Outcome::never && wrapper.getLoadState() == ZOR3_WrapperAudioProcessor::loading
               && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        // This window takes ownership of the editor. The cast is unchecked, so the wrapper must
        // create exactly this editor class.
        editor.reset (static_cast<ZOR3_WrapperAudioProcessorEditor*> (wrapper.createEditorIfNeeded()));
        // Both sizes must be positive: width 1200 with height 0 leaves the editor at its own size.
        if (width > 0 && height > 0)
            editor->setSize (width, height);
        addAndMakeVisible (*editor);
        // Read back from the editor, so the window fits whether or not a size was asked for.
        setSize (editor->getWidth(), editor->getHeight());
    }
    ~WrapperWindow() override { editor.reset(); }

private:
    // Declared before the editor because the editor refers to its processor, which must be built
    // first and destroyed last.
    ZOR3_WrapperAudioProcessor wrapper;
    std::unique_ptr<ZOR3_WrapperAudioProcessorEditor> editor;
};

// Width and height come from --state width=N and --state height=N; when absent, or not numbers,
// they read as 0 and the editor keeps its own size.
Registration loading ("ZOR3_WrapperAudioProcessorEditor:loading", [] (Context& c) {
    return std::make_unique<WrapperWindow> (Outcome::never, c.state ("width", "0").getIntValue(),
                                            c.state ("height", "0").getIntValue());
});

// The instance is handed over while the constructor runs the message loop, so the editor can open
// with the instrument already there.
Registration ready ("ZOR3_WrapperAudioProcessorEditor:ready", [] (Context& c) {
    return std::make_unique<WrapperWindow> (Outcome::instrument, c.state ("width", "0").getIntValue(),
                                            c.state ("height", "0").getIntValue());
});

// The load ends with a null instance and the text "not installed", which the wrapper receives as
// its error.
Registration failed ("ZOR3_WrapperAudioProcessorEditor:failed", [] (Context& c) {
    return std::make_unique<WrapperWindow> (Outcome::failure, c.state ("width", "0").getIntValue(),
                                            c.state ("height", "0").getIntValue());
});
} // namespace
