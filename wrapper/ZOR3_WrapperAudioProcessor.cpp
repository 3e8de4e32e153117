#include "wrapper/ZOR3_WrapperAudioProcessor.h"

#include "wrapper/WrapperStateChunk.h"
#include "wrapper/ZOR3_WrapperAudioProcessorEditor.h"

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"

#include "platform/AudioUnitPluginFormat.h"
#include "processor/parameters/HostParameterFactory.h"

#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
// Runs fn on the message thread and waits for it. A caller that is the message thread,
// or already holds the message-manager lock, runs it itself: the message thread is
// blocked by that lock, so handing the call over would never return.
template <typename Fn>
void callOnMessageThread(Fn&& fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
    {
        fn();
        return;
    }
    mm->callFunctionOnMessageThread(
        [](void* context) -> void* {
            (*static_cast<std::remove_reference_t<Fn>*>(context))();
            return nullptr;
        },
        &fn);
}

// One line for a state the wrapper did not apply (a project or preset made elsewhere, or one
// damaged on disk): the host has no way to show it.
void reportDamagedState(const juce::String& problem)
{
    std::fprintf(stderr, "ZOR3 (Wrapped): the state the host gave is damaged (%s); none of it was applied\n",
                 problem.toRawUTF8());
    std::fflush(stderr);
}
} // namespace

//==============================================================================
void ZOR3_WrapperAudioProcessor::AUParameterObserver::parameterValueChanged(int parameterIndex, float newValue)
{
    owner.instrumentValueChanged(parameterIndex, newValue);
}

void ZOR3_WrapperAudioProcessor::AUParameterObserver::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    owner.AUParameterGestureChanged(parameterIndex, gestureIsStarting);
}

void ZOR3_WrapperAudioProcessor::InstrumentListener::audioProcessorChanged(juce::AudioProcessor*,
                                                                           const ChangeDetails& details)
{
    // Any thread: the poll tells the host.
    if (details.programChanged)
        owner.programChangePending.store(true);
}

//==============================================================================
ZOR3_WrapperAudioProcessor::ZOR3_WrapperAudioProcessor()
    : ZOR3_WrapperAudioProcessor(std::make_unique<zor::platform::AudioUnitPluginFormat>())
{
}

ZOR3_WrapperAudioProcessor::ZOR3_WrapperAudioProcessor(std::unique_ptr<juce::AudioPluginFormat> instrumentFormat)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), false)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), false)),
      anchor(std::make_shared<Anchor>())
{
    anchor->owner = this;
    registerParameters();

    const auto count = (size_t) wrapperParameters.size();
    touchedWhileLoading = std::make_unique<std::atomic<int>[]>(count);
    overflowed = std::make_unique<std::atomic<bool>[]>(count);
    for (size_t i = 0; i < count; ++i)
    {
        touchedWhileLoading[i].store(untouched);
        overflowed[i].store(false);
    }
    // Room for everything the held MIDI can replay (every controller of every channel)
    // and a busy host block, so that the first block after loading does not allocate.
    midiScratch.ensureSize(64 * 1024);

    if (instrumentFormat != nullptr)
        formatManager.addFormat(instrumentFormat.release());

    // The first tick, on the message thread, asks for the instrument; when the message
    // loop never runs, the wrapper stays loading.
    pollTimer = std::make_unique<PollTimer>(anchor);
    pollTimer->startTimer(pollIntervalMs);
}

ZOR3_WrapperAudioProcessor::~ZOR3_WrapperAudioProcessor()
{
    {
        // Waits for a creation callback or a poll under way; later ones find no owner
        // (a late instance is dropped).
        const juce::ScopedLock sl(anchor->lock);
        anchor->owner = nullptr;
    }
    pollTimer->stopTimer();
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // A tick may already be on its way on the message thread: the timer goes there.
        juce::MessageManager::callAsync([timer = std::shared_ptr<PollTimer>(std::move(pollTimer))] {});
    }
    pollTimer.reset();
    takeDownInstrument();
}

