#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard of every view. The framework's keyboard lets go of every key it holds
// when it loses the keyboard focus, a key held with the mouse included: the window's first
// focus-in after a quick first click, or an alert or a text field taking the focus, would cut
// the player's note short while the mouse still holds the key. Here a key held with the mouse
// sounds until the mouse lets go, wherever the focus goes meanwhile.
//
// Keys of the computer's keyboard play as on the framework's keyboard (the default map, "a" to
// ";" from note 72, full velocity) and are let go when the focus leaves, since their key-ups
// then go elsewhere. The framework's key-map setters do not reach this map.
class ZorKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit ZorKeyboard (juce::MidiKeyboardState& state);

    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;

private:
    // The framework holds its computer-key notes in private state that only a release of
    // every held key (mouse ones included) clears, so the computer's keys are played here.
    static constexpr const char* keyMap = "awsedftgyhujkolp;";
    static constexpr int keyMapLowestNote = 72;
    // The key of the map's `index`th note, without modifiers (as the framework maps them).
    static juce::KeyPress mapped (int index);

    juce::MidiKeyboardState& state;
    juce::BigInteger notesFromKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorKeyboard)
};
