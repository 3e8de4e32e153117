/*
 * Creates its controls in the constructor, places them on a three-column grid and keeps them alive
 * for as long as the panel lives. Small helpers build a control, register the panel as its
 * listener where clicks or changes matter, and return a raw pointer for the slot while ownership
 * stays here. From then on the listener callbacks count each call and forward it to the base. The
 * slots have to be filled before the base's initialize runs at the end of the constructor.
 */
#pragma once

#include "ui/shell/SettingsComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A settings panel that fills every control slot of SettingsComponentBase, as the real
// panels do: it owns its controls, hands them to the slots, passes every click to
// handleButton and the controller boxes and the tuning slider to the base's helpers. Used by
// the settings base's tests and shown by the snapshot tool.
//
// 876 x 444, three columns of 248-pixel controls on the desktop settings panel's colour.
class AllSlotsSettingsPanel : public SettingsComponentBase,
                              private juce::Button::Listener,
                              private juce::ComboBox::Listener,
                              private juce::Slider::Listener
{
public:
    static constexpr int width = 876;
    static constexpr int height = 444;

    explicit AllSlotsSettingsPanel (ZorAudioProcessor* p) : SettingsComponentBase (p)
    {
        // Row -1 lies above the grid, at y = 40 - 32 = 8. With dx = -24 the button spans x = 8 to
        // 32, and the heading beside it starts at 40.
        closeButton = button ("X", 0, -1, 24, -24);
        caption ("SETTINGS (every slot)", 0, -1, 248, 8);
        audioSettingsButton = button ("Open Audio and MIDI Setup...", 0, 1);
        caption ("Tuning", 0, 2, 56);
        // Caption and control share one column: 56 + 192 = 248 here, 112 + 136 and 88 + 160
        // further down.
        tuningSlider = add (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight), 0, 2, 192, 56);
        tuningSlider->setRange (435.0, 445.0, 0.1);
        tuningSlider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 20);
        // Attached once the range and text box are set, so the panel hears only of changes made
        // after that.
        tuningSlider->addListener (this);

        // The loop reads effects[i], so numBypassToggles must not exceed these five names. Three
        // toggles fit in a row, the third ending at 168 + 80 = 248; i = 4 goes to row 3 + 1 = 4 at
        // dx = 84.
        const char* const effects[] = { "Phaser", "Chorus", "Delay 1", "Delay 2", "Reverb" };
        for (int i = 0; i < numBypassToggles; ++i)
            fxBypassToggles[(size_t) i] = toggle (effects[i], 0, 3 + i / 3, 80, (i % 3) * 84);

        programChangeToggle = toggle ("Receive MIDI Program Change", 0, 5);
        caption ("Breath Control", 0, 6, 112);
        breathControlBox = box (0, 6, 136, 112);
        caption ("Vibrato Control", 0, 7, 112);
        vibratoControlBox = box (0, 7, 136, 112);
        caption ("Glide Control", 0, 8, 112);
        glideControlBox = box (0, 8, 136, 112);
        bluetoothMidiButton = button ("Bluetooth MIDI Setup...", 0, 9);

        backupPresetsButton = button ("Backup Presets...", 1, 1);
        loadPresetsButton = button ("Load Presets...", 1, 2);
        restoreFactoryButton = button ("Restore Factory Presets", 1, 3);
        icloudToggle = toggle ("Save programs on iCloud", 1, 4);
        caption ("User Name:", 1, 5, 88);
        userNameLabel = editableLabel (1, 5, 160, 88);
        caption ("Trip Key:", 1, 6, 72);
        tripKeyLabel = editableLabel (1, 6, 144, 72);
        // Shares the row with the caption and the label, which end at 72 + 144 = 216; the button
        // takes 224 to 248.
        tripKeyHelpButton = button ("?", 1, 6, 24, 224);
        pluginDownloadButton = button ("Download", 1, 8);
        pluginDownloadWarningToggle = toggle ("Show download message at launch", 1, 9);

        knobRotaryToggle = toggle ("Rotary", 2, 1, 120);
        knobVerticalToggle = toggle ("Vertical", 2, 1, 120, 128);
        caption ("Language", 2, 2, 88);
        languageBox = box (2, 2, 160, 88);
        switchToMobileButton = button ("Switch to Mobile View", 2, 4);
        switchToDesktopButton = button ("Switch to Desktop View", 2, 5);
        mobileSizeSmallButton = button ("Small", 2, 6, 120);
        mobileSizeLargeButton = button ("Large", 2, 6, 120, 128);
        // Stored in a slot, unlike the captions, so the base can reach this label.
        viewSizeLabel = label ("View Size", 2, 7);
        viewSizeBox = box (2, 8);
        fullScreenToggle = toggle ("Fullscreen", 2, 9);
        wifiButton = button ("Wi-Fi Connection", 2, 10);

        setSize (width, height);
        // Comes last because the slots are complete only now. The listeners are already attached,
        // so a change announced from here would raise notifications.
        initialize();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff323e44));
        g.setColour (juce::Colour (0xc0ffffff));
        // The lines stand in the middle of the 32-pixel gaps: the first column ends at 280 and the
        // second starts at 312, which gives 296; 560 and 592 give 576.
        g.fillRect (296, 32, 1, 392);
        g.fillRect (576, 24, 1, 400);
    }

    // The listener calls the panel received (none may come from initialize).
    int notifications = 0;

    // What a real click on `b` does: a toggle flips, then the click reaches the panel.
    void click (juce::Button& b)
    {
        // The state flips first so that handleButton sees the new one, and silently so that the
        // click is counted once, by the direct call below.
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        buttonClicked (&b);
    }

    void buttonClicked (juce::Button* b) override
    {
        ++notifications;
        handleButton (b);
    }

    void comboBoxChanged (juce::ComboBox* b) override
    {
        ++notifications;
        handleControllerBoxChange (b);
    }

    void sliderValueChanged (juce::Slider* s) override
    {
        ++notifications;
        handleTuningSliderChange (s);
    }