void ZOR3_WrapperAudioProcessor::takeDownInstrument()
{
    // Not ready first, so that no thread starts on the instrument any more; then the
    // observer goes, pending updates are dropped, and the instance goes last.
    loadState.store(failed, std::memory_order_release);
    auto instance = std::move(hostedInstance);
    auto observed = std::move(observedParameters);
    updatePending.store(false);
    editorSizeRestored.store(false);
    programChangePending.store(false);
    hostProgramChangePending.store(false);
    if (instance == nullptr)
        return;

    callOnMessageThread([&] {
        instance->removeListener(&instrumentListener);
        for (auto* parameter : observed)
            parameter->removeListener(&auObserver);
        instance.reset();
    });
}

//==============================================================================
void ZOR3_WrapperAudioProcessor::registerParameters()
{
    auto add = [this](std::unique_ptr<juce::RangedAudioParameter> parameter) {
        auto* raw = parameter.get();
        addParameter(parameter.release());
        raw->addListener(this);
        wrapperParameters.push_back(raw);
    };

    for (int i = 0; i < ZorCore::numParameters; ++i)
    {
        unsigned count = 0;
        const auto* names = ZorCore::getParameterValueStringArray((unsigned) i, &count);
        add(zor::makeHostParameter(juce::String(i), ZorCore::parameterInfo[i], names, count,
                                   zor::HostParameterLabel::unit));
    }

    // The effects only describe their parameters here: they never run.
    effects = zor::fx::createEffectChain();
    for (size_t e = 0; e < effects.size(); ++e)
    {
        auto& fx = *effects[e];
        for (unsigned p = 0; p < fx.getNumberOfParameters(); ++p)
        {
            const auto* info = fx.getParameterInfo(p);
            if (info == nullptr)
                continue;
            unsigned count = 0;
            const auto* names = fx.getParameterValueStringArray(p, &count);
            add(zor::makeHostParameter("Fx" + juce::String((int) e) + "," + juce::String(p), *info, names, count,
                                       zor::HostParameterLabel::unit));
        }
    }
}

juce::RangedAudioParameter* ZOR3_WrapperAudioProcessor::getWrapperParameter(int index) const noexcept
{
    return index >= 0 && index < (int) wrapperParameters.size() ? wrapperParameters[(size_t) index] : nullptr;
}

//==============================================================================
// Creation of the instrument

namespace
{
juce::PluginDescription instrumentDescription()
{
    juce::PluginDescription description;
    description.pluginFormatName = ZOR3_WrapperAudioProcessor::instrumentFormatName;
    description.fileOrIdentifier = ZOR3_WrapperAudioProcessor::instrumentIdentifier;
    return description;
}
} // namespace

void ZOR3_WrapperAudioProcessor::requestInstrument()
{
    formatManager.createPluginInstanceAsync(
        instrumentDescription(), 44100.0, 512,
        [a = anchor](std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String&) {
            {
                const juce::ScopedLock sl(a->lock);
                if (a->owner != nullptr)
                {
                    a->owner->instrumentCreated(std::move(instance));
                    return;
                }
            }
            // The wrapper has gone: so does the instance it would have taken.
            instance.reset();
        });
}

void ZOR3_WrapperAudioProcessor::instrumentCreated(std::unique_ptr<juce::AudioPluginInstance> instance)
{
    // A second instance (an offline render created one on its own thread while the
    // request was on its way) is not needed.
    if (getLoadState() != loading)
        return;

    if (instance == nullptr)
    {
        const juce::ScopedLock sl(hostStateLock);
        loadState.store(failed, std::memory_order_release);
        instrumentSettled.signal();
        return;
    }

    hostedInstance = std::move(instance);
    observeInstrument();
    setBusesLayout(hostedInstance->getBusesLayout());

    {
        // Host calls wait here, so the instrument is set up from one snapshot of what the
        // host gave, and whatever comes after goes straight to the ready instrument.
        const juce::ScopedLock sl(hostStateLock);
        hostedInstance->setNonRealtime(isNonRealtime());
        hostedInstance->prepareToPlay(currentSampleRate, currentBlockSize);
        hostedInstance->setCurrentProgram(pendingProgram);
        if (pendingState.getSize() > 0)
        {
            giveInstrumentState(pendingState);
            pendingState.reset();
        }

        takeInstrumentValues();
        if (onMarksClosed)
            onMarksClosed();

        // The host holds the stand-in names it read while loading. Told before the ready
        // store, so that a host thread that finds the wrapper ready finds the names too.
        announceProgramNames();
        loadState.store(ready, std::memory_order_release);
        instrumentSettled.signal();
    }

    // The held program or state may have chosen another program than the one the host
    // last heard of.
    updateHostDisplay(ChangeDetails().withProgramChanged(true));
}

