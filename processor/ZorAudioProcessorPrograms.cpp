// Program handling of the processor: the program tree, loading it, selecting and
// naming bank programs, the snapshot MIDI program changes are applied from, user
// presets and program files.

#include "processor/ZorAudioProcessor.h"

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"
#include "processor/UserPresets.h"
#include "platform/FileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const char* const invalidDataText = "(Error: Invalid Data)";

std::vector<const Q7fxCore*> constEffects (const juce::OwnedArray<Q7fxCore>& effects)
{
    return { effects.begin(), effects.end() };
}

std::vector<Q7fxCore*> mutableEffects (const juce::OwnedArray<Q7fxCore>& effects)
{
    return { effects.begin(), effects.end() };
}

std::vector<const juce::XmlElement*> defaultsOf (const std::array<std::unique_ptr<juce::XmlElement>, ZorAudioProcessor::numEffects>& settings)
{
    std::vector<const juce::XmlElement*> list;

    for (auto& s : settings)
        list.push_back (s.get());

    return list;
}

bool hasEffectSettings (const juce::XmlElement& tree)
{
    return ProgramXml::findPath (tree, { "CurrentProgram", "FXProgram" }) != nullptr;
}
}

//==============================================================================
// The program tree

std::unique_ptr<juce::XmlElement> ZorAudioProcessor::createCurrentProgramXml() const
{
    return ProgramXml::createProgramTree (engine->copyProgram(), constEffects (effects));
}

void ZorAudioProcessor::loadProgramFromXml (const juce::XmlElement& tree, bool updateHost)
{
    // The engine's message-thread rings and the host parameters have one writer: a load
    // asked for elsewhere (a host's thread) is done on the message thread. While the
    // constructor runs, its thread is the only one that can reach the processor.
    if (! isMessageThread() && constructed.load())
    {
        auto copy = std::make_shared<juce::XmlElement> (tree);
        juce::WeakReference<ZorAudioProcessor> weak (this);

        juce::MessageManager::callAsync ([weak, copy, updateHost]
        {
            if (auto* p = weak.get())
                p->loadProgramFromXml (*copy, updateHost);
        });
        return;
    }

    // A restore still waiting is older than this load.
    landWaitingRestore();
    loadProgramTree (tree, updateHost);
}

void ZorAudioProcessor::loadProgramTree (const juce::XmlElement& tree, bool updateHost, std::vector<LaterEdit>* laterEdits)
{
    // Engine part: a tree that lacks its program path leaves the engine's program alone.
    ZorCore::Program program;

    if (ProgramXml::readEngineProgram (tree, program))
    {
        // Later edits are written in place of the program's values, so that the engine never
        // takes the program's value of them in between.
        if (laterEdits != nullptr)
            for (auto& edit : *laterEdits)
                if (edit.index < numEngineParameters)
                {
                    edit.programValue = program.values[edit.index];
                    program.values[edit.index] = edit.value;
                }

        engine->setProgram (program);
    }
    else if (laterEdits != nullptr)
    {
        for (auto& edit : *laterEdits)
            if (edit.index < numEngineParameters)
                edit.programValue = engine->getStoredValue ((unsigned) edit.index);
    }

    // Effect part, whatever happened above.
    if (ProgramXml::findChild (tree, "CurrentProgram") != nullptr)
    {
        if (hasEffectSettings (tree))
        {
            ProgramXml::loadEffectPart (tree, mutableEffects (effects), {}, nullptr);
        }
        else
        {
            // Normally parsed by the constructor; a processor built without them still
            // plays such programs as intended.
            if (defaultEffectSettings[0] == nullptr)
                defaultEffectSettings = ProgramXml::createDefaultEffectSettings();

            ProgramXml::loadEffectPart (tree, mutableEffects (effects), defaultsOf (defaultEffectSettings), nullptr);

            // Through the host parameters, so this happens during an audition too.
            for (auto* name : ProgramXml::effectInstanceNames)
                bypassEffect (name);
        }
    }

    if (laterEdits != nullptr)
        for (auto& edit : *laterEdits)
            if (edit.index >= numEngineParameters)
            {
                edit.programValue = getCurrentValue (edit.index);
                routeParameter (edit.index, edit.value, false);
            }

    if (! updateHost)
        return;

    for (int i = 0; i < numEngineParameters; ++i)
        setHostParameterValue (i, engine->getStoredValue ((unsigned) i));

    int index = numEngineParameters;

    for (auto* fx : effects)
        for (unsigned k = 0; k < fx->getNumberOfParameters(); ++k)
            setHostParameterValue (index++, fx->getParameterValue (k));

    callListeners ([] (Listener& l) { l.currentProgramDataChanged(); });
}

