// The plug-in state of the processor: the current program (the browsing backup's
// while a browser auditions) and the settings that live outside programs.

#include "processor/ZorAudioProcessor.h"

#include "engine/ZorCore.h"
#include "processor/EditorControl.h"
#include "processor/ProcessorStateChunk.h"

#include <vector>

namespace
{
ProcessorStateChunk::Settings settingsOf (const ZorAudioProcessor& p)
{
    ProcessorStateChunk::Settings s;
    s.programIndex = p.currentProgram.load();
    s.tuning = (double) p.engine->a4Frequency.load();
    s.midiProgramChangeFilter = p.midiProgramChangeFilter.load();
    s.mobileEditor = p.mobileEditor;
    s.mobileEditorSize = p.mobileEditorSize;
    s.desktopEditorSize = p.desktopEditorSize;
    s.editorWidth = p.editorWidth;
    s.editorHeight = p.editorHeight;
    s.knobMode = p.knobMode;
    s.backgroundAudio = p.backgroundAudio;
    s.breathCC = p.engine->breathCC.load();
    s.vibratoCC = p.engine->vibratoCC.load();
    s.glideCC = p.engine->glideCC.load();

    for (size_t e = 0; e < s.fxBypass.size(); ++e)
        s.fxBypass[e] = e < p.fxBypass.size() && p.fxBypass[e].load();

    return s;
}
}

void ZorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host's thread reads the program while the message thread holds still.
    if (! isMessageThread() && runForHostThread ([this, &destData] { getStateInformation (destData); }))
        return;

    if (const auto waiting = waitingRestore.waitingBytes())
    {
        destData = *waiting;
        return;
    }

    // A host's edit from another thread is only marked until the next block or message tick
    // forwards it to the engine, whose values the program is written from: a save that
    // comes first brings it in, so the state holds every edit made before it.
    forwardDirtyParameters (false);

    // The backup while a browser auditions: an audition is never saved.
    std::unique_ptr<juce::XmlElement> tree;

    if (browsingBackupActive.load() && browsingBackup != nullptr)
        tree = std::make_unique<juce::XmlElement> (*browsingBackup);
    else
        tree = createCurrentProgramXml();

    destData = ProcessorStateChunk::write (*tree, settingsOf (*this));
}

void ZorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A host's thread: the program, the bank and the engine's message-thread rings
    // belong to the message thread. The restore is done with its lock held, so it is
    // complete when this returns; only when the lock cannot be had (see
    // MessageThreadAccess) is it left to the message thread.
    if (! isMessageThread())
    {
        if (! runForHostThread ([this, data, sizeInBytes] { setStateInformation (data, sizeInBytes); }))
            handOverState (data, sizeInBytes);
        return;
    }

    ProcessorStateChunk::Contents state;

    if (! ProcessorStateChunk::read (data, (size_t) sizeInBytes, state))
        return;

    // This restore replaces any that still waits for the message thread.
    waitingRestore.discard();
    applyState (state, false);
}

void ZorAudioProcessor::handOverState (const void* data, int sizeInBytes)
{
    // Read here as well: a chunk that cannot be read waits for nothing, and the MIDI
    // settings are needed now.
    ProcessorStateChunk::Contents state;

    if (! ProcessorStateChunk::read (data, (size_t) sizeInBytes, state))
        return;

    auto bytes = std::make_shared<const juce::MemoryBlock> (data, (size_t) sizeInBytes);

    // From here on a program change is newer than the restore and waits for it to land;
    // one asked for before is older and is dropped.
    waitingRestore.handOver (bytes);

    // MIDI that follows this call is read as the restored state says.
    applyMidiSettings (state);

    juce::WeakReference<ZorAudioProcessor> weak (this);

    const bool posted = juce::MessageManager::callAsync ([weak]
    {
        if (auto* p = weak.get())
            p->landWaitingRestore();
    });

    // No message thread to wait for: nothing is left waiting.
    if (! posted)
        waitingRestore.release (bytes);
}

void ZorAudioProcessor::landWaitingRestore()
{
    waitingRestore.landFirst ([this] (const juce::MemoryBlock& bytes)
    {
        // Read again here: a save asked for meanwhile gets these bytes until they have landed.
        ProcessorStateChunk::Contents state;

        if (ProcessorStateChunk::read (bytes.getData(), bytes.getSize(), state))
            applyState (state, true);
    });
}