void ZOR3_WrapperAudioProcessor::observeInstrument()
{
    // The instrument calls back on threads of its own (its message thread, its audio thread)
    // as soon as it is asked for anything, and the framework reads an instance's listener
    // list there without a lock: the listeners are in place before the first call to it.
    // What they are told before the wrapper is ready, they drop.
    hostedInstance->addListener(&instrumentListener);
    const auto& parameters = hostedInstance->getParameters();
    // Only the mirrored positions: a hosted VST3 lists its bypass, program and MIDI
    // controller parameters after them.
    const int mirrored = juce::jmin(parameters.size(), (int) wrapperParameters.size());
    for (int i = 0; i < mirrored; ++i)
    {
        parameters.getUnchecked(i)->addListener(&auObserver);
        observedParameters.push_back(parameters.getUnchecked(i));
    }
}

//==============================================================================
// Host calls

void ZOR3_WrapperAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    {
        const juce::ScopedLock sl(hostStateLock);
        currentSampleRate = sampleRate;
        currentBlockSize = maximumBlockSize;
        if (! isReady())
            return;
    }
    callOnMessageThread([&] { hostedInstance->prepareToPlay(sampleRate, maximumBlockSize); });
}

void ZOR3_WrapperAudioProcessor::releaseResources()
{
    if (isReady())
        callOnMessageThread([&] { hostedInstance->releaseResources(); });
}

void ZOR3_WrapperAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto thread = juce::Thread::getCurrentThreadId();
    blocksStarted.fetch_add(1, std::memory_order_relaxed);
    toHostedFifo.setAudioThread(thread);
    fromHostedFifo.setAudioThread(thread);

    if (! isReady() && ! (isNonRealtime() && waitForInstrumentOffline()))
    {
        // Kept for the instrument's first block, so that a note already held and breath
        // already blowing sound when it arrives.
        heldMidi.addAll(midi);
        buffer.clear();
        midi.clear();
        return;
    }

    if (hostedInstance->isNonRealtime() != isNonRealtime())
        hostedInstance->setNonRealtime(isNonRealtime());

    // Skipped while the message thread brings the edits in; what it leaves goes in with the
    // next block.
    tryBringInHostEdits();

    passHeldMidi(midi);
    hostedInstance->processBlock(buffer, midi);
}

bool ZOR3_WrapperAudioProcessor::tryBringInHostEdits() noexcept
{
    if (bringingInEdits.exchange(true, std::memory_order_acquire))
        return false;
    writeHostEdits();
    bringingInEdits.store(false, std::memory_order_release);
    return true;
}

void ZOR3_WrapperAudioProcessor::bringInHostEdits() noexcept
{
    // The other one at it is a block, which neither waits nor allocates while it writes.
    while (! tryBringInHostEdits())
        std::this_thread::yield();
}

void ZOR3_WrapperAudioProcessor::writeHostEdits() noexcept
{
    const auto& parameters = hostedInstance->getParameters();
    const int numWrapper = (int) wrapperParameters.size();
    writingThread.store(juce::Thread::getCurrentThreadId());
    const auto write = [&](int i, float value) {
        if (i < 0 || i >= numWrapper || i >= parameters.size())
            return;
        writingIndex.store(i);
        parameters.getUnchecked(i)->setValue(value);
        writingIndex.store(-1);
    };
    toHostedFifo.drain([&](const ParameterUpdate& update) { write(update.parameterIndex, update.value); });
    // A parameter whose change found the queue full: its latest value, which is newer than
    // anything the queue held for it.
    if (anyOverflowed.exchange(false))
        for (int i = 0; i < numWrapper; ++i)
            if (overflowed[(size_t) i].exchange(false))
                write(i, wrapperParameters[(size_t) i]->getValue());
    writingThread.store(nullptr);
}

