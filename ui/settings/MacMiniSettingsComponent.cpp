/*
 * Lays out the compact settings panel from a single table and leaves the behaviour to
 * SettingsPanel. Each row gives a control's kind, caption, place and slot; the slot decides which
 * pointer the shared code uses to reach it. The constructor builds the controls, initialises them,
 * hides the iCloud toggle and sets the size, in that order. User name and trip key are editable
 * labels here, bound through slots, so the panel needs no field code of its own.
 */
#include "ui/settings/MacMiniSettingsComponent.h"

namespace
{
using Kind = SettingsPanel::Kind;
using Slot = SettingsPanel::Slot;
using Placement = SettingsPanel::Placement;

// In creation order; later rows lie above earlier ones.
const SettingsPanel::Row rows[] = {
    { Kind::whiteTextButton, "X", { 252, 8, 24, 24 }, 0.0f, Slot::close, Placement::fromCentre },
    { Kind::title, "SETTINGS", { 8, 8, 128, 24 }, 24.0f },
    { Kind::textButton, "Open Audio and MIDI Setup...", { 24, 120, 248, 24 }, 0.0f, Slot::audioSettings },
    { Kind::toggle, "Save presets on iCloud", { 296, 216, 248, 24 }, 0.0f, Slot::icloud },
    { Kind::label, "Knob Mode", { 296, 72, 88, 24 }, 15.0f },
    { Kind::toggle, "Rotary", { 384, 72, 80, 24 }, 0.0f, Slot::rotary },
    { Kind::toggle, "Vertical", { 472, 72, 88, 24 }, 0.0f, Slot::vertical },
    { Kind::toggle, "Receive MIDI Program Change", { 296, 40, 248, 24 }, 0.0f, Slot::programChange },
    { Kind::comboBox, nullptr, { 136, 200, 136, 24 }, 0.0f, Slot::breath },
    { Kind::label, "Breath Control", { 24, 200, 112, 24 }, 15.0f },
    { Kind::textButton, "Restore Factory Presets", { 296, 184, 248, 24 }, 0.0f, Slot::restoreFactory },
    { Kind::textButton, "Load all programs...", { 12, 144, 248, 24 }, 0.0f, Slot::load, Placement::fromCentre },
    { Kind::textButton, "Backup all programs...", { 296, 104, 248, 24 }, 0.0f, Slot::backup },
    { Kind::textButton, "Switch to Desktop View", { 24, 40, 248, 24 }, 0.0f, Slot::switchToDesktop },
    { Kind::label, "View Size", { 24, 80, 80, 24 }, 15.0f },
    { Kind::textButton, "Small", { 112, 80, 72, 24 }, 0.0f, Slot::smallView },
    { Kind::textButton, "Large", { 200, 80, 72, 24 }, 0.0f, Slot::largeView },
    { Kind::tuningSlider, nullptr, { 80, 160, 176, 24 }, 0.0f, Slot::tuning },
    { Kind::label, "Hz", { 256, 160, 32, 24 }, 15.0f },
    { Kind::label, "Tuning", { 24, 160, 56, 24 }, 15.0f },
    { Kind::comboBox, nullptr, { 136, 232, 136, 24 }, 0.0f, Slot::vibrato },
    { Kind::label, "Vibrato Control", { 24, 232, 112, 24 }, 15.0f },
    { Kind::label, "Glide Control", { 24, 264, 112, 24 }, 15.0f },
    { Kind::comboBox, nullptr, { 136, 264, 136, 24 }, 0.0f, Slot::glide },
    { Kind::label, "User Name:", { 296, 248, 88, 24 }, 15.0f },
    { Kind::label, "Trip Key:", { 296, 280, 72, 24 }, 15.0f },
    { Kind::editableLabel, nullptr, { 376, 248, 168, 24 }, 15.0f, Slot::userName },
    { Kind::editableLabel, nullptr, { 360, 280, 160, 24 }, 15.0f, Slot::tripKey },
    { Kind::textButton, "?", { 520, 280, 24, 24 }, 0.0f, Slot::tripHelp },
};
} // namespace

MacMiniSettingsComponent::MacMiniSettingsComponent (ZorAudioProcessor* p) : SettingsPanel (p)
{
    // Has to come first: it creates the controls and fills in the slot pointers, icloudToggle
    // among them, which is used below.
    build (rows);
    initialize();

    // Saving on iCloud is offered only by the desktop panel.
    icloudToggle->setVisible (false);

    // Triggers resized, which needs the built controls. With half the width at 284, "Load all
    // programs..." goes to 284 + 12 = 296, in one column with the backup and restore buttons, and
    // "X" to 284 + 252 = 536.
    setSize (width, height);
}

void MacMiniSettingsComponent::paint (juce::Graphics& g)
{
    // Fills the whole panel; the controls are child components and draw themselves on top of it.
    g.fillAll (background);
}
