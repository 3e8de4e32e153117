#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// A scripted "AudioUnit" format for the wrapper's tests: it hands out a small instrument
// that records every call, after a delay the test controls, or fails, or lists fewer
// parameters than the wrapper.
namespace wrappertest
{
struct Script
{
    bool fail = false;
    bool deliverManually = false; // the creation callback waits for ScriptedFormat::deliver
    int numParameters = 227;
    bool notifyOnSetValue = true; // an Audio Unit reports values its host wrote
    bool withEditor = true;
    bool record = true; // false: calls are not logged (allocation-free blocks)
    bool throwOnState = false; // setStateInformation throws std::bad_alloc, as the framework's hosting can
};

// What the instrument saw; shared with the test so that it outlives the instrument.
struct Log
{
    std::mutex lock;
    std::vector<std::string> calls;      // in order: "prepare 48000 256", "program 5", "state 3", "param 3 0.25"
    std::vector<std::pair<int, float>> writes; // setValue calls on parameters
    bool created = false;
    bool deleted = false;
    double initialRate = 0.0;
    int initialBlock = 0;

    void add(std::string call)
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(std::move(call));
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
};

class ScriptedParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    ScriptedParameter(int i, std::shared_ptr<Log> l, bool notify, bool rec)
        : index(i), log(std::move(l)), notifyOnSet(notify), record(rec)
    {
    }

    float getValue() const override { return value.load(); }
    void setValue(float v) override
    {
        value.store(v);
        if (record)
        {
            {
                std::lock_guard<std::mutex> g(log->lock);
                log->writes.emplace_back(index, v);
            }
            log->add("param " + std::to_string(index) + " " + juce::String(v).toStdString());
        }
        if (notifyOnSet)
            sendValueChangedMessageToListeners(v);
    }
    // An edit made in the instrument itself (its editor): one notification, no write.
    void edit(float v)
    {
        value.store(v);
        sendValueChangedMessageToListeners(v);
    }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getParameterID() const override { return juce::String(index); }
    juce::String getName(int) const override { return "P" + juce::String(index); }
    juce::String getLabel() const override { return {}; }
    float getValueForText(const juce::String& t) const override { return t.getFloatValue(); }

private:
    const int index;
    std::shared_ptr<Log> log;
    const bool notifyOnSet;
    const bool record;
    // A real instrument's values are read and written from any thread (its own, the host's).
    std::atomic<float> value { 0.0f };
};

// The instrument's editor: a plain blue area.
class ScriptedEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr juce::uint32 colour = 0xff2060a0;
    explicit ScriptedEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) { setSize(1752, 960); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(colour)); }
};

class ScriptedInstrument : public juce::AudioPluginInstance
{
public:
    ScriptedInstrument(const Script& s, std::shared_ptr<Log> l)
        : juce::AudioPluginInstance(BusesProperties()
                                        .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                        .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
          script(s), log(std::move(l))
    {
        for (int i = 0; i < script.numParameters; ++i)
            addHostedParameter(std::make_unique<ScriptedParameter>(i, log, script.notifyOnSetValue, script.record));
        log->created = true;
    }
    ~ScriptedInstrument() override { log->deleted = true; }

    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = "Scripted";
        d.pluginFormatName = "AudioUnit";
    }
    const juce::String getName() const override { return "Scripted"; }
    void prepareToPlay(double rate, int block) override
    {
        log->add("prepare " + std::to_string((int) rate) + " " + std::to_string(block));
    }
    void releaseResources() override { log->add("release"); }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // A recognisable output: every sample 0.25, and the MIDI it was given counted.
        ++blocks;
        midiEventsSeen += midi.getNumEvents();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.25f, buffer.getNumSamples());
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override
    {
        return script.withEditor ? new ScriptedEditor(*this) : nullptr;
    }
    bool hasEditor() const override { return script.withEditor; }
    int getNumPrograms() override { return 128; }
    int getCurrentProgram() override { return program; }
    // A program and a state set values as an instrument does: a program sets parameter
    // 11 to index / 127, a state parameter 12 to its first byte / 255; each reports it.
    void setCurrentProgram(int index) override
    {
        program = index;
        log->add("program " + std::to_string(index));
        if (getParameters().size() > 11)
            static_cast<ScriptedParameter*>(getParameters()[11])->edit((float) index / 127.0f);
    }
    const juce::String getProgramName(int index) override { return "Scripted " + juce::String(index); }
    void changeProgramName(int index, const juce::String& name) override
    {
        log->add("rename " + std::to_string(index) + " " + name.toStdString());
    }
    void getStateInformation(juce::MemoryBlock& block) override
    {
        if (onSave)
            onSave();
        block = state;
    }
    void setStateInformation(const void* data, int size) override
    {
        if (script.throwOnState)
            throw std::bad_alloc();
        state = juce::MemoryBlock(data, (size_t) size);
        log->add("state " + std::to_string(size));
        if (size > 0 && getParameters().size() > 12)
            static_cast<ScriptedParameter*>(getParameters()[12])->edit((float) (juce::uint8) state[0] / 255.0f);
    }

    juce::MemoryBlock state;
    std::function<void()> onSave; // called as the state is read
    int program = 0;
    int blocks = 0;
    int midiEventsSeen = 0;

private:
    Script script;
    std::shared_ptr<Log> log;
};

// A creation the format holds back; it can outlive the format (and the wrapper).
struct HeldCreation
{
    Script script;
    std::shared_ptr<Log> log;
    juce::AudioPluginFormat::PluginCreationCallback callback;

    bool isHolding() const { return callback != nullptr; }
    void deliver()
    {
        if (auto call = std::move(callback))
        {
            callback = nullptr;
            if (script.fail)
                call(nullptr, "The scripted instrument is not installed");
            else
                call(std::make_unique<ScriptedInstrument>(script, log), {});
        }
    }
};

class ScriptedFormat : public juce::AudioPluginFormat
{
public:
    ScriptedFormat(const Script& s, std::shared_ptr<Log> l)
        : held(std::make_shared<HeldCreation>(HeldCreation { s, std::move(l), nullptr }))
    {
    }

    // Delivers a held creation (message thread).
    void deliver() { held->deliver(); }
    bool isHolding() const { return held->isHolding(); }
    std::shared_ptr<HeldCreation> getHeldCreation() const { return held; }

    juce::String getName() const override { return "AudioUnit"; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType(const juce::String& id) override { return id.startsWith("AudioUnit:"); }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override { return false; }

    juce::String requestedIdentifier;

protected:
    void createPluginInstance(const juce::PluginDescription& d, double rate, int block,
                              PluginCreationCallback callback) override
    {
        requestedIdentifier = d.fileOrIdentifier;
        held->log->initialRate = rate;
        held->log->initialBlock = block;
        held->callback = std::move(callback);
        if (! held->script.deliverManually)
            held->deliver();
    }

private:
    std::shared_ptr<HeldCreation> held;
};
} // namespace wrappertest