private:
    // Cell (column, row): columns at x = 32, 312, 592; rows 32 pixels apart from y = 40.
    template <typename C>
    C* add (std::unique_ptr<C> control, int column, int row, int w = 248, int dx = 0)
    {
        // Taken before the move below empties control. It stays valid as owned grows, because the
        // vector moves the unique_ptrs and not the controls.
        auto* raw = control.get();
        addAndMakeVisible (*raw);
        // For example, column 2, row 6, dx 128 gives x = 32 + 560 + 128 = 720 and y = 40 + 192 =
        // 232.
        raw->setBounds (32 + column * 280 + dx, 40 + row * 32, w, 24);
        owned.push_back (std::move (control));
        return raw;
    }

    juce::Button* button (const char* text, int column, int row, int w = 248, int dx = 0)
    {
        auto* b = add (std::make_unique<juce::TextButton> (text), column, row, w, dx);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff808080));
        b->addListener (this);
        return b;
    }

    juce::Button* toggle (const char* text, int column, int row, int w = 248, int dx = 0)
    {
        auto* b = add (std::make_unique<juce::ToggleButton> (text), column, row, w, dx);
        b->addListener (this);
        return b;
    }

    juce::ComboBox* box (int column, int row, int w = 248, int dx = 0)
    {
        auto* b = add (std::make_unique<juce::ComboBox>(), column, row, w, dx);
        b->addListener (this);
        return b;
    }

    juce::Label* label (const char* text, int column, int row, int w = 248, int dx = 0)
    {
        auto* l = add (std::make_unique<juce::Label> (juce::String(), text), column, row, w, dx);
        l->setFont (juce::Font (15.0f));
        return l;
    }

    // A caption the base never sees.
    void caption (const char* text, int column, int row, int w, int dx = 0) { label (text, column, row, w, dx); }

    juce::Label* editableLabel (int column, int row, int w, int dx)
    {
        auto* l = add (std::make_unique<juce::Label>(), column, row, w, dx);
        l->setFont (juce::Font (15.0f));
        // A single or double click starts editing, and losing the focus keeps the typed text. No
        // listener is added here, so the panel does not count edits.
        l->setEditable (true, true, false);
        l->setColour (juce::Label::backgroundColourId, juce::Colour (0xff202020));
        l->setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
        return l;
    }

    // Owns the captions as well as the slot controls. It is destroyed before the base class part,
    // so the base's destructor runs when the controls are already gone.
    std::vector<std::unique_ptr<juce::Component>> owned;
};