void ZOR3_WrapperAudioProcessor::passHeldMidi(juce::MidiBuffer& midi)
{
    if (heldMidi.isEmpty())
        return;
    midiScratch.clear();
    heldMidi.replay([this](uint8_t status, uint8_t data1, uint8_t data2) {
        const uint8_t bytes[] { status, data1, data2 };
        midiScratch.addEvent(bytes, 3, 0); // the buffer keeps only the bytes the status needs
    });
    midiScratch.addEvents(midi, 0, -1, 0);
    midi.swapWith(midiScratch);
    heldMidi.clear();
}

bool ZOR3_WrapperAudioProcessor::waitForInstrumentOffline()
{
    if (offlineWaitGaveUp || getLoadState() == failed)
        return false;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        // A host rendering on the message thread: the creation needs this very thread,
        // so it happens here, at once (an asynchronous request still on its way then
        // finds the wrapper ready and drops its instance).
        instrumentRequested = true;
        juce::String error;
        instrumentCreated(formatManager.createPluginInstance(instrumentDescription(), 44100.0, 512, error));
    }
    else
    {
        instrumentSettled.wait(offlineInstrumentWaitMs);
    }

    if (isReady())
        return true;
    offlineWaitGaveUp = true;
    if (getLoadState() == loading)
        std::fprintf(stderr, "ZOR3 (Wrapped): the instrument was not ready after %d s of offline rendering; "
                             "the render starts silent\n", offlineInstrumentWaitMs / 1000);
    return false;
}

int ZOR3_WrapperAudioProcessor::getCurrentProgram()
{
    {
        const juce::ScopedLock sl(hostStateLock);
        if (! isReady())
            return pendingProgram;
    }
    return hostedInstance->getCurrentProgram();
}

void ZOR3_WrapperAudioProcessor::setCurrentProgram(int index)
{
    {
        const juce::ScopedLock sl(hostStateLock);
        if (! isReady())
        {
            pendingProgram = index;
            return;
        }
    }
    hostedInstance->setCurrentProgram(index);
    // The host reads the new program's values: at once on the message thread, else with
    // the next poll.
    if (juce::MessageManager::existsAndIsCurrentThread())
        takeInstrumentProgram();
    else
        hostProgramChangePending.store(true);
}

void ZOR3_WrapperAudioProcessor::takeInstrumentProgram()
{
    // The framework's VST3 hosting passes a program change on later; asking for the
    // instrument's state passes it on now. (Its parameter objects still show only the
    // values the instrument reports on its message thread or with a restore; the values
    // of a program it loads elsewhere reach the host when the instrument reports them.)
    juce::MemoryBlock state;
    hostedInstance->getStateInformation(state);
    takeInstrumentValues();
}

const juce::String ZOR3_WrapperAudioProcessor::getProgramName(int index)
{
    {
        const juce::ScopedLock sl(programNamesLock);
        if (juce::isPositiveAndBelow(index, programNames.size()))
            return programNames[index];
    }
    return "Program " + juce::String(index);
}

void ZOR3_WrapperAudioProcessor::changeProgramName(int index, const juce::String& newName)
{
    if (isReady())
    {
        hostedInstance->changeProgramName(index, newName);
        programNamesStale.store(true);
    }
}

void ZOR3_WrapperAudioProcessor::announceProgramNames()
{
    juce::StringArray names;
    for (int i = 0; i < numPrograms; ++i)
        names.add(hostedInstance->getProgramName(i));
    {
        const juce::ScopedLock sl(programNamesLock);
        if (names == programNames)
            return;
        programNames = std::move(names);
    }
    // The host reads them again, through getProgramName, before this returns or later.
    hostUnitHandler.notifyProgramListChanged();
}

//==============================================================================
// State

void ZOR3_WrapperAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    zor::wrapper::WrapperStateChunk chunk;
    chunk.editorWidth = savedWrapperEditorWidth.load();
    chunk.editorHeight = savedWrapperEditorHeight.load();

    juce::MemoryBlock instrumentState;
    bool fromInstrument = false;
    {
        const juce::ScopedLock sl(hostStateLock);
        fromInstrument = isReady();
        if (! fromInstrument)
            instrumentState = pendingState;
    }
    // Every edit the host made before this call is in the instrument before it is read,
    // whether blocks run or not.
    if (fromInstrument)
        callOnMessageThread([&] {
            bringInHostEdits();
            hostedInstance->getStateInformation(instrumentState);
        });

    chunk.instrumentState = std::move(instrumentState);
    destData = chunk.write();
}

