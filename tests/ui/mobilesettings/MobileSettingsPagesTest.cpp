/*
 * Checks the four pages of the mobile settings panel against the processor and engine behind them:
 * layout, hidden controls, the values shown, and what each edit writes back. A page takes its
 * values when the panel is built, so tests set the processor's state first and call
 * makeMobilePanel afterwards. Building again destroys the old panel with its controls, which is
 * why pages are fetched anew through audio(), midi(), presets() and ui(). Calls to the listener
 * and to the settings services are recorded, so a test can also show that nothing else was
 * touched.
 */
#include "MobileSettingsFixture.h"

#include <cmath>
#include <limits>

namespace
{
using MobileSettingsPages = MobileSettingsFixture;
using Tab = IphoneSettingsComponent::Tab;

// Indexed by the Tab value, so its order has to match the enum's; the loop over 0 to 3 in the
// hidden-controls test relies on the same order.
const char* const tabName[] = { "AUDIO", "MIDI", "PRESETS", "UI" };

// Turns a toggle into a word, so several states can be compared as one readable string.
juce::String onOff (const juce::Button& b) { return b.getToggleState() ? "on" : "off"; }
} // namespace

//==============================================================================
TEST_F (MobileSettingsPages, PagesAreTablesOfControlsAtTheirPlaces)
{
    auto& panel = makeMobilePanel();

    struct Count { Tab tab; int controls; };
    for (auto [tab, controls] : { Count { Tab::audioTab, 11 }, Count { Tab::midiTab, 8 }, Count { Tab::presetsTab, 9 },
                                  Count { Tab::uiTab, 12 } })
    {
        auto& shown = page (tab);
        EXPECT_EQ (shown.numControls(), controls) << tabName[tab];
        // Equal counts mean that a page has no child outside its control table.
        EXPECT_EQ (shown.getNumChildComponents(), controls) << tabName[tab];
        for (int i = 0; i < shown.numControls(); ++i)
        {
            // Table order is also child order, which decides what is painted over what.
            EXPECT_EQ (shown.getChildComponent (i), shown.control (i)) << tabName[tab] << " row " << i;
            EXPECT_TRUE (shown.control (i)->getName().isEmpty()) << tabName[tab] << " row " << i;
        }
    }

    // Controls placed from the middle of the page (at its width of 568) and some fixed ones.
    struct Place { Tab tab; const char* text; int nth; juce::Rectangle<int> bounds; };
    // `nth` counts from zero among the controls of a page that show the same text, which is how
    // the three "[box]" entries on the MIDI page are told apart. The second field on the PRESETS
    // page spans 344 to 344 + 184 = 528, exactly where the "?" button begins.
    const Place places[] = {
        { Tab::audioTab, "Audio Device Settings...", 0, { 304, 56, 248, 24 } },
        { Tab::audioTab, "[slider]", 0, { 72, 8, 176, 24 } },
        { Tab::audioTab, "Delay 2", 0, { 16, 80, 80, 24 } },
        { Tab::midiTab, "[box]", 0, { 128, 8, 136, 24 } },
        { Tab::midiTab, "[box]", 1, { 128, 40, 136, 24 } },
        { Tab::midiTab, "[box]", 2, { 128, 72, 136, 24 } },
        { Tab::midiTab, "Bluetooth MIDI Setup...", 0, { 304, 72, 248, 24 } },
        { Tab::presetsTab, "Backup Presets...", 0, { 16, 8, 248, 24 } },
        { Tab::presetsTab, "Load Presets...", 0, { 16, 40, 248, 24 } },
        { Tab::presetsTab, "Restore Factory Presets", 0, { 16, 72, 248, 24 } },
        { Tab::presetsTab, "[field]", 0, { 360, 40, 192, 24 } },
        { Tab::presetsTab, "[field]", 1, { 344, 72, 184, 24 } },
        { Tab::presetsTab, "?", 0, { 528, 72, 24, 24 } },
        { Tab::uiTab, "Large", 0, { 488, 48, 64, 24 } },
        { Tab::uiTab, "* Restart is required", 0, { 144, 56, 112, 16 } },
    };
    for (const auto& place : places)
    {
        auto& shown = page (place.tab);
        juce::Array<juce::Component*> matching;
        for (int i = 0; i < shown.numControls(); ++i)
            if (settingsControlText (*shown.control (i)) == place.text)
                matching.add (shown.control (i));
        // Stops the test before the index below can run past the matches and yield a null pointer.
        ASSERT_GT (matching.size(), place.nth) << place.text;
        EXPECT_EQ (matching[place.nth]->getBounds(), place.bounds) << tabName[place.tab] << " " << place.text;
    }

    // The fields lie above the right ends of their labels.
    auto& fields = presets();
    // A higher child index is painted later, so the field covers the part of the label that
    // reaches under it.
    EXPECT_GT (fields.getIndexOfChildComponent (&fields.getUserNameField()),
               fields.getIndexOfChildComponent (find (fields, "User Name:")));
    // The label runs 8 pixels under the field: with the field at x 360, its right end is at 368.
    EXPECT_EQ (find (fields, "User Name:")->getRight() - fields.getUserNameField().getX(), 8);
    EXPECT_EQ (find (fields, "Trip Key:")->getRight() - fields.getTripKeyField().getX(), 8);
    EXPECT_EQ (fields.getTripKeyField().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff404040));
    EXPECT_FALSE (fields.getTripKeyField().isMultiLine());
    EXPECT_FALSE (fields.getTripKeyField().screenKeyboardEnabled);

    auto* restartNote = dynamic_cast<juce::Label*> (find (ui(), "* Restart is required"));
    ASSERT_NE (restartNote, nullptr);
    EXPECT_FLOAT_EQ (restartNote->getFont().getHeight(), 12.0f);
    EXPECT_EQ (panel.getNumChildComponents(), 4);
}

