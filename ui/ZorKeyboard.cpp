/*
 * Plays computer keys into the shared keyboard state and records in notesFromKeys which notes they
 * started. That record lets focusLost end just these notes and leave the ones held with the mouse.
 */
#include "ui/ZorKeyboard.h"

ZorKeyboard::ZorKeyboard (juce::MidiKeyboardState& s)
    : juce::MidiKeyboardComponent (s, horizontalKeyboard), state (s)
{
    clearKeyMappings();
}

juce::KeyPress ZorKeyboard::mapped (int index)
{
    return juce::KeyPress (keyMap[index], juce::ModifierKeys(), 0);
}

bool ZorKeyboard::keyStateChanged (bool)
{
    bool used = false;
    // The index is the distance from note 72: "a" gives 72, "k" 84 and ";" 88.
    for (int i = 0; keyMap[i] != 0; ++i)
    {
        const int note = keyMapLowestNote + i;
        const bool down = mapped (i).isCurrentlyDown();
        // Only a change counts, so key repeat does not strike a held note again.
        if (down == notesFromKeys[note])
            continue;
        notesFromKeys.setBit (note, down);
        if (down)
            state.noteOn (getMidiChannel(), note, 1.0f);
        else
            state.noteOff (getMidiChannel(), note, 0.0f);
        used = true;
    }
    return used;
}

bool ZorKeyboard::keyPressed (const juce::KeyPress& key)
{
    // Claims the mapped keys without playing; the notes come from keyStateChanged.
    for (int i = 0; keyMap[i] != 0; ++i)
        if (key == mapped (i))
            return true;
    return false;
}

void ZorKeyboard::focusLost (FocusChangeType)
{
    for (int note = notesFromKeys.getHighestBit(); note >= 0; note = notesFromKeys.getHighestBit())
    {
        notesFromKeys.clearBit (note);
        state.noteOff (getMidiChannel(), note, 0.0f);
    }
}
