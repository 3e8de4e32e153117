#include "processor/ZorAudioProcessor.h"

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"
#include "engine/fx/EffectChain.h"
#include "engine/wavetable/LoadingThread.h"
#include "engine/wavetable/WaveTableBank.h"
#include "online/MessageThreadPost.h"

#include "processor/EditorControl.h"
#include "processor/InstrumentSettings.h"
#include "processor/MessageThreadAccess.h"
#include "processor/parameters/HostParameterFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include <pthread.h>
#include <sched.h>

//==============================================================================
// Polls the work that other threads hand to the message thread.
class ZorAudioProcessor::DeferredWorkTimer : public juce::Timer
{
public:
    explicit DeferredWorkTimer(ZorAudioProcessor& p) : processor(p) {}
    void timerCallback() override
    {
        MessageThreadAccess::messageThreadIsAlive();
        processor.handleDeferredWork();
    }

private:
    ZorAudioProcessor& processor;
};

//==============================================================================
ZorAudioProcessor::ZorAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto& flag : dirtyParameters)
        flag.store(0);
    lastBlockMs.store(juce::Time::getMillisecondCounter() - audioIdleMs - 1); // no block has run

    openInstrumentSettings();

    engine = std::make_unique<ZorCore>();

    auto* enginePtr = engine.get();
    loadingThread = std::make_unique<LoadingThread>(enginePtr->waveBankUser,
                                                    [enginePtr] { return enginePtr->publishedSampleRate.load(); });
    loadingThread->startThread();

    scratchBuffer.assign(scratchBufferSize, 0.0f);

    for (auto& effect : zor::fx::createEffectChain())
        effects.add(effect.release());
    for (auto& flag : fxBypass)
        flag.store(false);

    setupParameters();

    // Until a program has been selected, the reference is the fresh engine.
    takeReferenceFromCurrentProgram();

    // Factory programs and default effect settings, user presets, the bank, program 0.
    initialisePrograms();

    midiProgramChangeFilter.store(wrapperType != wrapperType_Standalone);
    browsingBackup.reset();
    browsingBackupActive.store(false);
    parametersEdited.store(false);
    edited.store(false);
    nameChanged.store(false);
    mobileEditor = false;
    mobileEditorSize = 1;
    desktopEditorSize = 5;
    editorWidth = -1;
    editorHeight = -1;
    knobMode = 1;
    backgroundAudio = false;

    deferredWorkTimer = std::make_unique<DeferredWorkTimer>(*this);
    deferredWorkTimer->startTimer(10);

    onlineSelf = this;
    zor::online::openMessageThreadPosts();
    constructed.store(true);
}

ZorAudioProcessor::~ZorAudioProcessor()
{
    // Every network request is cancelled and waited for, within one bound for them all
    // (each returns within milliseconds of its cancel); a thread still running then is let
    // go and never reaches the processor.
    endOnlineActivity();
    closeInstrumentSettings();
    deferredWorkTimer.reset();

    // The loading thread serves the engine: it ends before anything else goes.
    if (loadingThread != nullptr)
        loadingThread->stopThread(-1);
    loadingThread.reset();

    factoryPrograms.reset();
    for (auto& s : defaultEffectSettings)
        s.reset();
    userPresets.reset();

    delete snapshot.exchange(nullptr);

    effects.clear(true);
    engine.reset();
}

//==============================================================================
const juce::String ZorAudioProcessor::getName() const { return "ZOR3"; }
double ZorAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZorAudioProcessor::acceptsMidi() const { return true; }
bool ZorAudioProcessor::producesMidi() const { return false; }
bool ZorAudioProcessor::isMidiEffect() const { return false; }
bool ZorAudioProcessor::hasEditor() const { return true; }
void ZorAudioProcessor::releaseResources() {}

namespace
{
std::atomic<ZorAudioProcessor::EditorFactory> editorFactory { nullptr };
}

void ZorAudioProcessor::setEditorFactory(EditorFactory factory)
{
    editorFactory.store(factory);
}

juce::AudioProcessorEditor* ZorAudioProcessor::createEditor()
{
    if (!constructed.load())
        return nullptr;
    if (auto factory = editorFactory.load())
        return factory(*this);
    return new juce::GenericAudioProcessorEditor(*this);
}