TEST_F (MobileSettingsPages, HiddenControlsPerBuildAndPlatform)
{
    // Linux has no Bluetooth MIDI pairing: the system's services leave the entry empty.
    ASSERT_FALSE (SettingsServices::system().openBluetoothMidiPairing);

    struct Row
    {
        WrapperType type;
        bool cloudFolder;
        bool bluetoothPairing;
        const char* hidden[4]; // per page: AUDIO, MIDI, PRESETS, UI
    };
    const char* const uiHidden = "View Size | Fullscreen | Wi-Fi Connection";
    // Each string joins the hidden controls with " | ", in the order the helper meets them, so
    // "Load Presets..." stands before "Backup Presets..." although it lies lower on the page. The
    // Bluetooth button needs both the standalone type and a pairing service, the iCloud toggle
    // needs the cloud folder, and the two file buttons need the standalone type. The UI page hides
    // the same three controls in each row.
    const Row rows[] = {
        { WrapperType::wrapperType_Standalone, true, false, { "", "Bluetooth MIDI Setup...", "", uiHidden } },
        { WrapperType::wrapperType_Standalone, true, true, { "", "", "", uiHidden } },
        { WrapperType::wrapperType_Standalone, false, false,
          { "", "Bluetooth MIDI Setup...", "Save State on iCloud", uiHidden } },
        { WrapperType::wrapperType_VST3, true, true,
          { "Audio Device Settings...", "Bluetooth MIDI Setup...", "Load Presets... | Backup Presets...", uiHidden } },
        { WrapperType::wrapperType_AudioUnitv3, false, true,
          { "Audio Device Settings...", "Bluetooth MIDI Setup...",
            "Save State on iCloud | Load Presets... | Backup Presets...", uiHidden } },
    };

    for (const auto& row : rows)
    {
        SettingsServices::shared().openBluetoothMidiPairing =
            row.bluetoothPairing ? recorded.make().openBluetoothMidiPairing : SettingsServices::system().openBluetoothMidiPairing;
        auto& panel = rebuild (row.type, row.cloudFolder);

        for (int tab = 0; tab < 4; ++tab)
            EXPECT_EQ (hiddenSettingsControls (page ((Tab) tab)), row.hidden[tab])
                << tabName[tab] << ", type " << (int) row.type << ", cloud " << row.cloudFolder << ", pairing "
                << row.bluetoothPairing;

        // The panel's own quit button stays hidden for the standalone rows too.
        EXPECT_EQ (hiddenSettingsControls (panel), "Quit App");
    }
}

