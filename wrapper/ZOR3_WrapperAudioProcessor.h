#pragma once

#include "wrapper/HostUnitHandler.h"
#include "wrapper/UpdateQueue.h"

#include "engine/HeldMidi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Q7fxCore;

// ZOR3 (Wrapped): a VST3 instrument without synthesis of its own. It loads the
// instrument's Audio Unit build in the background, passes audio, MIDI, programs, state
// and the editor through to it, and mirrors the instrument's 227 host parameters to the
// VST3 host both ways.
//
// Load states: loading until the creation callback has set the instrument up, then
// ready for good, or failed for good when no instance came. Before the instrument is
// ready the block is silent (an offline render first waits for it, up to
// offlineInstrumentWaitMs), the MIDI that sets up controllers, programs and the held note
// is kept for its first block, programs and state are held, and host parameter changes
// are marked. When it arrives, marked values go into the instrument and every other
// host value takes the instrument's; so it is again after every restore and program
// change.
//
// Threads:
// - Message thread: the Audio Unit request, the creation callback, the poll timer
//   (instrument-to-host values and gestures, and the host's edits while no block runs),
//   editor work.
// - Host threads: program, state and preparation calls. They and the creation callback
//   meet under hostStateLock, so the callback sets the instrument up from one consistent
//   snapshot of the held program, state, sample rate and block size; a call that arrives
//   after the ready store goes straight to the instrument.
// - Audio thread: processBlock, which takes no lock and allocates nothing (in real time;
//   an offline render may wait for the instrument, or create it when it runs on the
//   message thread, which the creation needs).
// - The host's edits wait in a queue that one thread at a time brings into the instrument:
//   a block as it starts, the poll when no block ran since its last tick, a save before it
//   reads the instrument. A block finding another thread at it leaves the edits to it; the
//   others wait for a block that is at it.
// - Instrument threads (each module runs a message thread of its own, so the instrument's
//   calls into its host arrive on threads the wrapper does not own): the observer's and the
//   instrument listener's notifications, which only write a queue or set a flag; the
//   message thread polls the flags (nothing is posted from those threads). Both listeners
//   are in place before the wrapper first calls the instrument.
class ZOR3_WrapperAudioProcessor : public juce::AudioProcessor,
                                   public juce::AudioProcessorParameter::Listener,
                                   public juce::VST3ClientExtensions
{
public:
    static constexpr const char* pluginName = "ZOR3 (Wrapped)";
    static constexpr const char* instrumentFormatName = "AudioUnit";
    static constexpr const char* instrumentIdentifier = "AudioUnit:Synths/aumu,Zor3,Mox9";
    static constexpr int numPrograms = 128;
    static constexpr int queueCapacity = 1024;
    static constexpr int pollIntervalMs = 10;
    // How long an offline render waits for the instrument (which may build its wave
    // tables meanwhile); past it the block is silent, as in real time.
    static constexpr int offlineInstrumentWaitMs = 30000;

    enum LoadState : int32_t
    {
        loading = 0,
        ready = 1,
        failed = -1
    };

    struct ParameterUpdate
    {
        int32_t parameterIndex = 0;
        float value = 0.0f;
    };

    // What the instrument reports, in the order it reported it: a value, or the start
    // or end of a gesture.
    struct InstrumentUpdate
    {
        enum Kind : int32_t
        {
            valueChange,
            gestureStart,
            gestureEnd
        };
        int32_t parameterIndex = 0;
        float value = 0.0f;
        Kind kind = valueChange;
    };

    // The listener attached to every mirrored parameter of the instrument.
    class AUParameterObserver : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit AUParameterObserver(ZOR3_WrapperAudioProcessor& o) : owner(o) {}
        void parameterValueChanged(int parameterIndex, float newValue) override;
        void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    private:
        ZOR3_WrapperAudioProcessor& owner;
    };

    // Hears the instrument change its program by itself (a restored state, a program
    // change it received as MIDI) and lets the poll tell the host.
    class InstrumentListener : public juce::AudioProcessorListener
    {
    public:
        explicit InstrumentListener(ZOR3_WrapperAudioProcessor& o) : owner(o) {}
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;

    private:
        ZOR3_WrapperAudioProcessor& owner;
    };

    // The instrument is found through the system's Audio Unit hosting.
    ZOR3_WrapperAudioProcessor();
    // For tests: the instrument is found through this format (it must be named
    // "AudioUnit").
    explicit ZOR3_WrapperAudioProcessor(std::unique_ptr<juce::AudioPluginFormat> instrumentFormat);
    ~ZOR3_WrapperAudioProcessor() override;

    const juce::String getName() const override { return pluginName; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return numPrograms; }
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The VST3 host's component handler: the wrapper tells the host through it when the
    // program names it answers change (the instrument has arrived, or renamed or reordered
    // its programs), so that the host does not keep the stand-in names it read meanwhile.
    void setIComponentHandler(Steinberg::FUnknown* handler) override { hostUnitHandler.setComponentHandler(handler); }

    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int, bool) override {}

    // The message-thread half of the instrument-to-host path: queued values become host
    // edits and queued gestures host gestures, in order. Run by the poll timer.
    void handleAsyncUpdate();
    // An instrument gesture. It waits in the instrument's queue behind the values
    // reported before it, whatever the thread, and reaches the host with the next poll.
    void AUParameterGestureChanged(int parameterIndex, bool gestureIsStarting);

    LoadState getLoadState() const noexcept { return (LoadState) loadState.load(std::memory_order_acquire); }
    // The loaded instrument; null unless ready. Message thread.
    juce::AudioPluginInstance* getHostedInstance() const noexcept
    {
        return getLoadState() == ready ? hostedInstance.get() : nullptr;
    }
    int getNumWrapperParameters() const noexcept { return (int) wrapperParameters.size(); }
    juce::RangedAudioParameter* getWrapperParameter(int index) const noexcept;

    // The last settled editor size; -1 when none. Written by the editor's settle step
    // and by a restored state, read by new editors and by the state chunk.
    std::atomic<int> savedWrapperEditorWidth { -1 };
    std::atomic<int> savedWrapperEditorHeight { -1 };

    // Held instrument state, for tests and the editor: a copy.
    juce::MemoryBlock getPendingState() const;

    // For tests: called on the message thread in the creation callback right after the
    // touched marks have been read and closed, before the wrapper becomes ready.
    std::function<void()> onMarksClosed;