ZorEditorControl* ZorAudioProcessor::getEditorControl() const
{
    return dynamic_cast<ZorEditorControl*>(getActiveEditor());
}

float ZorAudioProcessor::limitSample(float x) noexcept
{
    // A sample that is not a number becomes silence, not full scale.
    if (std::isnan(x))
        return 0.0f;
    return std::max(std::min(x, 1.0f), -1.0f);
}

bool ZorAudioProcessor::isMessageThread() const
{
    return MessageThreadAccess::currentThreadHasIt();
}

bool ZorAudioProcessor::isAudioThread() const
{
    // Inside the block callback, or any thread the host runs with real-time priority (its
    // audio threads between blocks). A host that renders offline on its own thread is not
    // in the callback while it restores or selects.
    if (audioThreadId.load(std::memory_order_relaxed) == juce::Thread::getCurrentThreadId())
        return true;
    int policy = 0;
    sched_param parameters {};
    return pthread_getschedparam(pthread_self(), &policy, &parameters) == 0
           && (policy == SCHED_FIFO || policy == SCHED_RR);
}

bool ZorAudioProcessor::runForHostThread(const std::function<void()>& work)
{
    // The audio thread never waits for the message thread.
    return !isAudioThread() && MessageThreadAccess::runLocked([this, &work] {
        landWaitingRestore();
        work();
    });
}

bool ZorAudioProcessor::isLoadingWaveTables() const
{
    if (loadingThread != nullptr && !loadingThread->isDone())
        return true;
    return !WaveTableBank::getInstance().isReady();
}

namespace
{
// The thread-checked build checks every memory access and loads the tables about ten times as
// slowly as the release build: the offline render's wait for them is as much longer there, so
// that it holds on the same machine.
#if defined(__SANITIZE_THREAD__)
constexpr int offlineWaitFactor = 10;
#else
constexpr int offlineWaitFactor = 1;
#endif
} // namespace

bool ZorAudioProcessor::waitForWaveTablesOffline()
{
    // Waiting blocks only this render; the tables load on their own thread.
    if (offlineWaitGaveUp)
        return false;
    constexpr int waitMs = offlineWaveTableWaitMs * offlineWaitFactor;
    if (loadingThread != nullptr)
        loadingThread->waitForThreadToExit(waitMs);
    if (!isLoadingWaveTables())
        return true;
    offlineWaitGaveUp = true;
    std::fprintf(stderr, "ZOR3: the wave tables were not ready after %d s of offline rendering; "
                         "the render starts silent\n", waitMs / 1000);
    return false;
}

void ZorAudioProcessor::replayHeldMidi() noexcept
{
    if (heldMidi.isEmpty())
        return;
    heldMidi.replay([this](uint8_t status, uint8_t data1, uint8_t data2) {
        if ((status & 0xf0) != 0xc0) // the program change went with the block's own
            engine->handleMidiMessage(status, data1, data2, 0, ZorCore::Writer::audioThread);
    });
    heldMidi.clear();
}

//==============================================================================
// Host parameters

void ZorAudioProcessor::setupParameters()
{
    hostParameters.clear();
    hostParameters.reserve(totalHostParameters);

    auto registerParameter = [this](std::unique_ptr<juce::RangedAudioParameter> p) {
        auto* raw = p.get();
        addParameter(p.release());
        raw->addListener(this);
        hostParameters.push_back(raw);
    };

    for (int i = 0; i < numEngineParameters; ++i)
    {
        unsigned count = 0;
        const char* const* names = ZorCore::getParameterValueStringArray(static_cast<unsigned>(i), &count);
        registerParameter(zor::makeHostParameter(juce::String(i), ZorCore::parameterInfo[i], names, count,
                                                zor::HostParameterLabel::none));
    }

    int count = numEngineParameters;
    for (int f = 0; f < effects.size(); ++f)
    {
        auto* fx = effects.getUnchecked(f);
        for (unsigned p = 0; p < fx->getNumberOfParameters(); ++p)
        {
            const auto* info = fx->getParameterInfo(p);
            if (info == nullptr)
                continue;
            unsigned numNames = 0;
            const char* const* names = fx->getParameterValueStringArray(p, &numNames);
            registerParameter(zor::makeHostParameter("Fx" + juce::String(f) + "," + juce::String(p), *info, names,
                                                    numNames, zor::HostParameterLabel::none));
            ++count;
        }
    }

    numHostParameters = count;
    referenceValues.assign(static_cast<size_t>(count), 0.0f);
    editedFlags = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        editedFlags[i].store(false);
}

