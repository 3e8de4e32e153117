/*
 * Lays out the desktop settings panel from one table and draws the column dividers behind its
 * controls. Positions in the table are in the panel's own unscaled coordinates, and a transform
 * then doubles the whole panel, controls and lines alike. SettingsPanel creates the controls,
 * binds them to their slots and handles their events, so a new setting with an existing slot needs
 * just a row here. The columns start at x = 32, 312 and 592 and are 248 wide.
 */
#include "ui/settings/MacSettingsComponent.h"

namespace
{
using Kind = SettingsPanel::Kind;
using Slot = SettingsPanel::Slot;
using Placement = SettingsPanel::Placement;

// In creation order; later rows lie above earlier ones.
const SettingsPanel::Row rows[] = {
    { Kind::title, "SETTINGS", { 32, 8, 136, 24 }, 24.0f, Slot::none, Placement::fixed, true },
    { Kind::whiteTextButton, "X", { 8, 8, 24, 24 }, 0.0f, Slot::close },
    { Kind::textButton, "Open Audio and MIDI Setup...", { 32, 72, 248, 24 }, 0.0f, Slot::audioSettings },
    { Kind::toggle, "Save programs on iCloud", { 312, 192, 248, 24 }, 0.0f, Slot::icloud },
    { Kind::label, "Knob Mode", { 592, 64, 104, 24 }, 15.0f },
    { Kind::toggle, "Rotary", { 672, 64, 96, 24 }, 0.0f, Slot::rotary },
    { Kind::toggle, "Vertical", { 768, 64, 96, 24 }, 0.0f, Slot::vertical },
    { Kind::toggle, "Receive MIDI Program Change", { 32, 272, 248, 24 }, 0.0f, Slot::programChange },
    { Kind::comboBox, nullptr, { 144, 304, 136, 24 }, 0.0f, Slot::breath },
    { Kind::label, "Breath Control", { 32, 304, 112, 24 }, 15.0f },
    { Kind::textButton, "Restore Factory Presets", { 312, 152, 248, 24 }, 0.0f, Slot::restoreFactory },
    { Kind::textButton, "Load Presets...", { 312, 112, 248, 24 }, 0.0f, Slot::load },
    { Kind::textButton, "Backup Presets...", { 312, 72, 248, 24 }, 0.0f, Slot::backup },
    { Kind::tuningSlider, nullptr, { 88, 112, 176, 24 }, 0.0f, Slot::tuning },
    { Kind::label, "Hz", { 264, 120, 32, 24 }, 15.0f },
    { Kind::label, "Tuning", { 32, 112, 56, 24 }, 15.0f },
    { Kind::label, "Vibrato Control", { 32, 336, 112, 24 }, 15.0f },
    { Kind::comboBox, nullptr, { 144, 336, 136, 24 }, 0.0f, Slot::vibrato },
    { Kind::label, "Glide Control", { 32, 368, 112, 24 }, 15.0f },
    { Kind::comboBox, nullptr, { 144, 368, 136, 24 }, 0.0f, Slot::glide },
    { Kind::toggle, "Chorus", { 120, 176, 80, 24 }, 0.0f, Slot::chorusBypass },
    { Kind::toggle, "Phaser", { 32, 176, 80, 24 }, 0.0f, Slot::phaserBypass },
    { Kind::toggle, "Delay 1", { 208, 176, 80, 24 }, 0.0f, Slot::delay1Bypass },
    { Kind::toggle, "Delay 2", { 32, 200, 80, 24 }, 0.0f, Slot::delay2Bypass },
    { Kind::toggle, "Reverb", { 120, 200, 80, 24 }, 0.0f, Slot::reverbBypass },
    { Kind::label, "FX Bypass", { 32, 152, 104, 24 }, 15.0f },
    { Kind::label, "User Name:", { 312, 224, 88, 24 }, 15.0f },
    { Kind::label, "Trip Key:", { 312, 256, 72, 24 }, 15.0f },
    { Kind::editableLabel, nullptr, { 392, 224, 168, 24 }, 15.0f, Slot::userName },
    { Kind::editableLabel, nullptr, { 376, 256, 160, 24 }, 15.0f, Slot::tripKey },
    { Kind::textButton, "?", { 536, 256, 24, 24 }, 0.0f, Slot::tripHelp },
    { Kind::comboBox, nullptr, { 680, 104, 160, 24 }, 0.0f, Slot::language },
    { Kind::label, "Language", { 592, 104, 88, 24 }, 15.0f },
    { Kind::textButton, "Bluetooth MIDI Setup...", { -406, 408, 248, 24 }, 0.0f, Slot::bluetoothMidi, Placement::fromCentre },
    { Kind::label, "PRESETS", { 312, 40, 248, 24 }, 20.0f },
    { Kind::label, "MIDI", { 32, 240, 248, 24 }, 20.0f },
    { Kind::label, "AUDIO", { 32, 40, 248, 24 }, 20.0f },
    { Kind::label, "UI", { 592, 40, 248, 24 }, 20.0f },
    { Kind::label, "* Restart is required to apply the setting", { 592, 128, 248, 16 }, 12.0f },
};
} // namespace

MacSettingsComponent::MacSettingsComponent (ZorAudioProcessor* p) : SettingsPanel (p)
{
    // Precedes setSize, because resized places the centred row and can do so only for controls
    // that already exist.
    build (rows);
    // Gives the panel its unscaled width, from which resized works out the centred row: 876 / 2 -
    // 406 = 32, the left edge of the first column.
    setSize (width, height);
    // Doubles what is drawn and maps mouse positions back, so 876 x 444 covers 1752 x 888 in the
    // parent while getWidth and the row bounds stay unscaled.
    setTransform (juce::AffineTransform::scale (2.0f));
    initialize();
}

void MacSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    // White with an alpha of 0xc0, about three quarters opaque, so the background shows through
    // the lines a little.
    g.setColour (juce::Colour (0xc0ffffff));
    // Each line stands midway between two columns: the first column ends at 32 + 248 = 280 and the
    // second starts at 312, which gives 296; likewise 560 and 592 give 576. One unit of width
    // becomes two once the panel is scaled.
    for (const auto& line : dividers)
        g.fillRect (line);
}
