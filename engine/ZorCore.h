#pragma once

#include "engine/ParameterInfo.h"
#include "engine/ZorRing.h"
#include "engine/dsp/VoiceDsp.h"
#include "engine/wavetable/WaveTableBank.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// One monophonic voice of the instrument: parameter model, command rings, MIDI and
// controller handling, and the sample loop.
//
// Threads. Every change reaches the render state through lock-free rings that only the
// audio thread reads. Each writing thread owns its own pair of rings (values and events),
// chosen by the `Writer` argument: the message thread (parameter edits, program loads,
// on-screen keyboards) and the audio thread (incoming MIDI, a program change started by
// MIDI). Both pairs are drained at every 64-sample tick in time order. A caller must pass
// the writer of the thread it runs on; two threads never share a pair.
//
// A host may prepare (setSampleRate, reset) on a thread of its own while the message thread
// writes. Preparing writes the message thread's pair too, and the rates and tables that the
// message thread's conversions read, so the two take turns: every call with the message
// thread's writer, and every prepare, runs whole under one lock. A conversion is therefore
// made entirely before a prepare (whose re-applied values then follow it in the ring) or
// entirely after it, at the new rate. The audio thread never takes that lock: its writer has
// a pair of its own, and a prepare never overlaps a block.
class ZorCore
{
public:
    static constexpr int numParameters = 200;
    static constexpr int numModSources = 56;
    static constexpr int numModDestinations = 45;
    static constexpr int numModSlots = 8;
    static constexpr int numEnvelopes = 4;
    static constexpr int numLfos = 2;
    static constexpr int numOscillators = 4;
    static constexpr int numRampSlots = 16;
    static constexpr uint32_t queueSize = 8192;
    static constexpr int controlTickSamples = 64;

    using Writer = RingWriter;

    //==============================================================================
    // Vocabulary

    struct ModSourceInfo
    {
        const char* name;
        const char* id;
        float scale;
        float offset;
    };

    struct ModDestinationInfo
    {
        const char* name;
        const char* id;
        float depthScale;
        float offset;
    };

    struct Program
    {
        float values[numParameters] {};
        std::string name;
        std::string author;
        std::string comment;
        std::string patchMD5;
    };

    static const ParameterInfo parameterInfo[numParameters];
    static const char* const filterTypeName[4];
    static const char* const filterConnectName[3];
    static const char* const lfoWaveformName[3];
    static const char* const glideModeName[2];
    static const char* const breathSubModName[5];
    static const char* const lfoBeatName[23];
    static const char* const oscWaveform2Name[62];
    static const char* const modSourceName[numModSources];
    static const char* const modDestinationName[numModDestinations];
    static const ModSourceInfo modSourceInfo[numModSources];
    static const ModDestinationInfo modDestinationInfo[numModDestinations];

    // Conversion shared with tests: the filter cutoff curve (knob 0..10 to semitones).
    // The shelving equalisers' coefficients come from zor::dsp::OutputStage.
    static float cutoffCurve(float knob);

    // Text of a value as stored in programs ("10.00", "On", "LPF24", "-12"); empty for
    // an index of 200 or more.
    static std::string getParameterValueString(unsigned index, float value);
    // A List parameter's value-name table and its size; null and 0 for anything else.
    static const char* const* getParameterValueStringArray(unsigned index, unsigned* count);

    //==============================================================================
    // Ring entries and ramps

    struct DataQueueEntry
    {
        void* target = nullptr;       // a 32-bit or pointer-sized render field
        void* pointerValue = nullptr; // not null: a re-wiring, stored into target
        uint32_t valueBits = 0;       // else these bits are stored into target
        uint32_t sampleTime = 0;
    };

    struct EventQueueEntry
    {
        uint32_t sampleTime = 0;
        int32_t channel = 0;
        int32_t note = 0;
        int32_t velocity = 0;         // 0 is a note off
        float* rampTarget = nullptr;  // not null: a ramp command
        float rampValue = 0.0f;
        float rampSeconds = 0.0f;
    };

    struct RampSlot
    {
        float* target = nullptr;
        float endValue = 0.0f;
        float step = 0.0f;
        int32_t remainingSamples = 0;
    };

    using DataRing = ZorRing<DataQueueEntry, queueSize>;
    using EventRing = ZorRing<EventQueueEntry, queueSize>;

    //==============================================================================
    // Life cycle (message thread unless noted)

    ZorCore();
    ~ZorCore();
    ZorCore(const ZorCore&) = delete;
    ZorCore& operator=(const ZorCore&) = delete;

