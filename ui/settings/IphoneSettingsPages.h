#pragma once

#include "ui/settings/SettingsPanel.h"

namespace q7juce { class Q7TextEditor; }

// The four tab pages of the mobile settings panel. Each is a table of controls on 0xff202020,
// built at 568 x 111 and laid out by the tab box at 568 x 114. The base loads the values and
// carries out the shared buttons; the pages add the tuning and controller handlers (through
// SettingsPanel) and, on "PRESETS", the two text fields.
class IphoneSettingsPage : public SettingsPanel
{
public:
    static constexpr int width = 568;
    static constexpr int height = 111;
    static inline const juce::Colour pageBackground { 0xff202020 };

    void paint (juce::Graphics&) override;

protected:
    template <size_t N>
    IphoneSettingsPage (ZorAudioProcessor* p, const Row (&rows)[N]) : SettingsPanel (p)
    {
        build (rows);
        initialize();
        setSize (width, height);
    }
};

// "AUDIO": the audio device dialog, the A4 tuning, "Background" and the effect bypass.
class IphoneAudioSettingsComponent : public IphoneSettingsPage
{
public:
    explicit IphoneAudioSettingsComponent (ZorAudioProcessor* processor);

    // "Background": switches only itself; no setting stands behind it.
    juce::Button& getBackgroundToggle() const;
};

// "MIDI": program-change reception, the breath, vibrato and glide controllers, Bluetooth MIDI.
class IphoneMidiSettingsComponent : public IphoneSettingsPage
{
public:
    explicit IphoneMidiSettingsComponent (ZorAudioProcessor* processor);
};

// "PRESETS": iCloud, bank backup, load and factory restore, the user name and the trip key.
//
// The two fields are the kit's text editors. The user name is stored when its field loses the
// focus. The trip-key field shows "********" while a key is stored (else nothing); taking the
// focus loads the stored key, drawn masked, for editing; Return or a click elsewhere stores what
// it holds, and Escape keeps the stored key. Either way the field shows the mask again, or
// nothing when no key is stored.
class IphonePresetsSettingsComponent : public IphoneSettingsPage
{
public:
    explicit IphonePresetsSettingsComponent (ZorAudioProcessor* processor);

    q7juce::Q7TextEditor& getUserNameField() const;
    q7juce::Q7TextEditor& getTripKeyField() const;

private:
    void attachUserNameField();
    void attachTripKeyField();
    void showStoredTripKey();
};

// "UI": the knob mode, the language, the switch to the desktop view and the view size.
class IphoneUISerttingsComponent : public IphoneSettingsPage
{
public:
    explicit IphoneUISerttingsComponent (ZorAudioProcessor* processor);
};