void ZorAudioProcessor::loadEffectSettings (const juce::XmlElement& effectSettings)
{
    ProgramXml::applyEffectSettings (effectSettings, mutableEffects (effects));
}

void ZorAudioProcessor::bypassEffect (const juce::String& effectName)
{
    const int base = getFxParameterBase (effectName);

    if (base >= 0)
        setHostParameterValue (base, 1.0f);
}

//==============================================================================
// Selection and naming

int ZorAudioProcessor::getNumPrograms()
{
    // Hosts also ask on their audio thread, where the bank must not be touched.
    if (! isMessageThread())
        return juce::jmax (1, bankProgramCount.load());

    // The framework expects at least one program, also before a bank exists.
    const int count = programBank != nullptr ? programBank->getNumChildElements() : getSnapshotProgramCount();
    bankProgramCount.store (count);
    return juce::jmax (1, count);
}

int ZorAudioProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void ZorAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || browsingBackupActive.load())
        return;

    // A host's thread: the selection is complete when the call returns (done with the
    // message thread's lock held). The audio thread (MIDI), and a host's thread that
    // cannot have the lock, take the real-time path: the audio thread applies the
    // program's values from the snapshot at its next block, and the message thread then
    // finishes the selection (completeProgramChange), so every caller ends in the same
    // state with the same listener calls. The constructor selects at once, on whatever
    // thread a host builds the processor: a selection left pending would otherwise land
    // after the host has restored its project.
    if (! isMessageThread() && constructed.load())
    {
        if (! isAudioThread())
        {
            // The host handing back a program this instrument reported before it moved on:
            // nothing to select, and the display is given the program that plays.
            if (hostProgramDisplay.isEcho (index, currentProgram.load()))
            {
                hostProgramDisplayStale.store (true, std::memory_order_release);
                return;
            }
            hostProgramDisplay.selectedByHost (index);
        }

        // Edits made from here on are newer than this selection, wherever it is completed.
        forgetEditsBeforeProgramRequest();

        if (! runForHostThread ([this, index] { selectProgram (index, true); }))
            requestProgramChange (index);
        return;
    }

    selectProgram (index, false);
}

void ZorAudioProcessor::selectProgram (int index, bool keepLaterEdits)
{
    if (index >= getNumPrograms())
        return;

    // A restore still waiting is older than this selection; a change still on its way from
    // another thread is older too (also one the audio thread is applying right now).
    landWaitingRestore();
    waitingRestore.newGeneration();
    pendingProgramChange.store (WaitingRestore::none);
    appliedProgramChange.store (WaitingRestore::none);

    // Made here, the selection is newer than every edit so far.
    if (! keepLaterEdits)
        forgetEditsBeforeProgramRequest();

    completeProgramChange (index, keepLaterEdits);
}

std::vector<ZorAudioProcessor::LaterEdit> ZorAudioProcessor::editsSinceProgramRequest() const
{
    std::vector<LaterEdit> edits;

    for (size_t w = 0; w < editedSinceProgramRequest.size(); ++w)
    {
        auto bits = editedSinceProgramRequest[w].load (std::memory_order_acquire);

        while (bits != 0)
        {
            const int index = (int) w * 32 + __builtin_ctz (bits);
            bits &= bits - 1;

            if (index < numHostParameters)
                edits.push_back ({ index, getHostParameterValue (index), 0.0f });
        }
    }

    return edits;
}