TEST_F (MobileSettingsPages, PagesShowTheCurrentValuesWithoutWritingAnything)
{
    auto& p = makeProcessor();
    // Values away from the usual ones, so a page that showed its defaults would be noticed.
    p.engine->setA4Frequency (443.5);
    p.engine->breathCC.store (11);
    p.engine->vibratoCC.store (120); // from a restored state: no item stands for it
    p.engine->glideCC.store (96);
    // The toggle shows the reverse of this flag: with the filter on, "program change" is expected
    // to read off.
    p.midiProgramChangeFilter.store (true);
    p.setFxBypass (1, true);
    p.setFxBypass (4, true);
    p.setIcloudSyncEnabled (false);
    p.setUserName ("Player One");
    p.setTripKey ("hidden-key");
    p.setLanguage ("ja", false);
    p.knobMode = 1;
    // Drops whatever the setters above reported, so the check at the end sees only calls made
    // while panels are built.
    listener.calls.clear();

    makeMobilePanel();

    struct Shown { juce::String what, expected, actual; };
    // Controller items run from 0 to 96, 97 in all, and the item's index is the controller number;
    // 96 is "AFT TOUCH". Number 120 has no item, so that box is empty. The key's mask is eight
    // stars whatever the length: "hidden-key" has ten characters. Bypass flags 1 and 4 appear as
    // the second and fifth toggle.
    const Shown shown[] = {
        { "tuning", "443.5", juce::String (audio().tuningSlider->getValue(), 1) },
        { "background", "off", onOff (audio().getBackgroundToggle()) },
        { "bypass phaser..reverb", "off on off off on",
          onOff (*audio().fxBypassToggles[0]) + " " + onOff (*audio().fxBypassToggles[1]) + " " + onOff (*audio().fxBypassToggles[2])
              + " " + onOff (*audio().fxBypassToggles[3]) + " " + onOff (*audio().fxBypassToggles[4]) },
        { "program change", "off", onOff (*midi().programChangeToggle) },
        { "breath", "11:EXPRESSION", midi().breathControlBox->getText() },
        { "vibrato", "", midi().vibratoControlBox->getText() },
        { "glide", "AFT TOUCH", midi().glideControlBox->getText() },
        { "controller items", "97", juce::String (midi().breathControlBox->getNumItems()) },
        { "icloud", "off", onOff (*presets().icloudToggle) },
        { "user name", "Player One", presets().getUserNameField().getText() },
        { "trip key", "********", presets().getTripKeyField().getText() },
        { "knob mode", "off on", onOff (*ui().knobRotaryToggle) + " " + onOff (*ui().knobVerticalToggle) },
        { "language", "Japanese", ui().languageBox->getText() },
    };
    for (const auto& s : shown)
        EXPECT_EQ (s.actual, s.expected) << s.what;

    // The mask is drawn masked; a user without a key sees an empty field.
    EXPECT_EQ (presets().getTripKeyField().getPasswordCharacter(), (juce::juce_wchar) '*');
    // The mask stands for a stored key, so removing the key and building again must leave the
    // field empty, not starred.
    p.setTripKey ({});
    makeMobilePanel();
    EXPECT_EQ (presets().getTripKeyField().getText(), "");

    EXPECT_TRUE (listener.calls.isEmpty()) << listener.calls.joinIntoString (", ");
    EXPECT_TRUE (recorded.calls.isEmpty()) << recorded.calls.joinIntoString (", ");
    EXPECT_EQ (p.userName, "Player One");
    // An empty box must not write back while it is built, or the restored number would be lost.
    EXPECT_EQ (p.engine->vibratoCC.load(), 120);
}

TEST_F (MobileSettingsPages, TuningAndControllerBoxesWriteTheEngine)
{
    auto& p = makeProcessor();
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();

    // The slider keeps to 435 to 445 Hz, so 450 ends at 445 and 430 at 435; a value that is not a
    // number also ends at 435. The offset is in semitones from 440 Hz: 12 * log2 (445 / 440) =
    // 0.1956.
    struct Row { double typed; double hz; float offset; };
    for (const auto& row : { Row { 450.0, 445.0, 0.1956f }, Row { 430.0, 435.0, -0.1979f }, Row { 442.0, 442.0, 0.0785f },
                             Row { 440.0, 440.0, 0.0f }, Row { notANumber, 435.0, -0.1979f } })
    {
        // 441 differs from each expected result, so every row is a real change. A slider set to
        // the value it already has sends no notification, and the engine would not be written.
        p.engine->setA4Frequency (441.0);
        makeMobilePanel();
        audio().tuningSlider->setValue (row.typed, juce::sendNotificationSync);
        EXPECT_NEAR (p.engine->a4Frequency.load(), row.hz, 1.0e-4) << row.typed;
        EXPECT_NEAR (p.engine->tuningOffset.load(), row.offset, 1.0e-4) << row.typed;
    }

    // Typed into the value box as text.
    audio().tuningSlider->setValue (audio().tuningSlider->getValueFromText ("450"), juce::sendNotificationSync);
    // The slider stood at 435 after the last row, so the text "450" has to pass through the same
    // limit to reach 445.
    EXPECT_NEAR (p.engine->a4Frequency.load(), 445.0, 1.0e-4);

    p.engine->vibratoCC.store (120);
    makeMobilePanel();
    // Text that matches an item selects it, so this arrives as index 96 just as a pick from the
    // list would.
    midi().breathControlBox->setText ("AFT TOUCH", juce::sendNotificationSync);
    midi().glideControlBox->setSelectedItemIndex (65, juce::sendNotificationSync);
    EXPECT_EQ (p.engine->breathCC.load(), 96);
    EXPECT_EQ (p.engine->glideCC.load(), 65);

    // The empty box reports a change: the engine keeps its number until an item is picked.
    midi().comboBoxChanged (midi().vibratoControlBox);
    // With no item selected the index is -1, which must not reach the engine as a controller
    // number.
    EXPECT_EQ (p.engine->vibratoCC.load(), 120);
    midi().vibratoControlBox->setSelectedItemIndex (7, juce::sendNotificationSync);
    EXPECT_EQ (p.engine->vibratoCC.load(), 7);

    // Tuning and controller changes go to the engine without the listener hearing of them.
    EXPECT_TRUE (listener.calls.isEmpty()) << listener.calls.joinIntoString (", ");
}