int ZorAudioProcessor::getFxParameterBase(const juce::String& fxName) const
{
    int base = numEngineParameters;
    for (auto* fx : effects)
    {
        if (juce::String::fromUTF8(fx->getName().c_str()) == fxName)
            return base;
        base += static_cast<int>(fx->getNumberOfParameters());
    }
    return -1;
}

juce::RangedAudioParameter* ZorAudioProcessor::getHostParameter(int index) const
{
    if (index < 0 || index >= static_cast<int>(hostParameters.size()))
        return nullptr;
    return hostParameters[static_cast<size_t>(index)];
}

float ZorAudioProcessor::getHostParameterValue(int index) const
{
    if (auto* p = getHostParameter(index))
        return p->convertFrom0to1(p->getValue());
    return 0.0f;
}

void ZorAudioProcessor::setHostParameterValue(int index, float displayValue)
{
    if (auto* p = getHostParameter(index))
    {
        const MessageThreadAccess::HostCall toTheHost;
        p->setValueNotifyingHost(p->convertTo0to1(displayValue));
    }
}

juce::String ZorAudioProcessor::getHostValueText(int index, float displayValue) const
{
    if (auto* p = getHostParameter(index))
        return p->getText(p->convertTo0to1(displayValue), 1024);
    return {};
}

float ZorAudioProcessor::getCurrentValue(int index) const
{
    if (index >= 0 && index < numEngineParameters)
        return engine->getStoredValue(static_cast<unsigned>(index));
    int base = numEngineParameters;
    for (auto* fx : effects)
    {
        const int n = static_cast<int>(fx->getNumberOfParameters());
        if (index - base < n)
            return index >= base ? fx->getParameterValue(static_cast<unsigned>(index - base)) : 0.0f;
        base += n;
    }
    return 0.0f;
}

//==============================================================================
// Routing and edited state

bool ZorAudioProcessor::valuesDiffer(float a, float b) noexcept
{
    // Unordered values (NaN) do not count as an edit.
    return a < b || a > b;
}

void ZorAudioProcessor::routeParameter(int index, float value, bool onAudioThread)
{
    const auto writer = onAudioThread ? ZorCore::Writer::audioThread : ZorCore::Writer::messageThread;
    if (index < numEngineParameters)
    {
        engine->setParameterValue(static_cast<unsigned>(index), value, writer);
        return;
    }
    const auto fxWriter = onAudioThread ? Q7fxCore::Writer::audioThread : Q7fxCore::Writer::messageThread;
    int base = numEngineParameters;
    for (auto* fx : effects)
    {
        const int n = static_cast<int>(fx->getNumberOfParameters());
        if (index - base < n)
        {
            fx->setParameterValue(static_cast<unsigned>(index - base), value, 0u, fxWriter);
            return;
        }
        base += n;
    }
}

void ZorAudioProcessor::markDirty(int index)
{
    if (index < 0 || index >= totalHostParameters)
        return;
    dirtyParameters[static_cast<size_t>(index / 32)].fetch_or(1u << (index % 32), std::memory_order_acq_rel);
}

void ZorAudioProcessor::forgetEditsBeforeProgramRequest()
{
    for (auto& word : editedSinceProgramRequest)
        word.store(0, std::memory_order_release);
}

void ZorAudioProcessor::markAllParametersDirty()
{
    for (int i = 0; i < numHostParameters; ++i)
        markDirty(i);
}

void ZorAudioProcessor::parameterValueChanged(int parameterIndex, float)
{
    if (parameterIndex < 0 || parameterIndex >= numHostParameters)
        return;

    // Changes from the host's audio thread or any other thread only mark the parameter:
    // the audio thread forwards its stored value at the next block and the message thread
    // reports the edited state. Nothing here may wait or allocate on those threads.
    if (!isMessageThread())
    {
        markDirty(parameterIndex);
        editedSinceProgramRequest[static_cast<size_t>(parameterIndex / 32)].fetch_or(1u << (parameterIndex % 32),
                                                                                    std::memory_order_acq_rel);
        editedStateDirty.store(true, std::memory_order_release);
        return;
    }

    const float value = getHostParameterValue(parameterIndex);
    routeParameter(parameterIndex, value, false);

    editedFlags[parameterIndex].store(valuesDiffer(value, referenceValues[static_cast<size_t>(parameterIndex)]));
    bool any = false;
    for (int i = 0; i < numHostParameters && !any; ++i)
        any = editedFlags[i].load();
    parametersEdited.store(any);
    const bool nowEdited = any || nameChanged.load();
    edited.store(nowEdited);

    callListeners([nowEdited](Listener& l) { l.editedStateChanged(nowEdited); });
}

