/*
 * Turns a table of rows into live controls and passes their events to the shared settings code.
 * For each row, build creates the control, takes ownership of it, shows it and binds it to the
 * pointer named by its slot, through which other code then reaches it. The table is kept as well,
 * because resized goes back to it for rows placed from the centre. Controls and rows therefore
 * share one index, a rule that the layout and the lookups by row number both depend on. A panel
 * has to be built before its size is set.
 */
#include "ui/settings/SettingsPanel.h"

#include "widgets/Q7TextEditor.h"

namespace
{
const juce::Colour buttonGrey { 0xff808080 };
const juce::Colour buttonOnGrey { 0xffb0b0b0 };
const juce::Colour titleText { 0xc0ffffff };
const juce::Colour fieldBackground { 0xff202020 };
const juce::Colour textEditorBackground { 0xff404040 };

// The table holds the untranslated text, which serves as the key for TRANS. A row without a
// caption gives an empty string.
juce::String captionOf (const SettingsPanel::Row& row)
{
    return row.caption != nullptr ? TRANS (row.caption) : juce::String();
}

std::unique_ptr<juce::Label> makeLabel (const SettingsPanel::Row& row)
{
    auto label = std::make_unique<juce::Label> (juce::String(), captionOf (row));
    // The height comes straight from the row, so a label row has to state one; the row kinds that
    // don't pass through here leave it at 0.
    label->setFont (juce::Font (row.fontHeight, row.bold ? juce::Font::bold : juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    return label;
}

std::unique_ptr<juce::TextButton> makeTextButton (const SettingsPanel::Row& row)
{
    auto button = std::make_unique<juce::TextButton>();
    button->setButtonText (captionOf (row));
    button->setColour (juce::TextButton::buttonColourId, buttonGrey);
    return button;
}
} // namespace

SettingsPanel::SettingsPanel (ZorAudioProcessor* p) : SettingsComponentBase (p) {}

SettingsPanel::~SettingsPanel()
{
    // The controls go before the base part (and its Wi-Fi selector).
    controls.clear();
}

// Meant to run once per panel: a second call would append controls while table pointed at the new
// rows alone, and the indexes would no longer match.
void SettingsPanel::build (const Row* rows, size_t numRows)
{
    // Keeps the pointer and copies nothing, so the rows must outlive the panel; the tables are
    // static constants for that reason.
    table = rows;
    controls.reserve (numRows);

    for (size_t i = 0; i < numRows; ++i)
    {
        const auto& row = rows[i];
        auto owned = makeControl (row);
        auto& control = *owned;
        // The reference taken above stays valid, since moving the unique_ptr does not move the
        // control itself.
        controls.push_back (std::move (owned));

        // Children are stacked in the order they are added, so a later row covers an earlier one
        // where they overlap.
        addAndMakeVisible (control);
        // Rows placed from the centre wait for resized, as the panel may not have its width yet.
        if (row.placement == Placement::fixed)
            control.setBounds (row.bounds);

        bind (row.slot, control);
    }
}

// Creates the control for a row and registers the panel as listener where the kind needs one.
// Place, visibility and slot are left to build.
std::unique_ptr<juce::Component> SettingsPanel::makeControl (const Row& row)
{
    switch (row.kind)
    {
        case Kind::title:
        {
            auto label = makeLabel (row);
            label->setColour (juce::Label::textColourId, titleText);
            return label;
        }
        case Kind::label:
            return makeLabel (row);

        case Kind::editableLabel:
        {
            auto label = makeLabel (row);
            label->setColour (juce::Label::backgroundColourId, fieldBackground);
            // Editing starts on a single or a double click, and losing the focus keeps the typed
            // text instead of discarding it.
            label->setEditable (true, true, false);
            label->addListener (this);
            return label;
        }
        case Kind::whiteTextButton:
        {
            auto button = makeTextButton (row);
            button->setColour (juce::TextButton::buttonOnColourId, buttonOnGrey);
            button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
            button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
            button->addListener (this);
            return button;
        }
        case Kind::textButton:
        {
            auto button = makeTextButton (row);
            button->addListener (this);
            return button;
        }
        case Kind::toggle:
        {
            auto toggle = std::make_unique<juce::ToggleButton>();
            toggle->setButtonText (captionOf (row));
            toggle->addListener (this);
            return toggle;
        }
        case Kind::comboBox:
        {
            auto box = std::make_unique<juce::ComboBox>();
            box->setEditableText (false);
            box->setJustificationType (juce::Justification::centredLeft);
            box->setTextWhenNothingSelected ({});
            box->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
            box->addListener (this);
            return box;
        }
        // No listener is added: the page that owns such a row sets the editor's callbacks itself.
        case Kind::textEditor:
        {
            auto editor = std::make_unique<q7juce::Q7TextEditor>();
            editor->setMultiLine (false);
            editor->setReturnKeyStartsNewLine (false);
            editor->setReadOnly (false);
            editor->setScrollbarsShown (true);
            editor->setCaretVisible (true);
            editor->setPopupMenuEnabled (true);
            editor->setColour (juce::TextEditor::backgroundColourId, textEditorBackground);
            return editor;
        }
        case Kind::tuningSlider:
        {
            auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
            // Steps of 0.1 from 435.0 to 445.0 give 101 possible positions.
            slider->setRange (435.0, 445.0, 0.1);
            slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 20);
            slider->addListener (this);
            return slider;
        }
    }

    // Reached only by a kind that has no case above. The empty component still takes its place in
    // controls, so the rows after it keep their index.
    jassertfalse;
    return std::make_unique<juce::Component>();
}

// Stores a plain pointer to the control, while controls keeps the ownership. A slot used by two
// rows ends up pointing to the later one.
void SettingsPanel::bind (Slot slot, juce::Component& control)
{
    // At most one of these casts succeeds. A slot given to a row of the wrong kind therefore
    // stores null: Slot::breath on a toggle would leave breathControlBox null.
    auto* button = dynamic_cast<juce::Button*> (&control);
    auto* box = dynamic_cast<juce::ComboBox*> (&control);
    auto* label = dynamic_cast<juce::Label*> (&control);

    switch (slot)
    {
        case Slot::none:            break;
        case Slot::close:           closeButton = button; break;
        case Slot::audioSettings:   audioSettingsButton = button; break;
        case Slot::tuning:          tuningSlider = dynamic_cast<juce::Slider*> (&control); break;
        // The index in fxBypassToggles follows from the slot and not from the row order: the
        // tables list "Chorus" before "Phaser", yet phaser is 0 and chorus 1.
        case Slot::phaserBypass:    fxBypassToggles[0] = button; break;
        case Slot::chorusBypass:    fxBypassToggles[1] = button; break;
        case Slot::delay1Bypass:    fxBypassToggles[2] = button; break;
        case Slot::delay2Bypass:    fxBypassToggles[3] = button; break;
        case Slot::reverbBypass:    fxBypassToggles[4] = button; break;
        case Slot::programChange:   programChangeToggle = button; break;
        case Slot::breath:          breathControlBox = box; break;
        case Slot::vibrato:         vibratoControlBox = box; break;
        case Slot::glide:           glideControlBox = box; break;
        case Slot::bluetoothMidi:   bluetoothMidiButton = button; break;
        case Slot::backup:          backupPresetsButton = button; break;
        case Slot::load:            loadPresetsButton = button; break;
        case Slot::restoreFactory:  restoreFactoryButton = button; break;
        case Slot::icloud:          icloudToggle = button; break;
        case Slot::userName:        userNameLabel = label; break;
        case Slot::tripKey:         tripKeyLabel = label; break;
        case Slot::tripHelp:        tripKeyHelpButton = button; break;
        case Slot::rotary:          knobRotaryToggle = button; break;
        case Slot::vertical:        knobVerticalToggle = button; break;
        case Slot::language:        languageBox = box; break;
        case Slot::switchToDesktop: switchToDesktopButton = button; break;
        case Slot::smallView:       mobileSizeSmallButton = button; break;
        case Slot::largeView:       mobileSizeLargeButton = button; break;
        case Slot::viewSize:        viewSizeLabel = label; break;
        case Slot::fullScreen:      fullScreenToggle = button; break;
        case Slot::wifi:            wifiButton = button; break;
    }
}

// Moves only the rows placed from the centre; their x is an offset from half the width, while y
// and size come unchanged from the table. At a width of 568, an x of -156 becomes 284 - 156 = 128.
// Before build there are no controls and the loop does nothing.
void SettingsPanel::resized()
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (table[i].placement == Placement::fromCentre)
            controls[i]->setBounds (table[i].bounds.withX (getWidth() / 2 + table[i].bounds.getX()));
}

//==============================================================================
void SettingsPanel::buttonClicked (juce::Button* button)
{
    handleButton (button); // "X" returns with this panel deleted
}

void SettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    // The language box works through the change action the base gave it.
    handleControllerBoxChange (box);
}

void SettingsPanel::sliderValueChanged (juce::Slider* slider)
{
    // Needs no check of which slider moved: tuningSlider is the only kind that creates one, and no
    // table has more than one such row.
    handleTuningSliderChange (slider);
}