void ZorAudioProcessor::completeProgramChange (int index, bool keepLaterEdits)
{
    if (index < 0 || browsingBackupActive.load())
        return;

    // Taken before the program's values replace the host parameters' values.
    auto laterEdits = keepLaterEdits ? editsSinceProgramRequest() : std::vector<LaterEdit>();

    auto* program = programBank != nullptr ? programBank->getChildElement (index) : nullptr;

    if (program != nullptr)
    {
        if (getSnapshotProgramCount() != juce::jmin (programBank->getNumChildElements(), (int) maxSnapshotPrograms))
            rebuildProgramSnapshot();

        currentProgram.store (index);

        // A program stored without its fingerprint gets one in memory; the bank file is
        // written by the next operation that writes it anyway.
        auto* digest = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram", "PatchMD5" });

        if (digest == nullptr || digest->getAllSubText().isEmpty())
            refreshPatchMD5 (*program);

        loadProgramTree (*program, true, &laterEdits);
    }
    else
    {
        // No bank program behind the index (no bank yet): the snapshot's values are all
        // there is to select.
        if (index >= getSnapshotProgramCount())
            return;

        auto values = getSnapshotProgram (index);
        currentProgram.store (index);

        for (auto& edit : laterEdits)
        {
            auto& value = edit.index < numEngineParameters ? values.engine[(size_t) edit.index]
                                                           : values.effects[(size_t) (edit.index - numEngineParameters)];
            edit.programValue = value;
            value = edit.value;
        }

        for (int i = 0; i < numEngineParameters; ++i)
            setHostParameterValue (i, values.engine[(size_t) i]);

        for (int i = 0; i < numEffectParameters; ++i)
            setHostParameterValue (numEngineParameters + i, values.effects[(size_t) i]);

        callListeners ([] (Listener& l) { l.currentProgramDataChanged(); });
    }

    takeReferenceFromCurrentProgram();
    referenceName = getCurrentProgramName();

    // The reference is the program as stored; an edit kept from after the request is an
    // edit of it.
    for (const auto& edit : laterEdits)
    {
        referenceValues[(size_t) edit.index] = edit.programValue;
        editedFlags[edit.index].store (valuesDiffer (edit.value, edit.programValue));
        if (editedFlags[edit.index].load())
            parametersEdited.store (true);
    }
    edited.store (parametersEdited.load());
    const bool nowEdited = edited.load();

    callListeners ([index] (Listener& l) { l.currentProgramChanged (index); });
    callListeners ([] (Listener& l) { l.currentProgramDataChanged(); });
    callListeners ([nowEdited] (Listener& l) { l.editedStateChanged (nowEdited); });

    // The host's program display follows, from the message thread.
    if (constructed.load())
        hostProgramDisplayStale.store (true, std::memory_order_release);
}