TEST_F (MobileSettingsPages, ClicksReachTheProcessor)
{
    auto& p = makeProcessor();
    // Starting values are chosen so that the first click on each setting changes it: mode 0 to 1,
    // size 1 to 2.
    p.knobMode = 0;
    p.mobileEditorSize = 1;
    p.midiProgramChangeFilter.store (false);
    makeMobilePanel();

    // `state` runs after the click and reads the processor at that moment; `expected` is the text
    // it should give.
    struct Step
    {
        Tab tab;
        const char* button;
        const char* expected;
        std::function<juce::String()> state;
    };
    // Joins both toggles and the stored mode: "offon1" means knobRotaryToggle off,
    // knobVerticalToggle on, mode 1. A toggle that failed to release its partner would show up
    // here.
    auto knobs = [this] { return onOff (*ui().knobRotaryToggle) + onOff (*ui().knobVerticalToggle) + juce::String (processor->knobMode); };
    // One digit per effect in index order, so a click that reached the wrong effect shows as a
    // wrong position.
    auto bypass = [this] {
        juce::String flags;
        for (int i = 0; i < 5; ++i)
            flags << (processor->getFxBypass (i) ? "1" : "0");
        return flags;
    };
    // The steps build on each other. "Delay 1" sets the third flag (00100), "Phaser" adds the
    // first (10100), and "Delay 1" again clears only its own (10000).
    const Step steps[] = {
        { Tab::audioTab, "Delay 1", "00100", bypass },
        { Tab::audioTab, "Phaser", "10100", bypass },
        { Tab::audioTab, "Delay 1", "10000", bypass },
        { Tab::midiTab, "Receive MIDI Program Change", "1", [this] { return juce::String ((int) processor->midiProgramChangeFilter.load()); } },
        { Tab::uiTab, "Rotary", "offon1", knobs },
        { Tab::uiTab, "Vertical", "onoff0", knobs },
        { Tab::uiTab, "Large", "2", [this] { return juce::String (processor->mobileEditorSize); } },
        { Tab::uiTab, "Small", "1", [this] { return juce::String (processor->mobileEditorSize); } },
    };
    for (const auto& step : steps)
    {
        click (button (page (step.tab), step.button));
        EXPECT_EQ (step.state(), step.expected) << tabName[step.tab] << " " << step.button;
    }

    // "Background" switches only itself.
    listener.calls.clear();
    auto& backgroundToggle = audio().getBackgroundToggle();
    click (backgroundToggle);
    EXPECT_TRUE (backgroundToggle.getToggleState());
    click (backgroundToggle);
    EXPECT_FALSE (backgroundToggle.getToggleState());
    EXPECT_TRUE (listener.calls.isEmpty()) << listener.calls.joinIntoString (", ");
    // This list was not cleared above, so it also proves that none of the earlier clicks called a
    // settings service.
    EXPECT_TRUE (recorded.calls.isEmpty()) << recorded.calls.joinIntoString (", ");
    // The loop below counts on starting without alerts, since it expects exactly one after each
    // click.
    EXPECT_TRUE (recorded.alerts.empty());

    // The buttons that ask first.
    struct Asked { Tab tab; const char* button; const char* title; };
    for (const auto& asked : { Asked { Tab::presetsTab, "Restore Factory Presets", "Restore factory presets" },
                               Asked { Tab::presetsTab, "?", "What is Trip?" } })
    {
        click (button (page (asked.tab), asked.button));
        ASSERT_EQ (recorded.alerts.size(), 1u) << asked.button;
        // Only the question is checked; it is never answered, so the factory presets are not
        // restored here.
        EXPECT_EQ (recorded.alerts.front().title, asked.title);
        recorded.alerts.clear();
    }
}

