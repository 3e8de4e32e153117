/*
 * Builds the desktop and the compact settings panel on a processor and checks their layout, their
 * hidden controls, the values they load and what their controls write back. A panel reads the
 * processor when it is built, so the tests set the state first and build a new panel to see a
 * later change. Control changes are sent synchronously or followed by a run of the message loop
 * before the processor is checked. The fixture holds one panel at a time: makeSettingsPanel()
 * deletes the one before, and references into it end there. Calls to the host and to the system
 * services are recorded in two lists, which several tests expect to stay empty.
 */
#include "SettingsPanelFixture.h"

#include <cmath>
#include <limits>

namespace
{
using SettingsPanels = SettingsPanelFixture;
using Kind = PanelKind;
using WrapperType = juce::AudioProcessor::WrapperType;

// Names the panel in failure messages, since most tests run the same checks on both kinds.
const char* kindName (Kind kind) { return kind == Kind::desktop ? "desktop" : "compact"; }

// Tests join two results into one word: "offon" means the first toggle is off and the second on.
// The pointer must not be null, so controls that a panel lacks cannot be passed.
juce::String onOff (const juce::Button* b) { return b->getToggleState() ? "on" : "off"; }
} // namespace

//==============================================================================
TEST_F (SettingsPanels, PanelsAreTablesOfControlsAtTheirPlaces)
{
    makeProcessor();

    // Bounds are in the panel's own units, before scaling. The desktop panel's 876 x 444 at scale
    // 2 covers 1752 x 888 in its parent; the compact one is shown at its own size.
    struct Row { Kind kind; int controls; juce::Rectangle<int> bounds; float scale; };
    for (const auto& row : { Row { Kind::desktop, 39, { 0, 0, 876, 444 }, 2.0f }, Row { Kind::compact, 29, { 0, 0, 568, 320 }, 1.0f } })
    {
        auto& panel = makeSettingsPanel (row.kind);
        EXPECT_EQ (panel.numControls(), row.controls) << kindName (row.kind);
        EXPECT_EQ (panel.getBounds(), row.bounds) << kindName (row.kind);
        EXPECT_EQ (panel.getTransform().mat00, row.scale) << kindName (row.kind);
        // As many children as table rows: a panel adds no component outside its table.
        EXPECT_EQ (panel.getNumChildComponents(), row.controls) << kindName (row.kind);

        // Children in table order, every one with an empty component name.
        for (int i = 0; i < panel.numControls(); ++i)
        {
            // Child order is also the drawing order, so it is tied to the table here. An index
            // into the table and one into the children mean the same control.
            EXPECT_EQ (panel.getChildComponent (i), panel.control (i)) << kindName (row.kind) << " row " << i;
            EXPECT_TRUE (panel.control (i)->getName().isEmpty()) << kindName (row.kind) << " row " << i;
        }
    }

    // Controls placed from the middle of the panel, and some fixed ones.
    struct Place { Kind kind; const char* text; juce::Rectangle<int> bounds; };
    // Places are in unscaled panel units. The compact "X" sits 8 from the right edge (536 + 24 + 8
    // = 568), while the desktop "X" sits 8 from the left.
    const Place places[] = {
        { Kind::desktop, "Bluetooth MIDI Setup...", { 32, 408, 248, 24 } },
        { Kind::desktop, "X", { 8, 8, 24, 24 } },
        { Kind::desktop, "* Restart is required to apply the setting", { 592, 128, 248, 16 } },
        { Kind::desktop, "Trip Key:", { 312, 256, 72, 24 } },
        { Kind::compact, "X", { 536, 8, 24, 24 } },
        { Kind::compact, "Load all programs...", { 296, 144, 248, 24 } },
        { Kind::compact, "Large", { 200, 80, 72, 24 } },
    };
    for (const auto& place : places)
    {
        auto& panel = makeSettingsPanel (place.kind);
        juce::Component* found = nullptr;
        // The search runs to the end, so if a text occurred twice the later control would be the
        // one compared.
        for (int i = 0; i < panel.numControls(); ++i)
            if (settingsControlText (*panel.control (i)) == place.text)
                found = panel.control (i);
        ASSERT_NE (found, nullptr) << place.text;
        EXPECT_EQ (found->getBounds(), place.bounds) << kindName (place.kind) << " " << place.text;
    }

    // Look of the desktop panel's title, "X", a field and a box.
    auto& desktop = makeSettingsPanel (Kind::desktop);
    // Row 0 of the table is the title. The cast also checks that it is a label.
    auto* title = dynamic_cast<juce::Label*> (desktop.control (0));
    ASSERT_NE (title, nullptr);
    EXPECT_TRUE (title->getFont().isBold());
    EXPECT_FLOAT_EQ (title->getFont().getHeight(), 24.0f);
    EXPECT_EQ (title->findColour (juce::Label::textColourId), juce::Colour (0xc0ffffff));
    EXPECT_EQ (desktop.getCloseButton()->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffb0b0b0));
    EXPECT_EQ (desktop.userNameLabel->findColour (juce::Label::backgroundColourId), juce::Colour (0xff202020));
    EXPECT_TRUE (desktop.userNameLabel->isEditableOnSingleClick());
    EXPECT_EQ (desktop.breathControlBox->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (desktop.breathControlBox->getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (desktop.tuningSlider->getTextBoxWidth(), 56);
    EXPECT_DOUBLE_EQ (desktop.tuningSlider->getInterval(), 0.1);

    // This deletes the desktop panel, so the references taken from it above must not be used from
    // here on.
    auto& compact = makeSettingsPanel (Kind::compact);
    EXPECT_FALSE (dynamic_cast<juce::Label*> (compact.control (1))->getFont().isBold());
}

TEST_F (SettingsPanels, HiddenControlsFollowTheBuildThePlatformAndThePanel)
{
    // Linux has no Bluetooth MIDI pairing: the system's services leave the entry empty.
    ASSERT_FALSE (SettingsServices::system().openBluetoothMidiPairing);

    // The first four fields are the conditions; `hidden` is the expected list of control texts in
    // table order, and an empty string means that everything shows.
    struct Row
    {
        Kind kind;
        WrapperType type;
        bool cloudFolder;
        bool bluetoothPairing;
        const char* hidden;
    };
    // Three rules overlap in these rows. As a plugin, the panel hides the audio setup, the preset
    // or program file buttons and the Bluetooth entry, the last even where pairing is available.
    // Without a cloud folder the desktop panel hides its iCloud toggle. The compact panel hides
    // that toggle even where the folder exists.
    const Row rows[] = {
        { Kind::desktop, WrapperType::wrapperType_Standalone, true, false, "Bluetooth MIDI Setup..." },
        { Kind::desktop, WrapperType::wrapperType_Standalone, true, true, "" },
        { Kind::desktop, WrapperType::wrapperType_Standalone, false, false, "Save programs on iCloud | Bluetooth MIDI Setup..." },
        { Kind::desktop, WrapperType::wrapperType_VST3, true, true,
          "Open Audio and MIDI Setup... | Load Presets... | Backup Presets... | Bluetooth MIDI Setup..." },
        { Kind::desktop, WrapperType::wrapperType_VST3, false, true,
          "Open Audio and MIDI Setup... | Save programs on iCloud | Load Presets... | Backup Presets... | Bluetooth MIDI Setup..." },
        { Kind::compact, WrapperType::wrapperType_Standalone, true, true, "Save presets on iCloud" },
        { Kind::compact, WrapperType::wrapperType_VST3, true, true,
          "Open Audio and MIDI Setup... | Save presets on iCloud | Load all programs... | Backup all programs..." },
    };

    for (const auto& row : rows)
    {
        // The panel holds a pointer to the processor, so it is deleted first. A new processor is
        // needed for each row because the wrapper type is given when it is made.
        settingsPanel.reset();
        processor.reset();
        makeProcessor (row.type);
        if (! row.cloudFolder)
            removeCloudFolder();
        // Assigned before the panel is built, since the visibility is checked right afterwards. An
        // empty entry means that the system cannot pair; the recording one stands for a system
        // that can.
        SettingsServices::shared().openBluetoothMidiPairing =
            row.bluetoothPairing ? recorded.make().openBluetoothMidiPairing : SettingsServices::system().openBluetoothMidiPairing;

        auto& panel = makeSettingsPanel (row.kind);
        EXPECT_EQ (hiddenSettingsControls (panel), row.hidden)
            << kindName (row.kind) << " " << (int) row.type << " cloud " << row.cloudFolder << " bluetooth " << row.bluetoothPairing;
    }
}

TEST_F (SettingsPanels, LoadedValuesPerPanel)
{
    auto& p = makeProcessor();
    // Values that differ from those other tests start with, so a control that was not loaded would
    // show.
    p.engine->setA4Frequency (443.0);
    p.engine->glideCC.store (96);
    // The toggle shows the opposite of this flag: the filter is off, so program changes are let in
    // and the toggle is on.
    p.midiProgramChangeFilter.store (false);
    p.setFxBypass (4, true);
    p.setUserName ("Player One");
    p.setTripKey ("hidden-key");
    p.setLanguage ("ja", false);
    p.knobMode = 1;
    // The setters above may have reported changes; what is checked at the end is the loading of
    // the panels alone.
    listener.calls.clear();

    for (auto kind : { Kind::desktop, Kind::compact })
    {
        auto& panel = makeSettingsPanel (kind);
        EXPECT_DOUBLE_EQ (panel.tuningSlider->getValue(), 443.0) << kindName (kind);
        // Controllers are shown as a two-digit number and a name. The engine number 96 set above
        // has a text without a number, "AFT TOUCH".
        EXPECT_EQ (panel.breathControlBox->getText(), "02:BREATH") << kindName (kind);
        EXPECT_EQ (panel.vibratoControlBox->getText(), "01:MODULATION") << kindName (kind);
        EXPECT_EQ (panel.glideControlBox->getText(), "AFT TOUCH") << kindName (kind);
        EXPECT_EQ (onOff (panel.programChangeToggle), "on") << kindName (kind);
        EXPECT_EQ (onOff (panel.knobRotaryToggle) + onOff (panel.knobVerticalToggle), "offon") << kindName (kind);
        EXPECT_EQ (panel.userNameLabel->getText(), "Player One") << kindName (kind);
        // The label shows eight asterisks although the key has ten characters, so the mask does
        // not give its length away.
        EXPECT_EQ (panel.tripKeyLabel->getText(), "********") << kindName (kind);
    }

    auto& desktop = makeSettingsPanel (Kind::desktop);
    // Only effect 4 was bypassed, so its toggle is on and that of effect 0 stays off.
    EXPECT_EQ (onOff (desktop.fxBypassToggles[4]) + onOff (desktop.fxBypassToggles[0]), "onoff");
    EXPECT_EQ (desktop.languageBox->getText(), "Japanese");
    EXPECT_EQ (desktop.getCloseButton(), desktop.control (1));
    EXPECT_EQ (desktop.closeButton, desktop.getCloseButton()) << "the base closes the panel through its close slot";

    auto& compact = makeSettingsPanel (Kind::compact);
    // Controls that the compact panel does not have are null pointers, so code shared by both
    // panels must test them before use.
    EXPECT_EQ (compact.languageBox, nullptr);
    EXPECT_EQ (compact.fxBypassToggles[0], nullptr);
    EXPECT_EQ (compact.bluetoothMidiButton, nullptr);
    EXPECT_NE (compact.switchToDesktopButton, nullptr);

    // Loading is silent: four panels were built, and neither the host nor a system service heard
    // of it.
    EXPECT_TRUE (listener.calls.isEmpty()) << listener.calls.joinIntoString (", ");
    EXPECT_TRUE (recorded.calls.isEmpty()) << recorded.calls.joinIntoString (", ");
}

TEST_F (SettingsPanels, TuningIsLimitedAndSetsTheEngineOffset)
{
    auto& p = makeProcessor();
    // Compares as false with every limit, so a plain range check could let it through to the
    // engine.
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();

    struct Row { double typed; double hz; float offset; };
    // Input is limited to 435 to 445 Hz, and the offset is in semitones from 440 Hz: 12 * log2(445
    // / 440) is 0.1956 and 12 * log2(435 / 440) is -0.1979. A value that is not a number ends at
    // the lower limit.
    const Row rows[] = {
        { 450.0, 445.0, 0.1956f }, { 430.0, 435.0, -0.1979f }, { 442.0, 442.0, 0.0785f },
        { 440.0, 440.0, 0.0f }, { notANumber, 435.0, -0.1979f },
    };

    for (auto kind : { Kind::desktop, Kind::compact })
        for (const auto& row : rows)
        {
            // Starts from a frequency that no row expects, so a change that went missing cannot
            // pass by chance.
            p.engine->setA4Frequency (441.0);
            auto& panel = makeSettingsPanel (kind);
            panel.tuningSlider->setValue (row.typed, juce::sendNotificationSync);
            EXPECT_NEAR (p.engine->a4Frequency.load(), row.hz, 1.0e-4) << kindName (kind) << " " << row.typed;
            EXPECT_NEAR (p.engine->tuningOffset.load(), row.offset, 1.0e-4) << kindName (kind) << " " << row.typed;
        }

    // Typed into the value box as text.
    auto& panel = makeSettingsPanel (Kind::desktop);
    // Goes through the slider's own text conversion, then meets the same limit: "450" ends as 445.
    panel.tuningSlider->setValue (panel.tuningSlider->getValueFromText ("450"), juce::sendNotificationSync);
    EXPECT_NEAR (p.engine->a4Frequency.load(), 445.0, 1.0e-4);
}

TEST_F (SettingsPanels, ControllerBoxesWriteTheEngineNumbers)
{
    auto& p = makeProcessor();
    p.engine->vibratoCC.store (120); // from a restored state: no item stands for it

    for (auto kind : { Kind::desktop, Kind::compact })
    {
        // Set again for each panel, because the pass before left 96 here.
        p.engine->breathCC.store (2);
        auto& panel = makeSettingsPanel (kind);
        EXPECT_EQ (panel.breathControlBox->getText(), "02:BREATH");
        // A number without an item leaves the box with no selection and no text, rather than on
        // some other controller.
        EXPECT_EQ (panel.vibratoControlBox->getSelectedItemIndex(), -1);
        EXPECT_EQ (panel.vibratoControlBox->getText(), "");

        // Chosen by its text and stored as 96, the number the engine uses for this item.
        panel.breathControlBox->setText ("AFT TOUCH", juce::sendNotificationSync);
        EXPECT_EQ (p.engine->breathCC.load(), 96) << kindName (kind);

        // The item index is the controller number here: item 11 stores 11.
        panel.glideControlBox->setSelectedItemIndex (11, juce::sendNotificationSync);
        EXPECT_EQ (p.engine->glideCC.load(), 11) << kindName (kind);

        // The empty box reports a change: the engine keeps its number.
        panel.comboBoxChanged (panel.vibratoControlBox);
        // The selected index is -1 at this point. If it were taken as a number, the restored 120
        // would be lost just because the panel was open.
        EXPECT_EQ (p.engine->vibratoCC.load(), 120) << kindName (kind);
    }
    EXPECT_TRUE (listener.calls.isEmpty()) << listener.calls.joinIntoString (", ");
}

TEST_F (SettingsPanels, KnobModeTogglesSwitchEachOther)
{
    auto& p = makeProcessor();
    // Mode 0 shows the rotary toggle on, mode 1 the vertical one.
    p.knobMode = 0;

    for (auto kind : { Kind::desktop, Kind::compact })
    {
        auto& panel = makeSettingsPanel (kind);
        auto& rotary = *panel.knobRotaryToggle;
        auto& vertical = *panel.knobVerticalToggle;

        struct Step { juce::Button* clicked; int mode; const char* shown; };
        // The steps cover both directions for both toggles. Clicking the one that is on turns it
        // off and the other on, so there is no state with both off. The last step returns to mode
        // 0, where the second panel has to start.
        for (const auto& step : { Step { &rotary, 1, "offon" }, Step { &vertical, 0, "onoff" },
                                  Step { &vertical, 1, "offon" }, Step { &rotary, 0, "onoff" } })
        {
            click (*step.clicked);
            EXPECT_EQ (p.knobMode, step.mode) << kindName (kind) << " " << step.clicked->getButtonText();
            EXPECT_EQ (onOff (&rotary) + onOff (&vertical), step.shown) << kindName (kind);
        }
    }
    // One report to the host per click: 4 steps on 2 panels make 8.
    EXPECT_EQ (listener.calls.size(), 8) << listener.calls.joinIntoString (", ");
}

TEST_F (SettingsPanels, UserNameAndTripKeyFields)
{
    auto& p = makeProcessor();

    // Ends an edit with a key: Return keeps the text, Escape drops it. An assertion that fails in
    // here leaves the lambda but not the test.
    auto endWithKey = [] (juce::Label& label, const juce::String& text, int key) {
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Sets the text without a change message, so what is stored comes from the way the edit
        // ends.
        editor->setText (text, false);
        editor->keyPressed (juce::KeyPress (key));
        zor::test::runMessageLoop();
    };
    // Takes a key it does not use, so both ways of ending an edit fit the same function type in
    // the step table.
    auto endWithFocusLoss = [] (juce::Label& label, const juce::String& text, int) {
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        // Called directly, so the test does not depend on a window that really has the keyboard
        // focus.
        editor->focusLost (juce::Component::focusChangedByMouseClick);
        zor::test::runMessageLoop();
    };

    for (auto kind : { Kind::desktop, Kind::compact })
    {
        // Both fields are set back for each panel, because the steps leave other values behind.
        p.setUserName ("Before");
        p.setTripKey ("key-before");
        auto& panel = makeSettingsPanel (kind);
        auto& name = *panel.userNameLabel;
        auto& trip = *panel.tripKeyLabel;

        // The trip key's editor holds the stored key, masked.
        trip.showEditor();
        ASSERT_NE (trip.getCurrentTextEditor(), nullptr);
        // While being edited the field holds the real key behind a password character, unlike the
        // label, whose text is just the mask.
        EXPECT_EQ (trip.getCurrentTextEditor()->getText(), "key-before");
        EXPECT_EQ (trip.getCurrentTextEditor()->getPasswordCharacter(), (juce::juce_wchar) '*');
        // Drops the editor's contents, so this look at the field changes nothing.
        trip.hideEditor (true);

        // What is typed and how the edit ends, then the stored name, the stored key and the
        // field's text expected afterwards.
        struct Step
        {
            juce::Label* field;
            std::function<void (juce::Label&, const juce::String&, int)> end;
            const char* typed;
            int key;
            const char* userName;
            const char* tripKey;
            const char* shown;
        };
        // The steps build on each other: "Clicked away" stays the user name through all trip key
        // steps. Typing the mask itself keeps the stored key, so the asterisks never replace it.
        // An empty text clears the key, and the label then shows nothing instead of the mask.
        const Step steps[] = {
            { &name, endWithKey, "After", juce::KeyPress::returnKey, "After", "key-before", "After" },
            { &name, endWithKey, "Dropped", juce::KeyPress::escapeKey, "After", "key-before", "After" },
            { &name, endWithFocusLoss, "Clicked away", 0, "Clicked away", "key-before", "Clicked away" },
            { &trip, endWithKey, "escaped-key", juce::KeyPress::escapeKey, "Clicked away", "key-before", "********" },
            { &trip, endWithKey, "********", juce::KeyPress::returnKey, "Clicked away", "key-before", "********" },
            { &trip, endWithKey, "new-key", juce::KeyPress::returnKey, "Clicked away", "new-key", "********" },
            { &trip, endWithFocusLoss, "other-key", 0, "Clicked away", "other-key", "********" },
            { &trip, endWithKey, "", juce::KeyPress::returnKey, "Clicked away", "", "" },
        };

        for (const auto& step : steps)
        {
            step.end (*step.field, step.typed, step.key);
            EXPECT_EQ (p.userName, step.userName) << kindName (kind) << " typed " << step.typed;
            EXPECT_EQ (p.tripKey, step.tripKey) << kindName (kind) << " typed " << step.typed;
            EXPECT_EQ (step.field->getText(), step.shown) << kindName (kind) << " typed " << step.typed;
            // However the edit ended, the text editor must be gone again.
            EXPECT_EQ (step.field->getCurrentTextEditor(), nullptr) << kindName (kind) << " typed " << step.typed;
        }
    }
}

TEST_F (SettingsPanels, IcloudToggleIsRefreshedWhereTheCloudFolderExists)
{
    auto& p = makeProcessor();
    // Starts switched off, so that the click below is a request to switch on, which asks before it
    // acts.
    p.setIcloudSyncEnabled (false);
    auto& panel = makeSettingsPanel (Kind::desktop);
    auto& toggle = *panel.icloudToggle;
    EXPECT_TRUE (toggle.isVisible());

    // Turned on and answered with Cancel: saving stays off and the toggle says so.
    click (toggle);
    ASSERT_EQ (recorded.alerts.size(), 1u);
    // Button 0 is Cancel. The click has already flipped the toggle, so it has to be set back to
    // match the processor.
    recorded.answerAlert (0);
    EXPECT_FALSE (p.isIcloudSyncEnabled());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_TRUE (toggle.isVisible());

    // The folder disappears: the toggle goes rather than show a setting that is off.
    removeCloudFolder();
    // The visibility is worked out anew in this call, which the test makes itself after taking the
    // folder away.
    panel.updateIcloudButton();
    EXPECT_FALSE (toggle.isVisible());
}

TEST_F (SettingsPanels, XClosesThePanelThroughTheEditorAndTheNextOneReadsAgain)
{
    for (auto kind : { Kind::desktop, Kind::compact })
    {
        // The editor is closed before its processor is deleted, and the second kind starts with a
        // new pair.
        closeEditor();
        processor.reset();
        auto& p = makeProcessor();
        // Set before the editor opens: the compact panel belongs to the mobile editor.
        p.mobileEditor = kind == Kind::compact;
        auto& e = openEditor();
        auto* view = p.getEditorComponent();
        ASSERT_NE (view, nullptr);

        e.showSettings (true);
        auto* panel = dynamic_cast<SettingsPanel*> (e.getSettingsPanel());
        ASSERT_NE (panel, nullptr) << kindName (kind);
        EXPECT_EQ (panel->getParentComponent(), view);
        // Becomes null when the panel is deleted, so it may still be tested when `panel` itself
        // must no longer be followed.
        const juce::Component::SafePointer<juce::Component> opened (panel);

        // The helper runs the message loop after the click, so a close that is carried out by a
        // message is done before the checks.
        click (*panel->getCloseButton());
        EXPECT_EQ (opened, nullptr) << kindName (kind) << ": deleted";
        EXPECT_EQ (e.getSettingsPanel(), nullptr);
        for (auto* child : view->getChildren())
            EXPECT_EQ (dynamic_cast<SettingsPanel*> (child), nullptr);

        // Changed elsewhere meanwhile: the new panel shows it.
        p.engine->breathCC.store (7);
        // A new panel is built and reads the engine again, so 7 appears as "07:VOLUME".
        e.showSettings (true);
        auto* again = dynamic_cast<SettingsPanel*> (e.getSettingsPanel());
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->breathControlBox->getText(), "07:VOLUME") << kindName (kind);
    }

    // A panel that is not the editor's open panel closes nothing.
    auto& open = *editor->getSettingsPanel();
    // Built on the same processor but not opened by the editor. Its "X" must leave the editor's
    // panel, still open from the last pass, where it is.
    auto& loose = makeSettingsPanel (Kind::compact);
    click (*loose.getCloseButton());
    EXPECT_EQ (editor->getSettingsPanel(), &open);
}

