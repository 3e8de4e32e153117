// The processor's side of the program bank: the factory programs, the bank file and the
// operations of the browsers and settings views on the bank.

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"
#include "processor/InstrumentSettings.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramBankServices.h"

void ZorAudioProcessor::loadFactoryPrograms()
{
    factoryPrograms = ProgramBank::parseFactoryPrograms();
}

ProgramBank* ZorAudioProcessor::getProgramBankHelper()
{
    if (settings == nullptr)
        openInstrumentSettings();

    if (bankServices->bank == nullptr)
    {
        auto& platform = bankServices->platform;
        auto bank = std::make_unique<ProgramBank> (programBank, *settings, *platform.appGroup, *platform.icloud);

        std::vector<const Q7fxCore*> chain;
        for (auto* effect : effects)
            chain.push_back (effect);
        bank->setEffects (std::move (chain));

        if (factoryPrograms == nullptr)
            loadFactoryPrograms();
        bank->setFactoryPrograms (factoryPrograms.get());

        // MIDI program changes read the bank only through the snapshot.
        bank->onBankChanged = [this] { rebuildProgramSnapshot(); };
        bankServices->bank = std::move (bank);
    }

    return bankServices->bank.get();
}

juce::File ZorAudioProcessor::getProgramBankLocation()
{
    return getProgramBankHelper()->getLocation();
}

void ZorAudioProcessor::reloadProgramBank (bool force)
{
    getProgramBankHelper()->reload (force);
}

void ZorAudioProcessor::createDefaultProgramBank()
{
    getProgramBankHelper()->createDefault();
}

void ZorAudioProcessor::saveProgramBank()
{
    getProgramBankHelper()->save();
}

juce::int64 ZorAudioProcessor::getBankFileTime() const
{
    return bankServices != nullptr && bankServices->bank != nullptr ? bankServices->bank->getBankFileTime() : 0;
}

void ZorAudioProcessor::storeCurrentProgram (int slot)
{
    auto* helper = getProgramBankHelper();
    if (programBank == nullptr || slot < 0 || slot >= programBank->getNumChildElements())
        return;

    auto tree = createCurrentProgramXml();
    const auto loadedWith = ProgramBank::getProgramElementText (*tree, "PatchMD5");
    const auto fingerprint = refreshPatchMD5 (*tree);

    if (fingerprint != loadedWith)
    {
        // An edited program becomes the user's.
        engine->setProgramAuthor (userName.toStdString());
        tree = createCurrentProgramXml();
        refreshPatchMD5 (*tree);
    }

    helper->storeProgram (slot, *tree);
}

juce::SparseSet<int> ZorAudioProcessor::movePrograms (const juce::SparseSet<int>& rows, int insertIndex)
{
    return getProgramBankHelper()->movePrograms (rows, insertIndex, [this] {
        callListeners ([] (Listener& l) { l.programOrderChanged(); });
    });
}

juce::String ZorAudioProcessor::getProgramElementText (const juce::XmlElement& program, juce::StringRef element)
{
    return ProgramBank::getProgramElementText (program, element);
}

juce::String ZorAudioProcessor::getBankProgramAuthor (const juce::XmlElement* bank, int index) const
{
    return ProgramBank::getProgramAuthor (bank, index);
}

juce::String ZorAudioProcessor::getBankProgramComment (const juce::XmlElement* bank, int index) const
{
    return ProgramBank::getProgramComment (bank, index);
}
