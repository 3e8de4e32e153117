#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZorAudioProcessor;

// The steps every program browser takes, desktop and mobile alike: keeping the program that
// was current when browsing began (so that auditioned rows can be undone), giving it up when
// a row is confirmed, loading it back on cancel, closing the browser and confirming a write
// into a bank slot. While a backup is held the processor ignores program selection by MIDI or
// a host and saves the backup as its state. Message thread only.
namespace ProgramBrowsing
{
// Keeps the current program as the backup, replacing an earlier one.
void begin (ZorAudioProcessor& processor);

// Cancel: when a backup is held, loads it back (engine, effects, host parameters and the
// program-data call), frees it and recomputes the edited state. Nothing without a backup.
void restore (ZorAudioProcessor& processor);

// Confirm: when a backup is held, frees it without loading it and recomputes the edited state.
void finish (ZorAudioProcessor& processor);

// Removes and deletes whichever browser the active editor shows. Nothing when no editor of
// ours is active. A handler that calls this touches nothing of its browser afterwards.
void close (ZorAudioProcessor& processor);

// The parent of every alert a browser shows: the active editor's current view, or null.
juce::Component* alertParent (ZorAudioProcessor& processor);

// What the player asked of the bank when its file could not be written.
enum class BankChange
{
    store, // a program into a slot
    move   // programs to other rows
};

// Tells the player, in an OK alert over alertParent, that the bank file could not be written
// and so the change was not made (the bank is as it was, in memory and on disk).
void showBankNotWritten (ZorAudioProcessor& processor, BankChange change);

// "Are you sure to overwrite?" + separator + current name + " >> " + "%03d:" + slot name.
juce::String writeConfirmationText (ZorAudioProcessor& processor, int slot, const juce::String& separator);

// Asks whether the current program may overwrite `slot`; on "Yes" stores it there, selects
// the slot and closes the asker: `closeAsker` when given, else the editor's browser. When the
// bank cannot be written the slot is not selected (that would replace the unsaved program
// with the slot's old one): the asker closes and the player is told. The
// answer is acted on only while `asker` (the browser, list or picker that asked) still exists
// and the slot is still in the bank; "No" changes nothing.
void confirmWrite (ZorAudioProcessor& processor, int slot, const juce::String& separator, juce::Component& asker,
                   std::function<void()> closeAsker = {});

// The two row paths every bank list shares. Confirm: finish, select the row, close; a row
// outside the bank does nothing. Cancel: restore, close.
void confirmBankRow (ZorAudioProcessor& processor, int row);
void cancel (ZorAudioProcessor& processor);
} // namespace ProgramBrowsing