    // Never while a block renders. Any thread; they wait for a message-thread call that is
    // under way on another thread (see above).
    void setSampleRate(double rate);
    void reset();

    // Message thread: the whole program, texts included.
    void setProgram(const Program& newProgram);
    // Audio thread (a program change started by MIDI): the 200 values only, through the
    // audio thread's rings; allocates nothing. The texts follow on the message thread.
    void applyProgramValues(const float* values);

    void setProgramName(const std::string& text);   // line feeds removed
    void setProgramAuthor(const std::string& text); // cut before the first line feed

    // Reference pitch, limited to 435..445 Hz; writes a4Frequency and tuningOffset together.
    void setA4Frequency(double hz);

    //==============================================================================
    // Parameters: clamp, store in `program`, convert and queue for the audio thread.
    // Non-finite values change nothing.
    void setParameterValue(unsigned index, float value, Writer writer = Writer::messageThread);

    // The stored value of a parameter (0 for an index of 200 or more), read whole: either
    // writer may be storing it. Any thread.
    float getStoredValue(unsigned index) const noexcept;
    // The program with its values read whole (see getStoredValue). The texts belong to the
    // message thread, so this is for the message thread.
    Program copyProgram() const;

    //==============================================================================
    // MIDI. The block callback passes its messages with Writer::audioThread (the default);
    // the on-screen keyboards call with Writer::messageThread and sample time 0.
    void handleMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, uint32_t sampleTime,
                           Writer writer = Writer::audioThread);
    void handleController(int number, int value, uint32_t sampleTime, Writer writer = Writer::audioThread);

    //==============================================================================
    // Audio thread. The inputs feed the external-input waveforms and may alias the outputs.
    void renderBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples);

    // Audio thread: take the due entries of both writers' rings.
    void processEvents(uint32_t upToSample);
    void processDataEntries(uint32_t upToSample);
    void noteOff(int note);
    void startRamp(float* target, float value, float seconds);
    void advanceRamps();
    void releaseFinishedRamps();

    // Writer thread: a pointer re-wiring at sample time 0.
    void queuePointer(void* target, void* pointer, Writer writer = Writer::messageThread);

    //==============================================================================
    // Public state

    // Written by setSampleRate; read by the writers' conversions (in their turn) and the
    // audio thread.
    double sampleRate = 44100.0;
    // The same rate for any other thread (the wave-table loading thread asks for it).
    std::atomic<double> publishedSampleRate { 44100.0 };
    int32_t oversampling = 4;
    double tempo = 120.0;
    int32_t tailLength = 8821; // samples rendered after the voice falls silent

    // Reference pitch and its offset in semitones, written together by setA4Frequency.
    std::atomic<float> a4Frequency { 440.0f };
    std::atomic<float> tuningOffset { 0.0f };

    // Written on the message thread by setProgram, the name and author setters and the
    // owners of the comment and digest; `values` also by the setters of either writer.
    Program program;

    // Controller assignment (settings, plug-in state).
    std::atomic<int32_t> breathCC { 2 };
    std::atomic<int32_t> vibratoCC { 1 };
    std::atomic<int32_t> glideCC { 5 };

    // Indicator values: the last received controller values.
    std::atomic<int32_t> pitchBendValue { 0 };     // -8192..8191
    std::atomic<int32_t> breathValueMsb { 0 };
    std::atomic<int32_t> breathValueLsb { 0 };
    std::atomic<int32_t> vibratoValue { 0 };
    std::atomic<int32_t> glideValue { 0 };
    std::atomic<int32_t> glideSwitchValue { 127 };

    // Vibrato after its 2 Hz high-pass and smoothing (-1..1), published every tick.
    std::atomic<float> filteredVibrato { 0.0f };

    // LFO indicator: the audio thread accumulates, the LFO page reads and restarts.
    std::atomic<float> lfoActivitySum[numLfos] {};
    std::atomic<int32_t> lfoActivityCount[numLfos] {};
    std::atomic<float> lfoActivityAverage[numLfos] {};

    //==============================================================================
    // Render state. Public for the voice DSP and for tests; only the audio thread
    // writes it while blocks render.

    struct Envelope
    {
        int32_t stage = 4; // 0 attack, 1 decay, 2 sustain, 3 release, 4 idle
        float countdown = 1.0f;
        float output = 0.0f;
        float attackStart = 0.0f;
        float releaseStart = 0.0f;
        float attack = 0.0f;  // settings 0..1
        float decay = 0.0f;
        float release = 0.0f;
        float sustain = 0.0f; // ramped
        int32_t retrigger = 0;
    };

    struct Lfo
    {
        float phase = 0.0f;
        float increment = 0.0f;
        float sawWeight = 1.0f;
        float triangleWeight = 0.0f;
        float squareWeight = 0.0f;
        int32_t keySync = 0;
        float output = 0.0f;
    };

    struct ModSlot
    {
        const float* source1 = nullptr;
        float scale1 = 1.0f;
        float offset1 = 0.0f;
        const float* source2 = nullptr;
        float scale2 = 1.0f;
        float offset2 = 0.0f;
        float* destination = nullptr;
        float destinationScale = 0.0f;
        float destinationOffset = 0.0f;
        float depth = 0.0f; // ramped
    };

    struct ControlState
    {
        float rawBreath = 0.0f, breath = 0.0f;
        float rawVibrato = 0.0f, vibrato = 0.0f;
        float rawGlide = 0.0f, glide = 0.0f;
        float rawPitchBend = 0.0f, pitchBend = 0.0f;
        float velocity = 0.0f, smoothedVelocity = 0.0f;
        float rawGate = 0.0f, gate = 0.0f;
        int32_t glideSwitch = 1;

        float filteredVibrato = 0.0f;
        float vibratoX1 = 0.0f, vibratoY1 = 0.0f;

        float glidePitch = 60.0f, glideTarget = 60.0f;
        float glideDistance = 0.0f, glideDirection = 0.0f;
        float masterPitch = 60.0f;

        float bendRange = 2.0f;
        float transpose = 0.0f;
        float masterTune = 0.0f;
        float glideSpeed = 0.0f;
        float glideMinimumSpeed = 0.0f;
        int32_t glideEnable = 1;
        int32_t glideMode = 0; // 0 Time, 1 Rate
        float analog = 0.0f;

        int32_t heldNotes[128] {};
        int32_t heldCount = 0;
        int32_t currentNote = 60;
    };

    ControlState control;
    Envelope envelopes[numEnvelopes];
    Lfo lfos[numLfos];
    ModSlot modSlots[numModSlots];
    // Destination accumulators indexed by destination number; entry 0 is scratch.
    float modAccumulator[numModDestinations] {};

    // The signal path: oscillators, filters, filter 3, amplifiers and output stage. The
    // setters write and ramp its settings; it keeps its own rate tables.
    zor::dsp::VoiceDsp voice;
    zor::dsp::VoiceControls voiceControls;

    // This engine's share of the process-wide wave tables; the processor's loading thread
    // takes it, destruction gives it back.
    WaveTableBank::User waveBankUser;

    static int getWaveCacheDirectory(char* buffer);
    static bool loadWave(std::string& error);
    static bool saveWaveCache(std::string& error);

    // Control rate tables. Every interpolated table carries a guard entry past its last
    // point, so that an index at the top of the range never reads outside.
    struct RateTables
    {
        float attackTime[102] {};
        float decayTime[102] {};
        float lfoSpeed[102] {};
        float glideRate[101] {};
    };
    const RateTables& getRateTables() const noexcept { return *tables; }

    // Filtered-vibrato high-pass and smoothing coefficients.
    float vibratoA = 0.0f, vibratoK = 0.0f, vibratoQ = 0.0f;

    // Smoothing times in seconds, read by the MIDI handler on its own thread.
    std::atomic<float> gateOpenSeconds { 0.002f };
    std::atomic<float> gateCloseSeconds { 0.015f };
    std::atomic<float> pitchBendSeconds { 0.005f };
    std::atomic<float> breathSeconds { 0.012f };
    std::atomic<float> glideSeconds { 0.005f };

    // Render stays silent until the shared wave tables are ready. Tests and tools that
    // look only at control values may clear this; the oscillators are then silent.
    bool waitForWaveTables = true;

    // For tests and diagnostics.
    int32_t getTailCountdown() const noexcept { return tailCountdown; }
    bool isActivityPending() const noexcept { return activity.load(std::memory_order_relaxed); }
    const RampSlot& getRampSlot(int i) const noexcept { return ramps[i]; }
    uint32_t pendingDataEntries(Writer w) const noexcept { return dataRing(w).pending(); }
    uint32_t pendingEvents(Writer w) const noexcept { return eventRing(w).pending(); }
    // Address of a modulation source's raw value (scratch constants for 0).
    const float* modSourceAddress(int source, bool secondSource) const noexcept;

    // Pushes used by the setters; false when the ring was full. A change a full ring
    // could not take is made up at the next drain (see makeUpDroppedChanges).
    bool queueValue(void* target, float value, Writer writer);
    bool queueInt(void* target, int32_t value, Writer writer);
    bool queueRamp(float* target, float value, float seconds, Writer writer);