void ZorAudioProcessor::parameterGestureChanged(int, bool) {}

bool ZorAudioProcessor::isParameterEdited(int index) const noexcept
{
    return index >= 0 && index < numHostParameters && editedFlags[index].load();
}

bool ZorAudioProcessor::updateEditedState()
{
    nameChanged.store(getCurrentProgramName() != referenceName);
    return compareWithReference(&ZorAudioProcessor::getCurrentValue);
}

bool ZorAudioProcessor::compareWithReference(float (ZorAudioProcessor::*valueOf)(int) const)
{
    bool any = false;
    for (int i = 0; i < numHostParameters; ++i)
    {
        const bool flag = valuesDiffer((this->*valueOf)(i), referenceValues[static_cast<size_t>(i)]);
        editedFlags[i].store(flag);
        any = any || flag;
    }
    parametersEdited.store(any);

    const bool nowEdited = any || nameChanged.load();
    edited.store(nowEdited);
    return nowEdited;
}

void ZorAudioProcessor::takeReferenceFromCurrentProgram()
{
    for (int i = 0; i < numHostParameters; ++i)
    {
        referenceValues[static_cast<size_t>(i)] = getCurrentValue(i);
        editedFlags[i].store(false);
    }
    referenceName = juce::String::fromUTF8(engine->program.name.c_str());
    parametersEdited.store(false);
    nameChanged.store(false);
    edited.store(false);
}

void ZorAudioProcessor::programNameEdited()
{
    nameChanged.store(juce::String::fromUTF8(engine->program.name.c_str()) != referenceName);
    const bool nowEdited = parametersEdited.load() || nameChanged.load();
    edited.store(nowEdited);
    callListeners([nowEdited](Listener& l) { l.editedStateChanged(nowEdited); });
}

//==============================================================================
// Block processing

void ZorAudioProcessor::prepareToPlay(double sampleRate, int)
{
    engine->setSampleRate(sampleRate);
    engine->reset();
    for (auto* fx : effects)
    {
        fx->setSampleRate(sampleRate);
        fx->reset();
    }
}

void ZorAudioProcessor::forwardDirtyParameters(bool onAudioThread)
{
    if (!onAudioThread)
    {
        bool anyDirty = false;
        for (const auto& word : dirtyParameters)
            anyDirty = anyDirty || word.load(std::memory_order_acquire) != 0;
        if (!anyDirty)
            return;

        // Message thread: it owns the engine's and the effects' message-thread rings.
        for (int w = 0; w < dirtyWords; ++w)
        {
            uint32_t bits = dirtyParameters[static_cast<size_t>(w)].exchange(0, std::memory_order_acq_rel);
            while (bits != 0)
            {
                const int index = w * 32 + __builtin_ctz(bits);
                bits &= bits - 1;
                if (index < numHostParameters)
                    routeParameter(index, getHostParameterValue(index), false);
            }
        }
        return;
    }

    for (int w = 0; w < dirtyWords; ++w)
    {
        uint32_t bits = dirtyParameters[static_cast<size_t>(w)].exchange(0, std::memory_order_acq_rel);
        while (bits != 0)
        {
            const int bit = __builtin_ctz(bits);
            bits &= bits - 1;
            const int index = w * 32 + bit;
            if (index >= numHostParameters)
                continue;
            const float value = getHostParameterValue(index);
            routeParameter(index, value, true);
            // The message thread may have set and routed a newer value between the read and
            // this write, which then replaced it: the next block forwards the newer one.
            if (valuesDiffer(getHostParameterValue(index), value))
                markDirty(index);
        }
    }
}

