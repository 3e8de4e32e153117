/*
 * Supplies the control tables of the four mobile settings pages and the little code that the
 * tables cannot express. The base constructor builds a page from its table, initialises it and
 * sets its size, so the controls exist by the time a page's own constructor body runs. Rows with a
 * slot are wired by SettingsPanel; rows without one that still need access are found by their
 * index in the table. The presets page goes further and links two text editors to the processor,
 * loading and storing their text as the focus comes and goes.
 */
#include "ui/settings/IphoneSettingsPages.h"

#include "processor/InstrumentSettings.h"
#include "processor/ZorAudioProcessor.h"
#include "widgets/Q7TextEditor.h"

namespace
{
using Kind = SettingsPanel::Kind;
using Slot = SettingsPanel::Slot;
using Placement = SettingsPanel::Placement;

// Every table is in creation order; later rows lie above earlier ones.

const SettingsPanel::Row audioRows[] = {
    { Kind::textButton, "Audio Device Settings...", { 20, 56, 248, 24 }, 0.0f, Slot::audioSettings, Placement::fromCentre },
    { Kind::tuningSlider, nullptr, { 72, 8, 176, 24 }, 0.0f, Slot::tuning },
    { Kind::label, "Hz", { 248, 8, 32, 24 }, 15.0f },
    { Kind::label, "Tuning", { 16, 8, 56, 24 }, 15.0f },
    { Kind::toggle, "Background", { 304, 8, 112, 24 } },
    { Kind::label, "FX Bypass", { 16, 32, 80, 24 }, 15.0f },
    { Kind::toggle, "Chorus", { 112, 56, 80, 24 }, 0.0f, Slot::chorusBypass },
    { Kind::toggle, "Phaser", { 16, 56, 80, 24 }, 0.0f, Slot::phaserBypass },
    { Kind::toggle, "Delay 1", { 208, 56, 80, 24 }, 0.0f, Slot::delay1Bypass },
    { Kind::toggle, "Delay 2", { 16, 80, 80, 24 }, 0.0f, Slot::delay2Bypass },
    { Kind::toggle, "Reverb", { 112, 80, 80, 24 }, 0.0f, Slot::reverbBypass },
};
// Zero-based index of "Background" in audioRows. The row has no slot, so this number is the way to
// reach it and must follow it when rows move.
constexpr int backgroundRow = 4;

// On a page 568 wide the centre is 284, so the boxes at -156 start at 128, just where their labels
// end (16 + 112), and the Bluetooth button at 20 starts at 304, in line with the toggle.
const SettingsPanel::Row midiRows[] = {
    { Kind::toggle, "Receive MIDI Program Change", { 304, 8, 248, 24 }, 0.0f, Slot::programChange },
    { Kind::comboBox, nullptr, { -156, 8, 136, 24 }, 0.0f, Slot::breath, Placement::fromCentre },
    { Kind::label, "Breath Control", { 16, 8, 112, 24 }, 15.0f },
    { Kind::label, "Vibrato Control", { 16, 40, 112, 24 }, 15.0f },
    { Kind::comboBox, nullptr, { -156, 40, 136, 24 }, 0.0f, Slot::vibrato, Placement::fromCentre },
    { Kind::label, "Glide Control", { 16, 72, 112, 24 }, 15.0f },
    { Kind::comboBox, nullptr, { -156, 72, 136, 24 }, 0.0f, Slot::glide, Placement::fromCentre },
    { Kind::textButton, "Bluetooth MIDI Setup...", { 20, 72, 248, 24 }, 0.0f, Slot::bluetoothMidi, Placement::fromCentre },
};

// The three centred buttons start at 284 - 268 = 16 and end at 264, left of the column that begins
// at 280.
const SettingsPanel::Row presetsRows[] = {
    { Kind::toggle, "Save State on iCloud", { 280, 8, 248, 24 }, 0.0f, Slot::icloud },
    { Kind::textButton, "Restore Factory Presets", { -268, 72, 248, 24 }, 0.0f, Slot::restoreFactory, Placement::fromCentre },
    { Kind::textButton, "Load Presets...", { -268, 40, 248, 24 }, 0.0f, Slot::load, Placement::fromCentre },
    { Kind::textButton, "Backup Presets...", { -268, 8, 248, 24 }, 0.0f, Slot::backup, Placement::fromCentre },
    { Kind::label, "User Name:", { 280, 40, 88, 24 }, 15.0f },
    { Kind::label, "Trip Key:", { 280, 72, 72, 24 }, 15.0f },
    { Kind::textButton, "?", { 528, 72, 24, 24 }, 0.0f, Slot::tripHelp },
    { Kind::textEditor, nullptr, { 360, 40, 192, 24 } },
    { Kind::textEditor, nullptr, { 344, 72, 184, 24 } },
};
// Zero-based indexes of the two textEditor rows in presetsRows, in the order user name, trip key.
// Inserting or moving a row above them shifts both.
constexpr int userNameRow = 7;
constexpr int tripKeyRow = 8;

// The "View Size" label, "Fullscreen" and "Wi-Fi Connection" are hidden by the base.
const SettingsPanel::Row uiRows[] = {
    { Kind::label, "Knob Mode", { 16, 8, 104, 24 }, 15.0f },
    { Kind::toggle, "Rotary", { 16, 32, 104, 24 }, 0.0f, Slot::rotary },
    { Kind::toggle, "Vertical", { 16, 64, 104, 24 }, 0.0f, Slot::vertical },
    { Kind::textButton, "Switch to Desktop View", { 328, 8, 224, 24 }, 0.0f, Slot::switchToDesktop },
    { Kind::label, "View Size", { 328, 48, 80, 24 }, 15.0f, Slot::viewSize },
    { Kind::textButton, "Small", { 408, 48, 64, 24 }, 0.0f, Slot::smallView },
    { Kind::textButton, "Large", { 488, 48, 64, 24 }, 0.0f, Slot::largeView },
    { Kind::comboBox, nullptr, { 144, 32, 112, 24 }, 0.0f, Slot::language },
    { Kind::label, "Language", { 144, 8, 112, 24 }, 15.0f },
    { Kind::toggle, "Fullscreen", { 408, 80, 110, 24 }, 0.0f, Slot::fullScreen },
    { Kind::textButton, "Wi-Fi Connection", { 144, 80, 144, 24 }, 0.0f, Slot::wifi },
    { Kind::label, "* Restart is required", { 144, 56, 112, 16 }, 12.0f },
};
} // namespace

void IphoneSettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (pageBackground);
}

//==============================================================================
IphoneAudioSettingsComponent::IphoneAudioSettingsComponent (ZorAudioProcessor* p) : IphoneSettingsPage (p, audioRows) {}

juce::Button& IphoneAudioSettingsComponent::getBackgroundToggle() const
{
    // Relies on the row being a toggle: for a kind that is not a button the cast gives null, which
    // must not be dereferenced.
    return *dynamic_cast<juce::Button*> (control (backgroundRow));
}

IphoneMidiSettingsComponent::IphoneMidiSettingsComponent (ZorAudioProcessor* p) : IphoneSettingsPage (p, midiRows) {}

IphoneUISerttingsComponent::IphoneUISerttingsComponent (ZorAudioProcessor* p) : IphoneSettingsPage (p, uiRows) {}

//==============================================================================
IphonePresetsSettingsComponent::IphonePresetsSettingsComponent (ZorAudioProcessor* p) : IphoneSettingsPage (p, presetsRows)
{
    // The two editor rows carry no slot, so bind leaves them alone and the page wires them here,
    // once the base constructor has created them.
    attachUserNameField();
    attachTripKeyField();
}

q7juce::Q7TextEditor& IphonePresetsSettingsComponent::getUserNameField() const
{
    // The cast holds because makeControl turns a textEditor row into a Q7TextEditor; the row at
    // this index must keep that kind.
    return *dynamic_cast<q7juce::Q7TextEditor*> (control (userNameRow));
}

q7juce::Q7TextEditor& IphonePresetsSettingsComponent::getTripKeyField() const
{
    return *dynamic_cast<q7juce::Q7TextEditor*> (control (tripKeyRow));
}

void IphonePresetsSettingsComponent::attachUserNameField()
{
    auto& field = getUserNameField();
    // The false keeps the editor from announcing a text change for a value that was merely loaded.
    field.setText (processor->userName, false);
    field.setInputRestrictions (InstrumentSettings::maxUserNameLength); // where a set name is cut
    // Asks the processor at each call, so the editor component is the one that exists then and not
    // the one at the time of building.
    field.keyboardHostProvider = [p = processor] { return p->getEditorComponent(); };
    // Stores the name once, on leaving the field, rather than at each keystroke.
    field.onFocusChange = [this] (bool gained) {
        if (! gained)
            processor->setUserName (getUserNameField().getText());
    };
}

void IphonePresetsSettingsComponent::attachTripKeyField()
{
    auto& field = getTripKeyField();
    field.setPasswordCharacter ((juce::juce_wchar) '*');
    // Puts the field in its unfocused state at the start: the mask, or nothing.
    showStoredTripKey();
    field.keyboardHostProvider = [p = processor] { return p->getEditorComponent(); };

    // Keeps one rule: the mask stands in the field only while it lacks the focus. Gaining the
    // focus swaps in the real key and losing it brings the mask back, so the asterisks are never
    // stored as a key.
    field.onFocusChange = [this] (bool gained) {
        auto& key = getTripKeyField();
        if (gained)
        {
            key.setText (processor->tripKey, false);
            return;
        }

        // Must read the field before the mask is put back. An emptied field is passed on as an
        // empty key; after Escape nothing is passed on.
        if (! key.escapePressed)
            processor->setTripKey (key.getText());
        // Runs on both ways out and reads the key from the processor again, so the field reflects
        // what is stored and not what was typed.
        showStoredTripKey();
    };
}

void IphonePresetsSettingsComponent::showStoredTripKey()
{
    auto& field = getTripKeyField();
    // The mask has a fixed text, so it does not reveal the length of the key.
    if (processor->tripKey.isEmpty())
        field.clear();
    else
        field.setText (tripKeyMask, false);
}
