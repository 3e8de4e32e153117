#include "processor/ZorAudioProcessor.h"

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"

// Interim program selection and state operations, good enough to run the instrument on the
// fresh engine and on a published program snapshot. The program-selection and state-chunk
// code replaces them: delete a function here when its real definition lands elsewhere.

int ZorAudioProcessor::getNumPrograms()
{
    if (programBank != nullptr && programBank->getNumChildElements() > 0)
        return programBank->getNumChildElements();
    return std::max(1, getSnapshotProgramCount());
}

int ZorAudioProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void ZorAudioProcessor::setCurrentProgram(int index)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        requestProgramChange(index);
        return;
    }
    if (index < 0 || index >= getNumPrograms() || browsingBackupActive.load())
        return;

    // Without the bank code, the snapshot is the only source of program values.
    const int count = getSnapshotProgramCount();
    if (index < count)
    {
        requestProgramChange(index); // the audio thread applies the same values at once
        completeProgramChange(index);
    }
}

void ZorAudioProcessor::completeProgramChange(int index)
{
    if (index < 0 || index >= getSnapshotProgramCount())
        return;
    const ProgramValues values = getSnapshotProgram(index);
    for (int i = 0; i < numEngineParameters; ++i)
        setHostParameterValue(i, values.engine[static_cast<size_t>(i)]);
    for (int i = 0; i < numEffectParameters; ++i)
        setHostParameterValue(numEngineParameters + i, values.effects[static_cast<size_t>(i)]);
    currentProgram.store(index);
    takeReferenceFromCurrentProgram();
    callListeners([index](Listener& l) { l.currentProgramChanged(index); });
    callListeners([](Listener& l) { l.currentProgramDataChanged(); });
    callListeners([](Listener& l) { l.editedStateChanged(false); });
}

const juce::String ZorAudioProcessor::getProgramName(int index)
{
    if (programBank != nullptr)
        if (auto* program = programBank->getChildElement(index))
            if (auto* current = program->getChildByName("CurrentProgram"))
                if (auto* zor = current->getChildByName("ZORProgram"))
                    if (auto* name = zor->getChildByName("Name"))
                        return name->getAllSubText();
    return {};
}

void ZorAudioProcessor::changeProgramName(int, const juce::String& newName)
{
    engine->setProgramName(newName.toStdString());
    programNameEdited();
}

juce::String ZorAudioProcessor::getCurrentProgramName() const
{
    return juce::String::fromUTF8(engine->program.name.c_str());
}

void ZorAudioProcessor::getStateInformation(juce::MemoryBlock&) {}

void ZorAudioProcessor::setStateInformation(const void*, int) {}