void ZOR3_WrapperAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 0)
        return;

    const auto state = zor::wrapper::readHostState(data, sizeInBytes);
    if (state.problem.isNotEmpty())
    {
        reportDamagedState(state.problem);
        return;
    }

    if (state.chunk && state.chunk->hasSettings)
    {
        savedWrapperEditorWidth.store(state.chunk->editorWidth);
        savedWrapperEditorHeight.store(state.chunk->editorHeight);
        // The message thread's poll applies the size to an open editor.
        if (state.chunk->editorWidth >= 1 && state.chunk->editorHeight >= 1)
            editorSizeRestored.store(true);
    }
    if (state.toHandOn)
        deliverInstrumentState(*state.toHandOn);
}

void ZOR3_WrapperAudioProcessor::deliverInstrumentState(const juce::MemoryBlock& state)
{
    {
        const juce::ScopedLock sl(hostStateLock);
        if (! isReady())
        {
            pendingState = state;
            return;
        }
    }
    // Complete when this returns: the host reads the restored values at once.
    callOnMessageThread([&] {
        giveInstrumentState(state);
        takeInstrumentValues();
    });
    updateHostDisplay(ChangeDetails().withProgramChanged(true));
    programNamesStale.store(true); // the poll tells the host
}

void ZOR3_WrapperAudioProcessor::giveInstrumentState(const juce::MemoryBlock& state)
{
    // The state was checked before it got here; should the framework's hosting side throw
    // all the same, the throw ends here, as a damaged state. Past this point it would end
    // the message thread, or leave a host waiting for a call that never comes back.
    try
    {
        hostedInstance->setStateInformation(state.getData(), (int) state.getSize());
    }
    catch (const std::exception& e)
    {
        reportDamagedState(juce::String("the instrument could not take it: ") + e.what());
    }
    catch (...)
    {
        reportDamagedState("the instrument could not take it");
    }
}

juce::MemoryBlock ZOR3_WrapperAudioProcessor::getPendingState() const
{
    const juce::ScopedLock sl(hostStateLock);
    return pendingState;
}

//==============================================================================
// Parameter mirroring

void ZOR3_WrapperAudioProcessor::parameterValueChanged(int parameterIndex, float newValue)
{
    if (parameterIndex < 0 || parameterIndex >= (int) wrapperParameters.size())
        return;
    if (markTouched(parameterIndex))
        return;
    // The creation callback has read this mark: the value waits in the queue until a block,
    // the message thread's poll or a save brings it into the instrument.
    if (! toHostedFifo.push({ parameterIndex, newValue }))
    {
        overflowed[(size_t) parameterIndex].store(true);
        anyOverflowed.store(true);
    }
}

bool ZOR3_WrapperAudioProcessor::markTouched(int parameterIndex) noexcept
{
    auto& mark = touchedWhileLoading[(size_t) parameterIndex];
    int state = mark.load();
    if (state == closed)
        return false;
    // The wrapper taking the instrument's own value is no host change.
    if (takingThread.load() == juce::Thread::getCurrentThreadId())
        return true;
    while (state != closed && ! mark.compare_exchange_weak(state, touched))
    {
    }
    return state != closed;
}

void ZOR3_WrapperAudioProcessor::takeInstrumentValues()
{
    const bool creating = ! isReady();
    const auto& parameters = hostedInstance->getParameters();
    const int mirrored = juce::jmin(parameters.size(), (int) wrapperParameters.size());

    takingThread.store(juce::Thread::getCurrentThreadId());
    for (int i = 0; i < mirrored; ++i)
    {
        auto* theirs = parameters.getUnchecked(i);
        auto* ours = wrapperParameters[(size_t) i];
        auto& mark = touchedWhileLoading[(size_t) i];

        // The host is told as for an edit made in the instrument. When ready, the change
        // goes back into the instrument through the queue like any host change, so that
        // a host value written before it cannot land after it.
        if (! creating || mark.load() != touched)
        {
            const float value = theirs->getValue();
            if (ours->getValue() != value)
                ours->setValueNotifyingHost(value);
        }

        if (creating)
        {
            // Reading the mark closes it: a host change after this goes to the queue.
            if (mark.exchange(closed) == touched)
                theirs->setValue(ours->getValue());
        }
    }
    takingThread.store(nullptr);
}