void ZorAudioProcessor::applyPendingProgramChange()
{
    int64_t change = pendingProgramChange.load(std::memory_order_acquire);
    if (change < 0)
        return;

    // A restore on its way to the message thread: a change asked for since is newer and
    // waits for it to land.
    const auto gate = waitingRestore.gate();
    if (gate.waiting)
        return;

    // Asked for before a restore or a selection that has come since (older), or while a
    // browser holds its backup (selection is ignored then): dropped.
    if (WaitingRestore::generationOf(change) != gate.generation || browsingBackupActive.load())
    {
        pendingProgramChange.compare_exchange_strong(change, WaitingRestore::none);
        return;
    }

    const int index = WaitingRestore::indexOf(change);
    audioReadingSnapshot.store(true, std::memory_order_seq_cst);
    const ProgramSnapshot* snap = snapshot.load(std::memory_order_seq_cst);
    if (snap != nullptr && index < static_cast<int>(std::min<size_t>(snap->programs.size(), maxSnapshotPrograms)))
    {
        const auto& values = snap->programs[static_cast<size_t>(index)];
        engine->applyProgramValues(values.engine.data());
        int base = 0;
        for (auto* fx : effects)
        {
            const unsigned n = fx->getNumberOfParameters();
            for (unsigned p = 0; p < n && base + static_cast<int>(p) < numEffectParameters; ++p)
                fx->setParameterValue(p, values.effects[static_cast<size_t>(base) + p], 0u,
                                      Q7fxCore::Writer::audioThread);
            base += static_cast<int>(n);
        }
        // With the generation seen before applying: a restore or selection that came
        // meanwhile is newer, and the message thread then drops this change
        // (handleDeferredWork).
        appliedProgramChange.store(WaitingRestore::tag(index, gate.generation), std::memory_order_release);

        // Edits still waiting to be forwarded that were made before the change was asked for
        // belong to the program just replaced: forwarding them would put the old values back
        // into the new program. Those made since are newer and go in after its values.
        for (size_t w = 0; w < dirtyParameters.size(); ++w)
            dirtyParameters[w].fetch_and(editedSinceProgramRequest[w].load(std::memory_order_acquire),
                                         std::memory_order_acq_rel);
    }
    audioReadingSnapshot.store(false, std::memory_order_seq_cst);

    // A newer request that arrived meanwhile stays pending for the next block.
    pendingProgramChange.compare_exchange_strong(change, WaitingRestore::none);
}

void ZorAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int numInputs = std::min(getTotalNumInputChannels(), numChannels);
    const int numOutputs = std::min(getTotalNumOutputChannels(), numChannels);

    if (isLoadingWaveTables() && !(isNonRealtime() && waitForWaveTablesOffline()))
    {
        heldMidi.addAll(midi);
        for (int ch = 0; ch < numOutputs; ++ch)
            buffer.clear(ch, 0, numSamples);
        return;
    }

    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear(ch, 0, numSamples);

    if (numOutputs == 0 || numSamples <= 0)
        return;

    // Program changes first: the newest in the block wins and its values apply from the
    // block's first sample. One kept while the tables loaded comes before them.
    if (!midiProgramChangeFilter.load(std::memory_order_relaxed))
    {
        heldMidi.replay([this](uint8_t status, uint8_t data1, uint8_t) {
            if ((status & 0xf0) == 0xc0)
                requestProgramChange(data1);
        });
        for (const auto event : midi)
        {
            if (event.numBytes >= 1 && (event.data[0] & 0xf0) == 0xc0)
                requestProgramChange(event.numBytes > 1 ? event.data[1] : 0);
        }
    }
    lastBlockMs.store(juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
    audioThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    applyPendingProgramChange();
    forwardDirtyParameters(true);
    replayHeldMidi();

    for (int i = 0; i < effects.size(); ++i)
        effects.getUnchecked(i)->setForcedBypass(fxBypass[static_cast<size_t>(i)].load(std::memory_order_relaxed));

    const bool mono = numOutputs == 1;
    float* left = buffer.getWritePointer(0);
    float* right = mono ? scratchBuffer.data() : buffer.getWritePointer(1);
    const float* inLeft = left;
    const float* inRight = right;
    if (numInputs == 1)
        inLeft = inRight = buffer.getReadPointer(0);
    else if (numInputs >= 2)
    {
        inLeft = buffer.getReadPointer(0);
        inRight = buffer.getReadPointer(1);
    }

    // One output channel renders its right side into the scratch buffer, so a longer block
    // is rendered in scratch-sized pieces (each with its own share of the MIDI).
    const int chunkSize = mono ? scratchBufferSize : numSamples;
    auto midiIterator = midi.cbegin();
    const auto midiEnd = midi.cend();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min(chunkSize, numSamples - start);
        const int end = start + n;

        for (; midiIterator != midiEnd; ++midiIterator)
        {
            const auto event = *midiIterator;
            if (event.samplePosition >= end && end < numSamples)
                break;
            if (event.numBytes < 1)
                continue;
            const uint8_t status = event.data[0];
            if ((status & 0xf0) == 0xc0)
                continue; // handled above
            const uint8_t data1 = event.numBytes > 1 ? event.data[1] : 0;
            const uint8_t data2 = event.numBytes > 2 ? event.data[2] : 0;
            const int position = juce::jlimit(0, n - 1, event.samplePosition - start);
            engine->handleMidiMessage(status, data1, data2, static_cast<uint32_t>(position),
                                      ZorCore::Writer::audioThread);
        }

        float* outL = left + start;
        float* outR = mono ? right : right + start;
        // Without an input channel the engine's external input hears the cleared outputs.
        const float* inL = numInputs == 0 ? outL : inLeft + start;
        const float* inR = numInputs == 0 ? outR : inRight + start;
        if (mono)
            std::fill(outR, outR + n, 0.0f);

        engine->renderBlock(inL, inR, outL, outR, n);

        for (auto* fx : effects)
            fx->processInPlace(outL, outR, static_cast<unsigned>(n));

        if (mono)
        {
            for (int i = 0; i < n; ++i)
                outL[i] = limitSample((outL[i] + outR[i]) * 0.5f);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                outL[i] = limitSample(outL[i]);
                outR[i] = limitSample(outR[i]);
            }
        }
    }

    handBlockToListeners(buffer);
    audioThreadId.store(nullptr, std::memory_order_relaxed);
}

