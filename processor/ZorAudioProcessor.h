#pragma once

#include "engine/HeldMidi.h"
#include "engine/fx/Q7fxCore.h"
#include "online/DetachableThread.h"
#include "online/HttpExchange.h"
#include "online/JobThreads.h"
#include "online/PatchRequests.h"
#include "online/ServerPatchInfo.h"
#include "processor/HostProgramDisplay.h"
#include "processor/WaitingRestore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ZorCore;
class Q7fxCore;
class ZorEditorControl;
class LoadingThread;
class InstrumentSettings;
class ProgramBank;
namespace ProcessorStateChunk { struct Contents; }

// Short text messages from a hardware switch or encoder source.
class SwitchEncListener
{
public:
    virtual ~SwitchEncListener() = default;
    virtual void switchEncMessageReceived(void* source, const char* message) = 0;
};

// The instrument as the framework sees it: the engine, the five insert effects, the 227
// host parameters, programs and settings, and the listener interface the views follow.
//
// Threads
// - Message thread: construction, program and bank operations, views, settings.
// - Audio thread: processBlock. It never allocates, parses, waits or does I/O. The only
//   lock it touches is the listener lock, and only with a try-lock for the block hand-off.
// - Host threads (plug-in builds): parameter and program changes may arrive on a host's
//   audio thread or any other thread. A restore, a program selection or a rename on a
//   host's thread other than the audio thread is complete when the call returns: it runs
//   on that thread while the message thread waits (MessageThreadAccess), so for its
//   duration that thread counts as the message thread. When the message thread cannot be
//   had without risking a deadlock, the work is left to it as below; a restore left to it
//   waits in waitingRestore, and the message thread lands it before any selection or load
//   of its own. A message thread that has never run (a host that never runs its loop)
//   leaves the work to the host's thread itself.
// - Every change of the current program reaches the host's program display from the
//   message thread (updateHostDisplay with the program-changed detail, from the 10 ms poll).
//
// Who writes the engine and the effects
// - The engine has one ring pair per writing thread. Parameter changes made on the message
//   thread go straight to the engine's message-thread rings. Changes made on any other
//   thread (host automation, which JUCE's VST3 wrapper delivers on the audio thread) only
//   mark the parameter dirty; processBlock forwards the parameter's stored value at the start
//   of the next block through the audio thread's rings. While no block has run for a quarter
//   of a second (audio stopped, offline host), the message thread forwards them itself.
// - The effects work the same way: each has one ring per writing thread. The message thread
//   writes through Q7fxCore::Writer::messageThread, the audio thread (forwarded parameters,
//   MIDI program changes) through Q7fxCore::Writer::audioThread; neither waits for the other.
//   An effect keeps the value of the newer change when both change one parameter.
// - prepareToPlay may come on a host's thread while the message thread writes (edits, or
//   forwarding while no audio runs). The engine and each effect make the two take turns on
//   the message thread's rings, so those keep one writer, and a change is derived either
//   before the new rate, and then replaced by the reset's re-applied values, or at it.
//
// MIDI program changes
// - The message thread keeps a ready-to-apply ProgramSnapshot of every bank program's values
//   (publishProgramSnapshot, whenever the bank changes). A program change seen by processBlock
//   (or requested through requestProgramChange, by a host's thread that cannot have the
//   message thread) is applied at the
//   start of the block from the snapshot: values only, no parsing, no allocation. Only the
//   newest pending change counts. The rest (texts, host parameter values, reference values,
//   PatchMD5, listener calls) is finished on the message thread by completeProgramChange.
//   While no audio runs, the message thread takes a pending request and selects the program
//   itself. Each change carries the generation of selections it belongs to (WaitingRestore):
//   one that a restore or a selection has overtaken is dropped where it would be completed.
class ZorAudioProcessor : public juce::AudioProcessor,
                          public juce::AudioProcessorParameter::Listener,
                          public SwitchEncListener
{
public:
    static constexpr int numEngineParameters = 200;
    static constexpr int numEffects = zor::fx::numChainEffects;
    static constexpr int numEffectParameters = 27;
    static constexpr int totalHostParameters = numEngineParameters + numEffectParameters; // 227
    static constexpr int firstEffectParameter = numEngineParameters;
    static constexpr int scratchBufferSize = 2048;
    // How long an offline render waits for the wave tables: a fresh build on a slow
    // machine. Past it the block is silent, as in real time.
    static constexpr int offlineWaveTableWaitMs = 30000;
    // A MIDI program change can address programs 0..127 only.
    static constexpr int maxSnapshotPrograms = 128;

    //==============================================================================
    // Views register as listeners. Every callback has an empty default body.
    //
    // Threads: audioBlockProcessed comes on the audio thread (under the listener lock, never
    // waited for; it takes no other lock); every other callback comes without the listener
    // lock held, on the message thread, also when the change was made by MIDI or by host
    // automation (then it follows shortly after, from a 10 ms poll), or on a host's thread
    // that holds the message thread's lock (a restore or selection the host asked for).
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void audioBlockProcessed(const juce::AudioBuffer<float>&) {}
        virtual void currentProgramChanged(int32_t /*programIndex*/) {}
        virtual void programOrderChanged() {}
        virtual void programNameChanged(int32_t /*programIndex*/) {}
        virtual void currentProgramDataChanged() {}
        virtual void knobModeChanged(int32_t /*knobMode*/) {}
        virtual void editedStateChanged(bool /*edited*/) {}
        virtual void functionKeyPressed(int32_t /*key*/) {}
        virtual void fxBypassChanged(int32_t /*fxIndex*/, bool /*bypassed*/) {}
        virtual void patchListFetched() {}
        virtual void patchDownloaded(int32_t /*index*/) {}
        virtual void patchDownloadFailed(int32_t /*index*/, const juce::String& /*message*/) {}
        virtual void patchDeleted(const juce::String& /*patchId*/) {}
        virtual void patchDeleteFailed(const juce::String& /*patchId*/, const juce::String& /*message*/) {}
    };

    // The values of one program in display units: the engine's 200, then the effects' 27 in
    // chain order (host numbering).
    struct ProgramValues
    {
        std::array<float, numEngineParameters> engine {};
        std::array<float, numEffectParameters> effects {};
    };

    // Every bank program's values, built on the message thread from the bank (entry i is
    // bank program i; at most maxSnapshotPrograms entries are used).
    struct ProgramSnapshot
    {
        std::vector<ProgramValues> programs;
    };

    ZorAudioProcessor();
    ~ZorAudioProcessor() override;

    //==============================================================================
    // Framework answers

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    // The instrument's editor (from the installed editor factory), or the framework's generic
    // editor when none is installed; no editor until construction has finished.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The plug-in and standalone targets install the instrument's editor here, so that the
    // processor itself never links the interface. Set once, before processors are created.
    using EditorFactory = juce::AudioProcessorEditor* (*) (ZorAudioProcessor&);
    static void setEditorFactory (EditorFactory factory);
    // The open editor when it is the instrument's own; null otherwise. Message thread.
    ZorEditorControl* getEditorControl() const;

    // Program selection (defined with the program-selection code).
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    // The engine program's name; the backup's name while a browser holds one.
    juce::String getCurrentProgramName() const;

    //==============================================================================
    // Programs: tree, loader, presets and program files (ZorAudioProcessorPrograms.cpp).
    // Message thread unless noted.

    // The program as it sounds now: the engine program's texts and values and the
    // effects' values (the PatchMD5 is the one the program was loaded with).
    std::unique_ptr<juce::XmlElement> createCurrentProgramXml() const;
    // Loads a program tree into the engine and the effects; with updateHost also into
    // every host parameter, then currentProgramDataChanged. A tree without effect
    // settings plays with every effect bypassed at its default settings.
    void loadProgramFromXml(const juce::XmlElement& programTree, bool updateHost);
    // Applies one effect settings element (FxName + Parameters) to the effect it names.
    void loadEffectSettings(const juce::XmlElement& effectSettings);
    // Turns the named effect's Bypass on through its host parameter.
    void bypassEffect(const juce::String& effectName);
    // Rebuilds the snapshot MIDI program changes are applied from. Call after every
    // change of programBank (ProgramBank::onBankChanged).
    void rebuildProgramSnapshot();
    // Re-reads the user presets into userPresets.
    void loadUserPresets();
    // Loads a program file as the current program; false when it could not be read.
    bool loadProgramFile(const juce::File& file);
    // Lets the user choose a program file and loads it.
    void loadCurrentProgramWithUI();
    // The constructor's program steps, in order: factory programs and default effect
    // settings, user presets, the bank (not forced), then program 0. Call once, after
    // setupParameters and with the instrument settings open.
    void initialisePrograms();
    // The bank's program count as last seen on the message thread, for hosts that ask
    // for getNumPrograms on their audio thread while the bank may be replaced.
    std::atomic<int32_t> bankProgramCount { 0 };
    // End of the program declarations.

    //==== Program bank and instrument settings: begin (ProgramBankProcessor.cpp,
    //     InstrumentSettingsProcessor.cpp). Message thread.
    // Construction: openInstrumentSettings() at the settings step, loadFactoryPrograms()
    // with the default effect settings, reloadProgramBank (false) before program 0 is
    // selected. Destruction: closeInstrumentSettings() first.
    void openInstrumentSettings();
    void closeInstrumentSettings();
    void loadFactoryPrograms();
    // The bank file's location (no file when no container is available); may switch the
    // iCloud setting off when iCloud is not available.
    juce::File getProgramBankLocation();
    // Re-reads the bank file when forced, when no bank is held or when the file is newer.
    void reloadProgramBank(bool force);
    // Replaces the bank with the factory programs and writes it. False when the bank file
    // could not be written: the bank is then as it was, and the player must be told.
    bool createDefaultProgramBank();
    void saveProgramBank();
    // Stores the current program into a slot (its author becomes the user name when it no
    // longer matches its PatchMD5) and writes the bank. False when it was not stored (no
    // such slot, no room in the bank file, a bank file that could not be written): the bank
    // is then unchanged in memory and on disk, and the player must be told.
    bool storeCurrentProgram(int slot);
    // Moves the rows as a block before insertIndex, writes the bank, tells the listeners;
    // returns the rows the programs occupy now. When the bank file could not be written the
    // order stays as it was, no listener is called, the rows come back as given and
    // `written` (when given) is false, so the caller can tell the player.
    juce::SparseSet<int> movePrograms(const juce::SparseSet<int>& rows, int insertIndex, bool* written = nullptr);
    // Where the program at `index` stands after that move in a bank of `numPrograms`.
    static int indexAfterMove(const juce::SparseSet<int>& rows, int insertIndex, int index, int numPrograms);
    juce::String getBankProgramAuthor(const juce::XmlElement* bank, int index) const;
    juce::String getBankProgramComment(const juce::XmlElement* bank, int index) const;
    static juce::String getProgramElementText(const juce::XmlElement& program, juce::StringRef element);
    juce::int64 getBankFileTime() const;
    void setUserName(const juce::String& name);
    void setTripKey(const juce::String& key);
    // Lower-case hex MD5 of the trip key; empty while no trip key is set.
    const juce::String& getTripKeyDigest() const noexcept { return tripKeyDigest; }
    bool isIcloudSyncEnabled() const;
    void setIcloudSyncEnabled(bool enabled);
    void setLanguage(const juce::String& code, bool persist);

    struct BankServices;
    struct BankServicesDeleter { void operator()(BankServices*) const; };
    std::unique_ptr<BankServices, BankServicesDeleter> bankServices;
    ProgramBank* getProgramBankHelper();
    //==== Program bank and instrument settings: end

    //==== Online patch library: begin (ZorAudioProcessorOnline.cpp). Message thread unless
    //     noted. The patch arrays are touched on the message thread only: the fetch thread
    //     hands its finished list over to it. No call here waits for the network.

    // Downloads the patch list on a thread named "FetchPatchDataThread"; started by the
    // browsers through fetchPatchListIfDue. The fetch reaches the processor only through a
    // weak reference on the message thread, so it may outlive it.
    class FetchPatchDataThread
    {
    public:
        explicit FetchPatchDataThread(ZorAudioProcessor& owner);
        ~FetchPatchDataThread();
        // Starts a fetch unless one is running.
        void start();
        // Cancels a running fetch and waits for it to end (a few milliseconds: the request
        // and the reading of its reply both stop at once), at most until `deadline`; a fetch
        // still running then is let go and ends on its own without posting anything. True
        // when no fetch runs any more.
        bool stop(zor::online::StopDeadline deadline);
        bool isThreadRunning() const;

    private:
        // The fetch, on its own thread.
        static void run(juce::WeakReference<ZorAudioProcessor> processor, zor::online::CancelToken cancel);

        ZorAudioProcessor& processor;
        zor::online::CancelToken cancel;
        zor::online::DetachableThread thread;
    };

    static constexpr juce::int64 patchListRefetchMs = 299999;

    // Starts the fetch when more than patchListRefetchMs have passed since the last fetch
    // that left records; true when it was started.
    bool fetchPatchListIfDue();
    void setPatchFilter(const juce::String& text);
    void sortPatchList(const juce::String& columnKey, bool ascending);
    // Posts one patchListFetched call to the listeners.
    void tellListenersFetchedCompleted();
    // Gathers what an upload sends (sets the program's author to the user name first).
    zor::online::PatchUpload prepareUpload();
    // What an upload's thread reads besides its PatchUpload: the cancel of the processor's
    // requests (stopOnlineActivity cancels it) and a weak reference back to the processor,
    // followed on the message thread only. Taken on the message thread with prepareUpload,
    // it lets the upload's thread run on without ever touching the processor, which may be
    // gone before the reply comes.
    struct UploadLink
    {
        zor::online::CancelToken stopped;
        juce::WeakReference<ZorAudioProcessor> processor;
    };
    UploadLink getUploadLink() const;
    // Sends a gathered upload on the calling thread (any thread but the message thread: the
    // upload task's). Stopped by `cancel` or by the processor; shows its error alerts on the
    // processor's editor unless stopped, then calls onFinished (on the calling thread).
    static void sendUpload(const zor::online::PatchUpload& upload, const UploadLink& link,
                           std::function<void(bool)> onFinished, const zor::online::CancelToken& cancel = {});
    // Downloads (in the background) the program text of the filteredPatches record; reports
    // patchDownloaded or patchDownloadFailed on the message thread.
    void downloadServerPatchData(int filteredIndex);
    void loadServerPatch(int filteredIndex);
    // Deletes the record's patch at the service (in the background); reports patchDeleted or
    // patchDeleteFailed on the message thread.
    void deleteServerPatch(int filteredIndex);
    // Any thread: shows an OK alert on the open editor's view (dropped when none is open or
    // the processor is gone by then).
    static void showServerErrorToUser(juce::WeakReference<ZorAudioProcessor> processor, const juce::String& title,
                                      const juce::String& message);
    // Cancels the fetch and every request in flight and waits for them to return, within
    // zor::online::threadStopWaitMs for them all; a thread still running then is let go.
    // Later requests start afresh (tests).
    void stopOnlineActivity();
    // The same as the processor goes: the pool takes no more jobs, and its threads are ended
    // within the same one bound, so a stuck request holds the close once (destruction).
    void endOnlineActivity();

    FetchPatchDataThread fetchThread { *this };
    zor::online::PatchArray allPatches;
    zor::online::PatchArray filteredPatches;
    std::atomic<juce::int64> lastPatchFetchMs { 0 };
    juce::String patchSearchText;
    zor::online::CancelToken onlineCancel;
    std::unique_ptr<zor::online::JobThreads> onlineJobs;
    juce::WeakReference<ZorAudioProcessor> onlineSelf;  // made by the constructor
    //==== Online patch library: end

    // Plug-in state (defined with the state-chunk code).
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // A state a host handed over on its own thread waits here until the message thread
    // has landed it; a save asked for meanwhile returns it, so a host that saves right
    // after restoring never gets the old state back. A program change asked for meanwhile
    // (MIDI, a host) is newer than the restore and waits until it has landed.
    WaitingRestore waitingRestore;
    // Message thread: lands a state still waiting for it (it is older than what the caller
    // is about to do). Every message-thread entry that selects or loads a program calls it.
    void landWaitingRestore();

    //==============================================================================
    // Host parameters

    // Creates the 227 host parameters (called once by the constructor).
    void setupParameters();
    // Host index of the first parameter of the effect with this exact name, or -1.
    int getFxParameterBase(const juce::String& fxName) const;
    // Host parameter `index` (0..226) or null.
    juce::RangedAudioParameter* getHostParameter(int index) const;
    // The stored value of host parameter `index` in display units (0 for an unknown index).
    // Reads one atomic; safe on any thread.
    float getHostParameterValue(int index) const;
    // Sets host parameter `index` to a display-unit value and notifies the host (and so
    // routes it). Message thread.
    void setHostParameterValue(int index, float displayValue);
    // The current value of host parameter `index` as the engine or effect holds it.
    float getCurrentValue(int index) const;
    // Value text of the host parameter at index for a display-unit value, as the host sees it.
    juce::String getHostValueText(int index, float displayValue) const;

    // Parameter listener: routes to engine or effects and updates the edited state.
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    //==============================================================================
    // Edited state

    // Recomputes every edited flag and the name flag from the current values; calls no
    // listener; returns `edited`. Message thread.
    bool updateEditedState();
    // Takes the current engine and effect values and program name as the reference of the
    // selected program and clears the edited state (no listener call). Message thread.
    void takeReferenceFromCurrentProgram();
    // Recomputes the name flag after a rename and tells the listeners. Message thread.
    void programNameEdited();
    bool isEdited() const noexcept { return edited.load(); }
    bool isParameterEdited(int index) const noexcept;

    //==============================================================================
    // Global effect bypass (instrument settings, not programs)

    // Stores the flag for 0..4 (other indices store nothing), then tells the listeners.
    void setFxBypass(int fxIndex, bool bypassed);
    // False for an index outside 0..4.
    bool getFxBypass(int fxIndex) const noexcept;

    //==============================================================================
    // Listeners

    // Message thread (or a thread holding its lock), like every walk but the audio thread's.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // Calls `f` on every listener in list order. Message thread (or a thread holding its
    // lock). Each entry is read under the listener lock, which is not held while the
    // listener runs (see listenerLock). A listener removed during the walk, by itself or by
    // another, shifts the entries after it: removeListener moves the walk's position back
    // with them, so every listener still registered is called once and one removed before
    // its turn is not called. Allocates nothing.
    template <typename Callback>
    void callListeners(Callback&& f)
    {
        const ListenerWalk walk(*this);
        while (auto* listener = walk.next())
            f(*listener);
    }
    int getNumListeners() const;

    void setKnobMode(int mode);
    void setMobileEditor(bool mobile);
    // The open editor's current main view; null when no editor is open.
    juce::Component* getEditorComponent();

    void switchEncMessageReceived(void* source, const char* message) override;

    //==============================================================================
    // Real-time program changes

    // Message thread: replaces the snapshot the audio thread applies program changes from.
    void publishProgramSnapshot(std::unique_ptr<ProgramSnapshot> snapshot);
    // Number of programs in the published snapshot (0 when none). Message thread.
    int getSnapshotProgramCount() const;
    // A copy of one program's values from the snapshot (zeros for an unknown index).
    // Message thread.
    ProgramValues getSnapshotProgram(int index) const;
    // Any thread: asks the audio thread to apply bank program `index` at its next block;
    // replaces an earlier request that has not been applied yet.
    void requestProgramChange(int index);
    // Message thread, after the audio thread has applied bank program `index` from the
    // snapshot: loads its texts, pushes the values to the host parameters, takes the
    // reference, refreshes the PatchMD5 and calls currentProgramChanged,
    // currentProgramDataChanged and editedStateChanged. With `keepLaterEdits`, the edits a
    // host's thread made since the change was asked for keep their values (they are newer
    // than the program) and count as edits of it. (Defined with program selection.)
    void completeProgramChange(int index, bool keepLaterEdits = false);

    // Message thread: runs the work the audio thread and host threads have handed over
    // (finished program changes, deferred edited-state updates). Polled every 10 ms; tests
    // call it directly.
    void handleDeferredWork();

    // True while the wave tables are not ready (the block callback outputs silence).
    bool isLoadingWaveTables() const;
    // Offline rendering: waits for the tables, at most offlineWaveTableWaitMs once per
    // processor; true when they are ready.
    bool waitForWaveTablesOffline();
    // Real time while loading, heldMidi keeps what the blocks' MIDI set up; the first
    // block that plays replays it before its own MIDI.
    void replayHeldMidi() noexcept;

    // The output limit: -1..1, and a sample that is not a number becomes 0.
    static float limitSample(float x) noexcept;

    //==============================================================================
    // Members (the views and the other processor parts use them directly)

    std::atomic<bool> constructed { false };
    std::unique_ptr<ZorCore> engine;
    juce::OwnedArray<Q7fxCore> effects; // chain order: Phaser, Chorus, Delay1, Delay2, Reverb
    std::array<std::atomic<bool>, numEffects> fxBypass {};
    std::array<std::atomic<bool>, numEffects>& fxBypassFlags = fxBypass;
    std::unique_ptr<LoadingThread> loadingThread;
    HeldMidi heldMidi;                      // audio thread
    bool offlineWaitGaveUp = false;         // audio thread
    std::unique_ptr<juce::XmlElement> factoryPrograms;
    std::unique_ptr<juce::XmlElement> userPresets;
    std::unique_ptr<juce::XmlElement> programBank;
    std::array<std::unique_ptr<juce::XmlElement>, numEffects> defaultEffectSettings;
    std::atomic<int32_t> currentProgram { 0 };
    std::atomic<bool> edited { false };
    std::atomic<bool> nameChanged { false };
    std::atomic<bool> parametersEdited { false };
    int32_t numHostParameters = 0;
    std::vector<float> referenceValues;                        // message thread
    std::unique_ptr<std::atomic<bool>[]> editedFlags;          // numHostParameters entries
    juce::String referenceName;                                // message thread
    std::vector<float> scratchBuffer;                          // scratchBufferSize floats
    std::unique_ptr<juce::XmlElement> browsingBackup;
    std::atomic<bool> browsingBackupActive { false };
    std::atomic<bool> midiProgramChangeFilter { false };
    bool mobileEditor = false;
    int32_t mobileEditorSize = 1;
    int32_t desktopEditorSize = 5;
    int32_t editorWidth = -1;
    int32_t editorHeight = -1;
    int32_t knobMode = 1;
    bool backgroundAudio = false;
    // Guards `listeners` (recursive, priority inheritance). Lock order: the framework's locks
    // come before it, never after. The framework holds its active-editor lock while it
    // creates the editor, whose views register here, and a parameter's listener lock while
    // it tells that parameter's listeners, this processor among them, which tells its own.
    // So nothing that may take a framework lock runs while this lock is held: the walks read
    // the list under it and call each listener without it, and the audio thread's block
    // hand-off (which holds it, never waiting for it) only feeds visualisers.
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    // One walk of callListeners under way: the position of the next entry it calls, kept in
    // step with removals. The walks under way form a list through the walks themselves
    // (each lives on its walker's stack), so a walk allocates nothing. Guarded by
    // listenerLock.
    class ListenerWalk
    {
    public:
        explicit ListenerWalk(ZorAudioProcessor& owner);
        ~ListenerWalk();
        // The next listener to call, or null at the end.
        Listener* next() const;

    private:
        friend class ZorAudioProcessor;
        ZorAudioProcessor& processor;
        mutable int position = 0;
        ListenerWalk* outer = nullptr;
        JUCE_DECLARE_NON_COPYABLE(ListenerWalk)
    };
    ListenerWalk* listenerWalks = nullptr;
    std::unique_ptr<InstrumentSettings> settings;
    juce::String userName, tripKey, tripKeyDigest, language;
    std::atomic<bool> updateCheckStarted { false };