void ZorAudioProcessor::applyMidiSettings (const ProcessorStateChunk::Contents& state)
{
    if (state.midiProgramChangeFilter) midiProgramChangeFilter.store (*state.midiProgramChangeFilter);
    if (state.breathCC)                engine->breathCC.store (*state.breathCC);
    if (state.vibratoCC)               engine->vibratoCC.store (*state.vibratoCC);
    if (state.glideCC)                 engine->glideCC.store (*state.glideCC);
}

void ZorAudioProcessor::applyState (ProcessorStateChunk::Contents& state, bool handedOver)
{
    std::vector<int> bypassIndices;
    std::vector<bool> bypassFlags;

    if (state.programIndex && *state.programIndex >= 0 && *state.programIndex < getNumPrograms())
    {
        if (handedOver)
        {
            // A program change asked for since the hand-over is newer: it stays pending
            // and follows once this restore has landed. One applied before it is older.
            appliedProgramChange.store (WaitingRestore::none);
            completeProgramChange (*state.programIndex);
        }
        else
        {
            setCurrentProgram (*state.programIndex);
        }
    }

    applyMidiSettings (state);

    if (state.knobMode)         knobMode = *state.knobMode;
    if (state.backgroundAudio)  backgroundAudio = *state.backgroundAudio;
    if (state.tuning)           engine->setA4Frequency (*state.tuning);
    if (state.mobileEditor)      mobileEditor = *state.mobileEditor;
    if (state.mobileEditorSize)  mobileEditorSize = *state.mobileEditorSize;
    if (state.desktopEditorSize) desktopEditorSize = *state.desktopEditorSize;
    if (state.editorWidth)       editorWidth = *state.editorWidth;
    if (state.editorHeight)      editorHeight = *state.editorHeight;

    for (int e = 0; e < ProcessorStateChunk::numEffects; ++e)
    {
        if (const auto flag = state.fxBypass[(size_t) e])
        {
            if (e < numEffects)
                fxBypass[(size_t) e].store (*flag);

            bypassIndices.push_back (e);
            bypassFlags.push_back (*flag);
        }
    }

    // The saved program replaces the one just selected; compared with the selected bank
    // program, an edited program comes back marked as edited.
    loadProgramTree (*state.root, true);
    updateEditedState();

    // A host keeps the program it last heard of: tell it which one the state selected (from
    // the message thread's poll, as for every program change).
    if (state.programIndex)
        hostProgramDisplayStale.store (true, std::memory_order_release);

    const bool editorSizeSaved = editorWidth >= 1 && editorHeight >= 1;

    if (! (state.knobMode || state.mobileEditor || state.mobileEditorSize || state.desktopEditorSize
           || ! bypassIndices.empty() || editorSizeSaved))
        return;

    // The user-interface half, always on the message thread and only while the
    // processor exists.
    juce::WeakReference<ZorAudioProcessor> weak (this);
    const auto knob = state.knobMode;
    const auto mobile = state.mobileEditor;
    const auto mobileSize = state.mobileEditorSize;
    const auto desktopSize = state.desktopEditorSize;
    const int savedWidth = editorWidth;
    const int savedHeight = editorHeight;

    juce::MessageManager::callAsync ([weak, knob, mobile, mobileSize, desktopSize, bypassIndices, bypassFlags,
                                      editorSizeSaved, savedWidth, savedHeight]
    {
        auto* p = weak.get();

        if (p == nullptr)
            return;

        if (knob)
            p->setKnobMode (*knob == 1 ? 1 : 0);

        if (mobile)
            p->setMobileEditor (*mobile);

        if (mobileSize)
        {
            p->mobileEditorSize = *mobileSize;
            if (auto* editor = p->getEditorControl())
                editor->applyMobileViewSize (*mobileSize);
        }

        if (desktopSize)
        {
            p->desktopEditorSize = *desktopSize;
            if (auto* editor = p->getEditorControl())
                editor->applyDesktopViewSize (*desktopSize);
        }

        for (size_t i = 0; i < bypassIndices.size(); ++i)
            p->setFxBypass (bypassIndices[i], bypassFlags[i]);

        if (editorSizeSaved)
            if (auto* editor = p->getEditorControl())
                editor->setPendingSize (savedWidth, savedHeight);
    });
}