void ZorAudioProcessor::handBlockToListeners(juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedTryLock tryLock(listenerLock);
    if (!tryLock.isLocked())
        return;
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getUnchecked(i))
            l->audioBlockProcessed(buffer);
}

//==============================================================================
// Global effect bypass

void ZorAudioProcessor::setFxBypass(int fxIndex, bool bypassed)
{
    if (fxIndex >= 0 && fxIndex < numEffects)
        fxBypass[static_cast<size_t>(fxIndex)].store(bypassed);
    callListeners([fxIndex, bypassed](Listener& l) { l.fxBypassChanged(fxIndex, bypassed); });
}

bool ZorAudioProcessor::getFxBypass(int fxIndex) const noexcept
{
    return fxIndex >= 0 && fxIndex < numEffects && fxBypass[static_cast<size_t>(fxIndex)].load();
}

//==============================================================================
// Listeners and editor access

void ZorAudioProcessor::addListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock sl(listenerLock);
    listeners.addIfNotAlreadyThere(listener);
}

void ZorAudioProcessor::removeListener(Listener* listener)
{
    const juce::ScopedLock sl(listenerLock);
    const int at = listeners.indexOf(listener);
    if (at < 0)
        return;
    listeners.remove(at);
    for (auto* walk = listenerWalks; walk != nullptr; walk = walk->outer)
        if (at < walk->position)
            --walk->position;
}

ZorAudioProcessor::ListenerWalk::ListenerWalk(ZorAudioProcessor& owner) : processor(owner)
{
    const juce::ScopedLock sl(processor.listenerLock);
    outer = processor.listenerWalks;
    processor.listenerWalks = this;
}

ZorAudioProcessor::ListenerWalk::~ListenerWalk()
{
    const juce::ScopedLock sl(processor.listenerLock);
    for (auto** link = &processor.listenerWalks; *link != nullptr; link = &(*link)->outer)
    {
        if (*link == this)
        {
            *link = outer;
            return;
        }
    }
}

ZorAudioProcessor::Listener* ZorAudioProcessor::ListenerWalk::next() const
{
    const juce::ScopedLock sl(processor.listenerLock);
    while (position < processor.listeners.size())
        if (auto* listener = processor.listeners.getUnchecked(position++))
            return listener;
    return nullptr;
}

int ZorAudioProcessor::getNumListeners() const
{
    const juce::ScopedLock sl(listenerLock);
    return listeners.size();
}