private:
    class DeferredWorkTimer;

    // The message thread, or a host's thread that holds its lock (MessageThreadAccess).
    bool isMessageThread() const;
    // The thread in the block callback, or a host's real-time thread.
    bool isAudioThread() const;
    // A host's thread other than the audio thread: runs `work` with the message thread's
    // lock held, after any state still waiting for the message thread (which is older);
    // false when the lock could not be had (the caller falls back to deferring).
    bool runForHostThread(const std::function<void()>& work);
    // A host's thread that cannot have the message thread: the restore waits for it
    // (pendingState), while how MIDI is read changes at once. (Defined with the state.)
    void handOverState(const void* data, int sizeInBytes);
    // The settings that decide how MIDI is read: the program-change filter and the breath,
    // vibrato and glide controllers. Atomics, so any thread.
    void applyMidiSettings(const ProcessorStateChunk::Contents& state);
    // The restore of a chunk already read; `handedOver` for a state that waited for the
    // message thread. Message thread, or a thread holding its lock.
    void applyState(ProcessorStateChunk::Contents& state, bool handedOver);
    // Message thread (or a thread with its lock): selects bank program `index` at once. With
    // `keepLaterEdits`, for a host's thread's selection, the edits made since it was asked
    // for keep their values.
    void selectProgram(int index, bool keepLaterEdits);
    // A host parameter a host's thread changed since a program change was asked for: its
    // value, and the program's own value of it.
    struct LaterEdit
    {
        int index;
        float value;
        float programValue;
    };
    // loadProgramFromXml on the message thread, for the loads that are part of a selection
    // or a restore (which have landed a waiting restore already, or are landing one).
    // `laterEdits` (indices and values filled in) replace the tree's values; their program
    // values are filled in.
    void loadProgramTree(const juce::XmlElement& tree, bool updateHost, std::vector<LaterEdit>* laterEdits = nullptr);
    // Message thread: the host's edits made since the last program change was asked for, with
    // their current values. The marks stay until the next request or selection: a change
    // completed now may have been overtaken by a newer one whose completion needs them too.
    std::vector<LaterEdit> editsSinceProgramRequest() const;
    void routeParameter(int index, float value, bool onAudioThread);
    void markDirty(int index);
    // Any thread: the edits made so far are older than a program change now asked for.
    void forgetEditsBeforeProgramRequest();
    // Every host parameter goes to the engine again with its stored value (next block, or
    // the message thread while no audio runs): after the audio thread applied a program
    // change that a newer restore or selection then replaced.
    void markAllParametersDirty();
    void forwardDirtyParameters(bool onAudioThread);
    void applyPendingProgramChange();
    void handBlockToListeners(juce::AudioBuffer<float>& buffer);
    static bool valuesDiffer(float a, float b) noexcept;
    // Sets each parameter's edited flag from its value as `valueOf` reads it against the
    // reference, then the parameters' flag and `edited` (with the name flag as it stands);
    // returns `edited`. Calls no listener. Message thread.
    bool compareWithReference(float (ZorAudioProcessor::*valueOf)(int) const);

    std::vector<juce::RangedAudioParameter*> hostParameters;   // host order, not owned
    // Parameters changed on a non-message thread, waiting for the audio thread.
    static constexpr int dirtyWords = (totalHostParameters + 31) / 32;
    std::array<std::atomic<uint32_t>, dirtyWords> dirtyParameters {};
    // Parameters a host's thread (its audio thread included) changed since a program change
    // was last asked for, forwarded or not: newer than that program, they outlive its values
    // where the audio thread applies them and where the message thread completes the change.
    std::array<std::atomic<uint32_t>, dirtyWords> editedSinceProgramRequest {};
    // Edited state to recompute and report on the message thread.
    std::atomic<bool> editedStateDirty { false };
    // When the last block started (millisecond counter); while no block runs the message
    // thread forwards the marked parameters itself.
    std::atomic<uint32_t> lastBlockMs { 0 };
    static constexpr uint32_t audioIdleMs = 250;

    // Program snapshot, published by the message thread, read by the audio thread.
    std::atomic<ProgramSnapshot*> snapshot { nullptr };
    std::atomic<bool> audioReadingSnapshot { false };
    // Program changes with the generation they belong to (WaitingRestore::tag), or none.
    std::atomic<int64_t> pendingProgramChange { WaitingRestore::none };  // requested, not yet applied
    std::atomic<int64_t> appliedProgramChange { WaitingRestore::none };  // applied, waiting for the message thread


    std::unique_ptr<DeferredWorkTimer> deferredWorkTimer;
    // The thread in the block callback while it runs (for telling a host's audio thread
    // apart).
    std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr };
    // The current program changed: the host's program display is updated from the
    // message thread (handleDeferredWork).
    std::atomic<bool> hostProgramDisplayStale { false };
    // What that display was given, for telling the host's echo of it from a selection.
    HostProgramDisplay hostProgramDisplay;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZorAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZorAudioProcessor)
};
