#pragma once

#include "ui/shell/SettingsComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// What the settings panels over the main view share: they are tables of controls. A panel
// lists its rows (kind, caption, bounds, font, slot); build() creates them in table order as
// visible children, decorates them, registers the panel as their listener and hands each to
// its slot of SettingsComponentBase. Every click goes to the base (the "X" in the close slot
// closes the panel, whether a view or the editor opened it), and the controller boxes and
// the tuning slider to the base's helpers.
class SettingsPanel : public SettingsComponentBase,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public juce::Slider::Listener,
                      public juce::Label::Listener
{
public:
    enum class Kind
    {
        title,          // font height given, text 0xc0ffffff
        label,          // font height given, the look-and-feel's text colour
        whiteTextButton, // grey, lighter when on, white text; acts through its slot (the "X": close)
        textButton,     // grey
        toggle,
        comboBox,
        tuningSlider,   // 435..445 Hz in steps of 0.1, editable value box on its right
        editableLabel,  // font height given, dark background, edits on a single click
        textEditor      // the kit's single-line text field on 0xff404040, filled by its page
    };

    enum class Slot
    {
        none, close, audioSettings, tuning, phaserBypass, chorusBypass, delay1Bypass, delay2Bypass, reverbBypass,
        programChange, breath, vibrato, glide, bluetoothMidi, backup, load, restoreFactory, icloud, userName,
        tripKey, tripHelp, rotary, vertical, language, switchToDesktop, smallView, largeView, viewSize,
        fullScreen, wifi
    };

    // How a control is placed: at its fixed bounds, or by resized() with its x counted from
    // the middle of the panel (x = width / 2 + bounds.x).
    enum class Placement { fixed, fromCentre };

    struct Row
    {
        Kind kind;
        const char* caption; // translated when built; null for controls without one
        juce::Rectangle<int> bounds;
        float fontHeight = 0.0f;
        Slot slot = Slot::none;
        Placement placement = Placement::fixed;
        bool bold = false;
    };

    explicit SettingsPanel (ZorAudioProcessor* processor);
    ~SettingsPanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override {}

    // The control built from row `index` of the table.
    juce::Component* control (int index) const { return controls[(size_t) index].get(); }
    int numControls() const { return (int) controls.size(); }

    // The panel's "X".
    juce::Button* getCloseButton() const { return closeButton; }

    static inline const juce::Colour background { 0xff323e44 };

protected:
    template <size_t N>
    void build (const Row (&rows)[N]) { build (rows, N); }

private:
    void build (const Row* rows, size_t numRows);
    std::unique_ptr<juce::Component> makeControl (const Row& row);
    void bind (Slot slot, juce::Component& control);

    const Row* table = nullptr;
    std::vector<std::unique_ptr<juce::Component>> controls; // table order

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