TEST_F (SettingsPanels, DesktopPanelCoversTheViewWithItsDividers)
{
    makeProcessor();
    auto& e = openEditor();
    e.showSettings (true);
    auto* view = processor->getEditorComponent();
    ASSERT_NE (view, nullptr);
    auto* panel = e.getSettingsPanel();
    // The conversion includes the panel's scale of 2, so 876 x 444 becomes 1752 x 888 in the view.
    EXPECT_EQ (view->getLocalArea (panel, panel->getLocalBounds()), juce::Rectangle<int> (0, 0, 1752, 888));

    const auto image = zor::test::paint (*view);
    const juce::Colour background (0xff323e44);
    // The dividers are translucent white over the background, so the expected colour is the mix of
    // both: the red part rises from 50 to about 204.
    const auto line = background.overlaidWith (juce::Colour (0xc0ffffff));

    struct Probe { int x, y; juce::Colour expected; const char* what; };
    // The points are in view pixels, twice the panel's units. The pairs around each divider pin
    // its edges: x 592 and 593 are line while 591 and 594 are background, so it is one unit, or
    // two pixels, wide. The first starts between y 62 and 70, the second between y 46 and 50.
    const Probe probes[] = {
        { 2, 2, background, "top left corner" },
        { 1748, 884, background, "bottom right corner" },
        { 1000, 860, background, "under the columns" },
        { 592, 70, line, "first divider, top" }, { 593, 846, line, "first divider, bottom" },
        { 594, 400, background, "right of the first divider" }, { 591, 400, background, "left of it" },
        { 592, 62, background, "above the first divider" },
        { 1152, 50, line, "second divider, top" }, { 1153, 846, line, "second divider, bottom" },
        { 1154, 400, background, "right of the second divider" }, { 1152, 46, background, "above it" },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE (zor::test::near (image.getPixelAt (probe.x, probe.y), probe.expected))
            << probe.what << ": " << image.getPixelAt (probe.x, probe.y).toDisplayString (true);

    // The view shows below the panel.
    EXPECT_FALSE (zor::test::near (image.getPixelAt (1000, 900), background));
}

TEST_F (SettingsPanels, CompactPanelFillsItsArea)
{
    makeProcessor();
    auto& panel = makeSettingsPanel (Kind::compact);
    const auto image = zor::test::paint (panel);
    // Checked first, so that the points below are known to lie within the width of the image.
    ASSERT_EQ (image.getWidth(), 568);
    // Points near two opposite corners, near the bottom and at the right edge, so an area left
    // unpainted there would be noticed.
    for (auto [x, y] : { std::pair { 1, 1 }, { 566, 318 }, { 284, 300 }, { 566, 150 } })
        EXPECT_TRUE (zor::test::near (image.getPixelAt (x, y), juce::Colour (0xff323e44))) << x << ", " << y;

    // "X" drawn at its place in grey.
    EXPECT_TRUE (zor::test::near (image.getPixelAt (538, 12), juce::Colour (0xff808080), 24))
        << image.getPixelAt (538, 12).toDisplayString (true);
}