const juce::String ZorAudioProcessor::getProgramName (int index)
{
    if (programBank == nullptr || index < 0)
        return {};

    if (auto* program = programBank->getChildElement (index))
        if (auto* name = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram", "Name" }))
            return name->getAllSubText();

    return {};
}

void ZorAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    // The bank and the engine's texts belong to the message thread: a host's thread
    // renames with its lock held, or leaves the rename to it.
    if (! isMessageThread() && constructed.load())
    {
        if (runForHostThread ([this, index, &newName] { changeProgramName (index, newName); }))
            return;

        juce::WeakReference<ZorAudioProcessor> weak (this);
        juce::MessageManager::callAsync ([weak, index, newName]
        {
            if (auto* p = weak.get())
                p->changeProgramName (index, newName);
        });
        return;
    }

    // A restore still waiting is older than the rename.
    landWaitingRestore();

    // No longer than a program keeps a name it reads: a longer one would go into a state
    // that no reader takes back.
    const auto kept = newName.substring (0, (int) ProgramXml::maxNameLength);

    if (programBank != nullptr && index >= 0)
    {
        if (auto* program = programBank->getChildElement (index))
        {
            if (auto* name = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram", "Name" }))
            {
                name->deleteAllChildElements();

                if (kept.isNotEmpty())
                    name->addTextElement (kept);
            }
        }
    }

    if (! browsingBackupActive.load() && index == currentProgram.load())
    {
        engine->setProgramName (kept.toStdString());
        nameChanged.store (kept != referenceName);
        const bool nowEdited = nameChanged.load() || parametersEdited.load();
        edited.store (nowEdited);
        callListeners ([nowEdited] (Listener& l) { l.editedStateChanged (nowEdited); });
    }

    callListeners ([index] (Listener& l) { l.programNameChanged (index); });
}

juce::String ZorAudioProcessor::getCurrentProgramName() const
{
    if (browsingBackupActive.load())
    {
        if (browsingBackup == nullptr)
            return invalidDataText;

        auto* name = ProgramXml::findPath (*browsingBackup, { "CurrentProgram", "ZORProgram", "Name" });
        return name != nullptr ? name->getAllSubText() : juce::String (invalidDataText);
    }

    return juce::String::fromUTF8 (engine->program.name.c_str());
}

//==============================================================================
// The snapshot of the bank that MIDI program changes are applied from

void ZorAudioProcessor::rebuildProgramSnapshot()
{
    auto snap = std::make_unique<ProgramSnapshot>();

    if (programBank != nullptr)
    {
        if (defaultEffectSettings[0] == nullptr)
            defaultEffectSettings = ProgramXml::createDefaultEffectSettings();

        const auto fx = constEffects (effects);
        const auto defaults = defaultsOf (defaultEffectSettings);
        const int count = juce::jmin (programBank->getNumChildElements(), (int) maxSnapshotPrograms);
        snap->programs.resize ((size_t) count);

        for (int i = 0; i < count; ++i)
        {
            auto& values = snap->programs[(size_t) i];
            auto* program = programBank->getChildElement (i);
            ZorCore::Program engineProgram;

            for (int k = 0; k < numEngineParameters; ++k)
                engineProgram.values[k] = ZorCore::parameterInfo[k].defaultValue;

            // Quietly: the diagnostics belong to the moment the program is loaded.
            ProgramXml::readEngineProgram (*program, engineProgram, false);

            for (int k = 0; k < numEngineParameters; ++k)
            {
                const auto& info = ZorCore::parameterInfo[k];
                values.engine[(size_t) k] = juce::jlimit (info.min, info.max, engineProgram.values[k]);
            }

            const auto fxValues = ProgramXml::readEffectValues (*program, fx, defaults);

            for (size_t k = 0; k < values.effects.size() && k < fxValues.size(); ++k)
                values.effects[k] = fxValues[k];
        }
    }

    publishProgramSnapshot (std::move (snap));
    bankProgramCount.store (programBank != nullptr ? programBank->getNumChildElements() : 0);
}

//==============================================================================
// Construction

void ZorAudioProcessor::initialisePrograms()
{
    loadFactoryPrograms();
    defaultEffectSettings = ProgramXml::createDefaultEffectSettings();

    userPresets = std::make_unique<juce::XmlElement> ("UserPresets");
    loadUserPresets();

    browsingBackupActive.store (false); // selection is ignored while it is set
    reloadProgramBank (false);

    currentProgram.store (0);
    setCurrentProgram (0);
}

//==============================================================================
// User presets and program files

void ZorAudioProcessor::loadUserPresets()
{
    if (userPresets == nullptr)
        userPresets = std::make_unique<juce::XmlElement> ("UserPresets");

    UserPresets::scan (UserPresets::getFolder(), *userPresets);
}

bool ZorAudioProcessor::loadProgramFile (const juce::File& file)
{
    auto result = SafeXml::parseFile (file, SafeXml::defaultMaxBytes, ProgramXml::maxProgramNodes,
                                      ProgramXml::maxProgramAttributes, &ProgramXml::knownNames());

    if (result.root == nullptr)
    {
        // Not a program file is no news; a refused one is worth a line.
        if (result.refused)
            SafeXml::report (file.getFullPathName().toRawUTF8(), result);

        return false;
    }

    loadProgramFromXml (*result.root, true);
    return true;
}

void ZorAudioProcessor::loadCurrentProgramWithUI()
{
    zor::platform::FileChooserRequest request;
    request.mode = zor::platform::FileChooserRequest::Mode::open;
    request.title = TRANS ("Select the program file to load...");

    juce::WeakReference<ZorAudioProcessor> weak (this);

    zor::platform::chooseFile (request, [weak] (const juce::File& file)
    {
        if (auto* p = weak.get(); p != nullptr && file != juce::File())
            p->loadProgramFile (file);
    });
}