void ZorAudioProcessor::setKnobMode(int mode)
{
    knobMode = mode;
    callListeners([mode](Listener& l) { l.knobModeChanged(mode); });
}

void ZorAudioProcessor::setMobileEditor(bool mobile)
{
    mobileEditor = mobile;
    if (auto* editor = getEditorControl())
        editor->switchView(!mobile);
}

juce::Component* ZorAudioProcessor::getEditorComponent()
{
    // Views ask on the message thread, which is where the editor is created and deleted; the
    // audio callback lock is not taken, so the audio thread never waits for a view.
    if (auto* editor = getEditorControl())
        return editor->getCurrentView();
    return getActiveEditor();
}

void ZorAudioProcessor::switchEncMessageReceived(void*, const char* message)
{
    if (message == nullptr || message[0] != 'F' || message[1] == '\0' || message[2] != '1')
        return;
    const int key = message[1] - '0';
    callListeners([key](Listener& l) { l.functionKeyPressed(key); });
}

//==============================================================================
// Real-time program changes

void ZorAudioProcessor::publishProgramSnapshot(std::unique_ptr<ProgramSnapshot> newSnapshot)
{
    ProgramSnapshot* old = snapshot.exchange(newSnapshot.release(), std::memory_order_seq_cst);
    // The audio thread may still be copying values out of the old one.
    while (audioReadingSnapshot.load(std::memory_order_seq_cst))
        std::this_thread::yield();
    delete old;
}

int ZorAudioProcessor::getSnapshotProgramCount() const
{
    // Read on the message thread, which is the only thread that replaces the snapshot.
    const auto* snap = snapshot.load(std::memory_order_acquire);
    return snap != nullptr ? static_cast<int>(snap->programs.size()) : 0;
}

ZorAudioProcessor::ProgramValues ZorAudioProcessor::getSnapshotProgram(int index) const
{
    const auto* snap = snapshot.load(std::memory_order_acquire);
    if (snap == nullptr || index < 0 || index >= static_cast<int>(snap->programs.size()))
        return {};
    return snap->programs[static_cast<size_t>(index)];
}

void ZorAudioProcessor::requestProgramChange(int index)
{
    if (index < 0)
        return;
    // Edits made before this request are older than the program it asks for.
    forgetEditsBeforeProgramRequest();
    pendingProgramChange.store(WaitingRestore::tag(index, waitingRestore.gate().generation), std::memory_order_release);
}

void ZorAudioProcessor::handleDeferredWork()
{
    const int64_t applied = appliedProgramChange.exchange(WaitingRestore::none, std::memory_order_acq_rel);
    if (applied >= 0)
    {
        if (WaitingRestore::generationOf(applied) == waitingRestore.gate().generation)
            completeProgramChange(WaitingRestore::indexOf(applied), true);
        else
            markAllParametersDirty(); // lost to a newer restore or selection: its values again
    }

    // While no audio runs (a stopped device, a host that is not playing), what waits for the
    // audio thread would wait for ever: the message thread does it instead.
    const uint32_t sinceLastBlock = juce::Time::getMillisecondCounter() - lastBlockMs.load(std::memory_order_relaxed);
    if (sinceLastBlock > audioIdleMs)
    {
        forwardDirtyParameters(false);
        const int64_t requested = pendingProgramChange.exchange(WaitingRestore::none, std::memory_order_acq_rel);
        if (requested >= 0)
        {
            // A restore still waiting came before the request, or replaces it.
            landWaitingRestore();
            const int index = WaitingRestore::indexOf(requested);
            if (WaitingRestore::generationOf(requested) == waitingRestore.gate().generation
                && !browsingBackupActive.load() && index < getNumPrograms())
                completeProgramChange(index, true);
        }
    }

    if (hostProgramDisplayStale.exchange(false, std::memory_order_acq_rel))
    {
        const int showing = currentProgram.load();
        {
            const MessageThreadAccess::HostCall toTheHost;
            updateHostDisplay(ChangeDetails().withProgramChanged(true));
        }
        hostProgramDisplay.reported(showing);
    }

    if (editedStateDirty.exchange(false, std::memory_order_acq_rel))
    {
        const bool nowEdited = compareWithReference(&ZorAudioProcessor::getHostParameterValue);
        callListeners([nowEdited](Listener& l) { l.editedStateChanged(nowEdited); });
    }
}
