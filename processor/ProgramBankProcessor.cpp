// The processor's side of the program bank: the factory programs, the bank file and the
// operations of the browsers and settings views on the bank.

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"
#include "processor/InstrumentSettings.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramBankServices.h"

#include <algorithm>
#include <vector>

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

bool ZorAudioProcessor::createDefaultProgramBank()
{
    return getProgramBankHelper()->createDefault();
}

void ZorAudioProcessor::saveProgramBank()
{
    getProgramBankHelper()->save();
}

juce::int64 ZorAudioProcessor::getBankFileTime() const
{
    return bankServices != nullptr && bankServices->bank != nullptr ? bankServices->bank->getBankFileTime() : 0;
}

bool ZorAudioProcessor::storeCurrentProgram (int slot)
{
    auto* helper = getProgramBankHelper();
    if (programBank == nullptr || slot < 0 || slot >= programBank->getNumChildElements())
        return false;

    auto tree = createCurrentProgramXml();
    const auto loadedWith = ProgramBank::getProgramElementText (*tree, "PatchMD5");
    const auto fingerprint = refreshPatchMD5 (*tree);
    const auto authorBefore = engine->program.author;

    if (fingerprint != loadedWith)
    {
        // An edited program becomes the user's, once it is stored.
        engine->setProgramAuthor (userName.toStdString());
        tree = createCurrentProgramXml();
        refreshPatchMD5 (*tree);
    }

    if (helper->storeProgram (slot, *tree))
        return true;

    // Not stored: the program in memory stays as it was.
    engine->setProgramAuthor (authorBefore);
    return false;
}

int ZorAudioProcessor::indexAfterMove (const juce::SparseSet<int>& rows, int insertIndex, int index, int numPrograms)
{
    // The move as the bank makes it: the rows taken out in order, then put back as a block
    // before the insert position (counted in the bank without them).
    std::vector<int> order;
    std::vector<int> taken;
    for (int i = 0; i < numPrograms; ++i)
        (rows.contains (i) ? taken : order).push_back (i);
    int insert = juce::jmax (0, insertIndex);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] < juce::jmax (0, insertIndex) && rows[i] < numPrograms)
            --insert;
    insert = juce::jlimit (0, static_cast<int> (order.size()), insert);
    order.insert (order.begin() + insert, taken.begin(), taken.end());

    const auto at = std::find (order.begin(), order.end(), index);
    return at != order.end() ? static_cast<int> (at - order.begin()) : index;
}

juce::SparseSet<int> ZorAudioProcessor::movePrograms (const juce::SparseSet<int>& rows, int insertIndex, bool* written)
{
    // The current program keeps its number only if the move left it in its slot: the number
    // follows the program, so every view, the write slot, previous/next and the host see the
    // slot that holds it now.
    const int before = currentProgram.load();
    const int after = indexAfterMove (rows, insertIndex, before, getNumPrograms());
    const auto moved = getProgramBankHelper()->movePrograms (rows, insertIndex, [this, before, after] {
        if (after != before)
        {
            currentProgram.store (after);
            callListeners ([after] (Listener& l) { l.currentProgramChanged (after); });
            if (constructed.load())
                hostProgramDisplayStale.store (true, std::memory_order_release);
        }
        callListeners ([] (Listener& l) { l.programOrderChanged(); });
    });

    if (written != nullptr)
        *written = moved.has_value();

    // Unmoved, the programs stay in the rows they were selected in.
    return moved.value_or (rows);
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