void ZOR3_WrapperAudioProcessor::instrumentValueChanged(int parameterIndex, float newValue)
{
    if (! isReady() || parameterIndex < 0 || parameterIndex >= (int) wrapperParameters.size())
        return;

    // Caused by the write the wrapper is making on this thread: its echo.
    if (writingIndex.load() == parameterIndex && writingThread.load() == juce::Thread::getCurrentThreadId())
        return;

    if (fromHostedFifo.push({ parameterIndex, newValue, InstrumentUpdate::valueChange }))
        updatePending.store(true);
}

void ZOR3_WrapperAudioProcessor::AUParameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (! isReady() || getWrapperParameter(parameterIndex) == nullptr)
        return;

    // Queued even on the message thread: the values it brackets may still be waiting.
    const auto kind = gestureIsStarting ? InstrumentUpdate::gestureStart : InstrumentUpdate::gestureEnd;
    if (fromHostedFifo.push({ parameterIndex, 0.0f, kind }))
        updatePending.store(true);
}

void ZOR3_WrapperAudioProcessor::handleAsyncUpdate()
{
    if (! isReady())
        return;

    const int handled = fromHostedFifo.drain([this](const InstrumentUpdate& update) {
        auto* parameter = getWrapperParameter(update.parameterIndex);
        if (parameter == nullptr)
            return;
        switch (update.kind)
        {
            case InstrumentUpdate::valueChange:
                // Nothing to tell when the host holds the value already (a restore's
                // notifications after its values were taken, a late echo).
                if (parameter->getValue() != update.value)
                    parameter->setValueNotifyingHost(update.value);
                break;
            case InstrumentUpdate::gestureStart: parameter->beginChangeGesture(); break;
            case InstrumentUpdate::gestureEnd: parameter->endChangeGesture(); break;
        }
    });

    // More waiting than one round takes: the next tick goes on.
    if (handled == queueCapacity)
        updatePending.store(true);
}

void ZOR3_WrapperAudioProcessor::PollTimer::timerCallback()
{
    const juce::ScopedLock sl(anchor->lock);
    if (anchor->owner != nullptr)
        anchor->owner->poll();
}

void ZOR3_WrapperAudioProcessor::poll()
{
    if (! instrumentRequested)
    {
        instrumentRequested = true;
        requestInstrument();
    }
    if (editorSizeRestored.exchange(false))
        restoreEditorSize();
    // No block since the last tick (stopped, released, or a host that does not play): the
    // host's edits go into the instrument from here.
    const auto blocks = blocksStarted.load(std::memory_order_relaxed);
    if (blocks == blocksSeenByPoll && isReady())
        tryBringInHostEdits();
    blocksSeenByPoll = blocks;
    if (updatePending.exchange(false))
        handleAsyncUpdate();
    bool programsMayHaveChanged = programNamesStale.exchange(false);
    if (hostProgramChangePending.exchange(false) && isReady())
    {
        takeInstrumentProgram();
        updateHostDisplay(ChangeDetails().withProgramChanged(true));
        programsMayHaveChanged = true;
    }
    if (programChangePending.exchange(false) && isReady())
    {
        takeInstrumentValues();
        updateHostDisplay(ChangeDetails().withProgramChanged(true));
        programsMayHaveChanged = true;
    }
    // A restore, a bank the instrument loaded or a program it stored may rename or reorder
    // programs; the instrument tells of the last two as program changes.
    if (programsMayHaveChanged && isReady())
        announceProgramNames();
}

void ZOR3_WrapperAudioProcessor::restoreEditorSize()
{
    if (auto* editor = dynamic_cast<ZOR3_WrapperAudioProcessorEditor*>(getActiveEditor()))
        editor->restoreSize(savedWrapperEditorWidth.load(), savedWrapperEditorHeight.load());
}

juce::AudioProcessorEditor* ZOR3_WrapperAudioProcessor::createEditor()
{
    return new ZOR3_WrapperAudioProcessorEditor(*this);
}