private:
    // The message thread's turn (see the class comment); an empty lock for other writers.
    std::unique_lock<std::recursive_mutex> turnOf(Writer w);

    DataRing& dataRing(Writer w) noexcept { return w == Writer::audioThread ? *audioData : *messageData; }
    EventRing& eventRing(Writer w) noexcept { return w == Writer::audioThread ? *audioEvents : *messageEvents; }
    const DataRing& dataRing(Writer w) const noexcept { return w == Writer::audioThread ? *audioData : *messageData; }
    const EventRing& eventRing(Writer w) const noexcept { return w == Writer::audioThread ? *audioEvents : *messageEvents; }

    // The setters' conversions of a stored, clamped value; the pushes go to `writer`'s
    // rings, or straight into the render state for makeUpDroppedChanges.
    void convertParameter(unsigned index, float x, Writer writer);
    // Audio thread, after a drain (at a control tick, and at a block's end): when a
    // setter's entry was dropped by a full ring since, every stored value is converted
    // again and written directly (ramped ones as ramps). At the first tick after the
    // drop this comes before any sample is rendered with the older entries the full ring
    // still held, so a note that starts there starts on the stored values, as it would
    // have with room in the ring. Entries pushed meanwhile are newer and are taken after
    // it.
    void makeUpDroppedChanges();
    // Writer of makeUpDroppedChanges: no ring, the audio thread writes the targets.
    static constexpr Writer directWrite = static_cast<Writer>(-1);

    bool pushData(const DataQueueEntry& e, Writer writer);
    static void applyDataEntry(const DataQueueEntry& e);

    void computeRateTables();
    void applyValues(const float* values, Writer writer);
    void resetRenderState();
    void applyEvent(const EventQueueEntry& e);
    void noteOn(int note, int velocity);
    void restartEnvelope(Envelope& env);
    void stepLfos();
    void stepControl();
    void collectActiveModSlots();
    void reportDroppedRewirings();

    // Setter groups, one per section of the voice.
    void setOscillatorParameter(unsigned index, float x, Writer w);
    void setFilterParameter(unsigned index, float x, Writer w);
    void setEnvelopeParameter(unsigned index, float x, Writer w);
    void setLfoParameter(unsigned index, float x, Writer w);
    void setModParameter(unsigned index, float x, Writer w);
    void setPitchParameter(unsigned index, float x, Writer w);
    void setOutputParameter(unsigned index, float x, Writer w);
    void setSmoothingParameter(unsigned index, float x);
    void queueRewire(void* target, const void* pointer, Writer w);
    void queueRouting(int32_t* target, int32_t value, Writer w);
    void reportDroppedRewiring(Writer w);
    void queueLfoIncrement(int lfo, Writer w);

    // Held by every call with the message thread's writer and by setSampleRate and reset.
    // Recursive: a prepare and a program load set every parameter inside their turn.
    std::recursive_mutex messageWriterTurn;

    std::unique_ptr<DataRing> messageData, audioData;
    std::unique_ptr<EventRing> messageEvents, audioEvents;
    std::unique_ptr<RateTables> tables;

    RampSlot ramps[numRampSlots];
    float rampScratch = 0.0f;
    // Bit i set while ramps[i] has samples left, so that a sample without a moving ramp
    // costs one test.
    uint32_t movingRamps = 0;

    // The slots that can change an accumulator (a real destination, and a depth that is
    // not 0 or is ramping), in slot order. Collected at every control tick after the rings
    // are drained: wiring, depths and depth ramps change only in the drains, at a block's
    // end and in a reset, all of which come before the next tick. A slot left out would
    // add a finite value times 0, so the sums keep their bits.
    ModSlot* activeModSlots[numModSlots] {};
    int32_t numActiveModSlots = 0;

    // Activity: set by every note message (any writer), cleared by the audio thread.
    std::atomic<bool> activity { false };
    // Re-wirings dropped on the audio thread; reported from the message thread.
    std::atomic<int32_t> droppedRewirings { 0 };
    // Set by a setter whose entry a full ring dropped (either writer); taken by
    // makeUpDroppedChanges.
    std::atomic<bool> changesDropped { false };

    int32_t tailCountdown = 0;
    float tickTuningOffset = 0.0f; // tuningOffset as taken at the last tick
    bool allEnvelopesIdle = true;

    // Constant source values for an empty modulation slot.
    float constantZero = 0.0f;
    float constantOne = 1.0f;
};