TEST_F (MobileSettingsPages, TextFieldsStoreWhenTheyLoseTheFocus)
{
    auto& p = makeProcessor();
    p.setUserName ("Before");
    p.setTripKey ("key-before");
    makeMobilePanel();
    // Both references belong to this panel and stay valid until makeMobilePanel is called again
    // near the end.
    auto& name = presets().getUserNameField();
    auto& trip = presets().getTripKeyField();

    // Typing alone stores nothing.
    name.focusGained (juce::Component::focusChangedByMouseClick);
    // The focus calls are made directly, so no window is needed. Setting the text without a
    // notification leaves the focus loss as the event that stores it.
    name.setText ("Typed", false);
    EXPECT_EQ (p.userName, "Before");
    name.focusLost (juce::Component::focusChangedByMouseClick);

    // Taking the focus loads the stored key for editing, drawn masked; leaving it untouched
    // keeps the key and shows the mask again.
    trip.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (trip.getText(), "key-before");
    EXPECT_EQ (trip.getPasswordCharacter(), (juce::juce_wchar) '*');
    trip.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (p.tripKey, "key-before");
    EXPECT_EQ (trip.getText(), "********");

    // An edit: the focus comes, the text is typed, Return or Escape (or neither: a click
    // elsewhere) and the focus goes.
    struct Step { q7juce::Q7TextEditor* field; const char* typed; int key; const char* userName; const char* tripKey; const char* shown; };
    // The rows run in order on the same fields, and each names the full state expected afterwards,
    // including what earlier rows left. The Escape after "half-typ" therefore still expects
    // "new-key" from the row before. Spaces around a key are trimmed, so "  spaced  " is stored as
    // "spaced", and its six characters still show as eight stars.
    const Step steps[] = {
        { &name, "Typed", juce::KeyPress::returnKey, "Typed", "key-before", "Typed" },
        { &name, "Clicked away", 0, "Clicked away", "key-before", "Clicked away" },
        { &trip, "new-key", juce::KeyPress::returnKey, "Clicked away", "new-key", "********" },
        { &trip, "half-typ", juce::KeyPress::escapeKey, "Clicked away", "new-key", "********" }, // Escape keeps the key
        { &trip, "clicked-key", 0, "Clicked away", "clicked-key", "********" },
        { &trip, "", juce::KeyPress::escapeKey, "Clicked away", "clicked-key", "********" },
        { &trip, "", juce::KeyPress::returnKey, "Clicked away", "", "" }, // cleared: no key, an empty field
        { &trip, "typed-then-escaped", juce::KeyPress::escapeKey, "Clicked away", "", "" },
        { &trip, "  spaced  ", juce::KeyPress::returnKey, "Clicked away", "spaced", "********" },
    };
    for (const auto& step : steps)
    {
        step.field->focusGained (juce::Component::focusChangedByMouseClick);
        // If the mask stayed in the field during editing, leaving it could store the stars as the
        // key.
        if (step.field == &trip)
            EXPECT_EQ (trip.getText(), p.tripKey) << "the stored key, before " << step.typed;
        step.field->setText (step.typed, false);
        // A true result means that the field used the key itself and did not pass it on to its
        // parent.
        if (step.key != 0)
            EXPECT_TRUE (step.field->keyPressed (juce::KeyPress (step.key)));
        // The focus goes after Return and Escape as well, so an Escape has to hold through this
        // call: the loss must not store the text just abandoned.
        step.field->focusLost (juce::Component::focusChangedByMouseClick);

        EXPECT_EQ (p.userName, step.userName) << "typed " << step.typed;
        EXPECT_EQ (p.tripKey, step.tripKey) << "typed " << step.typed;
        EXPECT_EQ (step.field->getText(), step.shown) << "typed " << step.typed;
    }

    // A new panel shows what is stored now.
    makeMobilePanel();
    // The old fields are gone with their panel, so they are fetched again. The stored key is
    // "spaced" by now, and the new field shows only its mask.
    EXPECT_EQ (presets().getUserNameField().getText(), "Clicked away");
    EXPECT_EQ (presets().getTripKeyField().getText(), "********");
}
