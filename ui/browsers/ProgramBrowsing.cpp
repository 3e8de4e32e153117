/*
 * Manages the backup that lets auditioned programs be undone, and the questions and messages
 * around writing to the bank. All state lives in the processor: begin stores the backup and raises
 * a flag, finish drops both, and restore loads the backup before dropping them. With the flag
 * down, finish and restore do nothing, so a restore made while a browser closes leaves a confirmed
 * program in place.
 */
#include "ui/browsers/ProgramBrowsing.h"

#include "processor/ZorAudioProcessor.h"
#include "ui/shell/ViewHost.h"
#include "widgets/Q7AlertComponent.h"

namespace ProgramBrowsing
{
namespace
{
bool isBankRow (ZorAudioProcessor& processor, int row)
{
    return row >= 0 && row < processor.getNumPrograms();
}

// Frees the backup; the edited state is recomputed against whatever now plays.
void dropBackup (ZorAudioProcessor& processor)
{
    processor.browsingBackup.reset();
    processor.browsingBackupActive.store (false);
    processor.updateEditedState();
}
} // namespace

void begin (ZorAudioProcessor& processor)
{
    // The backup is the program as the player knows it, with a waiting restore landed.
    processor.landWaitingRestore();
    processor.browsingBackup = processor.createCurrentProgramXml();
    processor.browsingBackupActive.store (true);
}

void restore (ZorAudioProcessor& processor)
{
    if (! processor.browsingBackupActive.load())
        return;

    // The flag stays set while the backup loads, so no MIDI selection slips in between.
    if (processor.browsingBackup != nullptr)
        processor.loadProgramFromXml (*processor.browsingBackup, true);

    // This runs even when no XML was held, so the flag cannot stay raised after a restore.
    dropBackup (processor);
}

void finish (ZorAudioProcessor& processor)
{
    if (processor.browsingBackupActive.load())
        dropBackup (processor);
}

void close (ZorAudioProcessor& processor)
{
    if (auto* editor = ViewHost::of (processor))
        editor->showProgramList (false, false);
}

juce::Component* alertParent (ZorAudioProcessor& processor)
{
    if (auto* editor = ViewHost::of (processor))
        return editor->getCurrentView();
    return nullptr;
}

void showBankNotWritten (ZorAudioProcessor& processor, BankChange change)
{
    const bool stored = change == BankChange::store;
    const auto title = stored ? TRANS ("Failed to save program") : TRANS ("Failed to move programs");
    const auto message = stored ? TRANS ("The program was not stored: the bank file could not be written.")
                                : TRANS ("The programs were not moved: the bank file could not be written.");

    q7juce::Q7AlertComponent::showOkAlert (alertParent (processor), title,
                                           message + "\n" + processor.getProgramBankLocation().getFullPathName(), {});
}

juce::String writeConfirmationText (ZorAudioProcessor& processor, int slot, const juce::String& separator)
{
    // Slot 5 holding "Lead" reads "005:Lead", counted from zero like the bank's rows; with "Pad"
    // as the current program the last part becomes "Pad >> 005:Lead".
    const auto slotText = juce::String::formatted ("%03d:", slot) + processor.getProgramName (slot);
    return TRANS ("Are you sure to overwrite?") + separator + processor.getCurrentProgramName() + " >> " + slotText;
}

void confirmWrite (ZorAudioProcessor& processor, int slot, const juce::String& separator, juce::Component& asker,
                   std::function<void()> closeAsker)
{
    if (! isBankRow (processor, slot))
        return;

    // The answer arrives after this function has returned, so the asker is held by a pointer that
    // turns null when it is deleted. The callback tests it before it uses the processor.
    juce::Component::SafePointer<juce::Component> askerAlive (&asker);
    auto* p = &processor;

    q7juce::Q7AlertComponent::showYesNoAlert (
        alertParent (processor), TRANS ("Write a program"), writeConfirmationText (processor, slot, separator),
        [askerAlive, p, slot, closeAsker = std::move (closeAsker)] (int result) {
            // The browser may have gone (and the bank shrunk) while the question was open.
            if (result != 1 || askerAlive == nullptr || ! isBankRow (*p, slot))
                return;

            // Storing comes before selecting, so that the slot already holds the new program when
            // it becomes current.
            const bool stored = p->storeCurrentProgram (slot);
            if (stored)
                p->setCurrentProgram (slot);

            // Closing may delete the asker, so from here on only captured values are used. The
            // failure alert follows the closing and takes as its parent the view that is current
            // by then.
            if (closeAsker)
                closeAsker();
            else
                close (*p);

            if (! stored)
                showBankNotWritten (*p, BankChange::store);
        });
}

void confirmBankRow (ZorAudioProcessor& processor, int row)
{
    if (! isBankRow (processor, row))
        return;

    // The order matters: with the backup still held, the closing browser would load it over the
    // row just selected.
    finish (processor);
    processor.setCurrentProgram (row);
    close (processor);
}

void cancel (ZorAudioProcessor& processor)
{
    // The backup is loaded while the browser still exists; a browser that restores again in its
    // destructor then finds the flag down.
    restore (processor);
    close (processor);
}
} // namespace ProgramBrowsing