private:
    void registerParameters();
    void requestInstrument();
    void instrumentCreated(std::unique_ptr<juce::AudioPluginInstance> instance);
    // Message thread, as the instance arrives: the wrapper's listeners go onto it.
    void observeInstrument();
    void poll();
    void takeDownInstrument();
    void restoreEditorSize();
    void instrumentValueChanged(int parameterIndex, float newValue);
    void deliverInstrumentState(const juce::MemoryBlock& state);
    // Message thread, instrument there: the state into it; nothing it throws gets further.
    void giveInstrumentState(const juce::MemoryBlock& state);
    // Message thread: every mirrored wrapper parameter takes the instrument's value and
    // the host is told. While loading, a parameter the host has touched keeps the host's
    // value, which goes into the instrument instead.
    void takeInstrumentValues();
    // Message thread, after the host chose a program: completes the change in the
    // instrument and takes its values.
    void takeInstrumentProgram();
    // Message thread, instrument there: takes the instrument's program names as the ones
    // the wrapper answers and, when they are not the ones it answered before, tells the host
    // that its program list changed.
    void announceProgramNames();
    // True while the touched marks are open (not ready yet): the change is marked.
    bool markTouched(int parameterIndex) noexcept;
    // Writes the host's queued edits into the instrument in their order, unless another
    // thread is doing so: then it writes nothing and returns false. Never waits.
    bool tryBringInHostEdits() noexcept;
    // The same, waiting for a block that is at it to finish; then every edit queued before
    // the call is in the instrument. Not for the audio thread.
    void bringInHostEdits() noexcept;
    void writeHostEdits() noexcept;
    bool waitForInstrumentOffline();
    void passHeldMidi(juce::MidiBuffer& midi);
    bool isReady() const noexcept { return loadState.load(std::memory_order_acquire) == ready; }

    // Lets a late creation callback, or a poll already under way on the message thread,
    // find out that the wrapper has gone.
    struct Anchor
    {
        juce::CriticalSection lock;
        ZOR3_WrapperAudioProcessor* owner = nullptr;
    };

    // The message thread's poll. It outlives the wrapper when the wrapper is destroyed on
    // another thread, so that a tick already on its way finds no owner instead of freed
    // memory.
    class PollTimer : public juce::Timer
    {
    public:
        explicit PollTimer(std::shared_ptr<Anchor> a) : anchor(std::move(a)) {}
        void timerCallback() override;

    private:
        std::shared_ptr<Anchor> anchor;
    };

    zor::wrapper::UpdateQueue<ParameterUpdate, queueCapacity> toHostedFifo;
    // Held by the thread that reads toHostedFifo and writes the instrument's parameters.
    std::atomic<bool> bringingInEdits { false };
    std::atomic<uint32_t> blocksStarted { 0 };
    uint32_t blocksSeenByPoll = 0; // message thread
    // Host changes that found the queue full (a host writing faster than blocks come):
    // the next block writes those parameters' latest values, so no edit is lost.
    std::unique_ptr<std::atomic<bool>[]> overflowed;
    std::atomic<bool> anyOverflowed { false };
    // Values and gestures share one queue, so that a host sees an instrument's drag as
    // start, values, end, in that order.
    zor::wrapper::UpdateQueue<InstrumentUpdate, queueCapacity> fromHostedFifo;
    // The parameter the wrapper is writing into the instrument right now, and the thread
    // writing it: a notification that this write causes is its echo and does not go back
    // to the host. Only the cause counts, never the value, so an edit the player makes
    // meanwhile always reaches the host, and an instrument that does not echo leaves
    // nothing behind.
    std::atomic<int> writingIndex { -1 };
    std::atomic<juce::Thread::ThreadID> writingThread { nullptr };
    // The thread on which the wrapper takes the instrument's values into its own
    // parameters; those changes are not host changes made while loading.
    std::atomic<juce::Thread::ThreadID> takingThread { nullptr };
    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::AudioPluginInstance> hostedInstance;
    std::atomic<int32_t> loadState { loading };
    AUParameterObserver auObserver { *this };
    InstrumentListener instrumentListener { *this };
    std::vector<std::unique_ptr<Q7fxCore>> effects;
    std::vector<juce::RangedAudioParameter*> wrapperParameters; // owned by the base
    std::vector<juce::AudioProcessorParameter*> observedParameters; // the instrument's, observed

    juce::CriticalSection hostStateLock; // host calls against the creation callback
    int pendingProgram = 0;
    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    juce::MemoryBlock pendingState;

    // Per parameter: untouched, touched by the host while loading, or closed (the
    // creation callback has read it; later changes travel through the queue). Reading a
    // mark and closing it is one exchange, so no host change can fall between.
    enum Mark : int
    {
        untouched,
        touched,
        closed
    };
    std::unique_ptr<std::atomic<int>[]> touchedWhileLoading;
    juce::WaitableEvent instrumentSettled; // signalled when the load state leaves loading
    HeldMidi heldMidi;                     // audio thread
    juce::MidiBuffer midiScratch;          // audio thread, reserved at construction
    bool offlineWaitGaveUp = false;        // audio thread
    std::atomic<bool> updatePending { false };
    std::atomic<bool> editorSizeRestored { false };
    std::atomic<bool> programChangePending { false };     // the instrument changed its program
    std::atomic<bool> hostProgramChangePending { false }; // the host did, off the message thread
    std::atomic<bool> programNamesStale { false }; // a rename or a restore: the poll looks
    zor::wrapper::HostUnitHandler hostUnitHandler;
    // The names the wrapper answers: "Program N" while empty (until the instrument is set up).
    juce::CriticalSection programNamesLock;
    juce::StringArray programNames;
    bool instrumentRequested = false;
    std::shared_ptr<Anchor> anchor;
    std::unique_ptr<PollTimer> pollTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZOR3_WrapperAudioProcessor)
};
