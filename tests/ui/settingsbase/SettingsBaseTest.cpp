/*
 * Checks a settings page that fills the control slots against a real processor and recorded
 * outside services. A typical test sets processor state, builds the page, presses a control and
 * compares the processor, the page and the recorder. State has to be set before makePanel, because
 * the page takes over its values while it is built. Actions that ask a question stop at a stored
 * alert and go on when the test answers it. Many tests run tables of rows, either on a fresh
 * processor per row or deliberately one after another on the same one.
 */
#include "SettingsBaseFixture.h"

#include "online/WebPageOpener.h"
#include "processor/InstrumentSettings.h"
#include "processor/ProgramBankServices.h"
#include "support/HeadlessUi.h"
#include "ui/shell/SettingsPageHost.h"
#include "widgets/Q7AlertComponent.h"

#include <functional>

namespace
{
using Panel = AllSlotsSettingsPanel;

// States become words so that table rows can compare them, or several joined together, as one
// string; b must not be null.
juce::String toggleText (const juce::Button* b)
{
    return b->getToggleState() ? "on" : "off";
}

// A main view stand-in that holds a settings page of its own.
struct PageHolder : juce::Component, SettingsPageHost
{
    // Runs inside the page's own click, so the reset destroys the component that is calling.
    // asking refers to that page and must not be touched after the reset.
    bool closeSettingsPage (juce::Component& asking) override
    {
        // Counted before the check, so refused requests count as well.
        ++closeRequests;
        if (&asking != page.get())
            return false;
        page.reset();
        return true;
    }

    std::unique_ptr<juce::Component> page;
    int closeRequests = 0;
};

// Presses Return or Escape in a label's open editor; the editor reports the key through a
// message, which is delivered before this returns. (Tests type with setText (text, false): a
// change message would reach the label while it has no keyboard focus, as a page that is
// not on the screen never has, and end the edit as a click elsewhere does.)
void pressInEditor (juce::Label& label, int keyCode)
{
    // Null unless the label is being edited, so showEditor has to come first.
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->keyPressed (juce::KeyPress (keyCode));
    zor::test::runMessageLoop();
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr) << "the key closes the editor";
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Images of unlike bounds count as wholly different: 10 by 4 against 10 by 5 gives 40. This
    // also keeps the loops below from reading outside b.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// Opens a label's editor, types `text` over what it holds and ends the edit with a key.
void edit (juce::Label& label, const juce::String& text, int keyCode)
{
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText (text, false);
    pressInEditor (label, keyCode);
}
} // namespace

//==============================================================================
TEST_F (SettingsBaseFixture, EverySlotLoadsItsValueWithoutNotifications)
{
    auto& p = makeProcessor();
    // The three numbers cover a named controller, the aftertouch entry that follows the 96
    // numbered ones, and the lowest index.
    p.engine->breathCC.store (11);
    p.engine->vibratoCC.store (96);
    p.engine->glideCC.store (0);
    p.engine->setA4Frequency (442.5);
    // The filter is the inverse of the toggle: a set filter blocks program changes, so the page
    // must show "off".
    p.midiProgramChangeFilter.store (true);
    p.setFxBypass (1, true);
    p.setFxBypass (3, true);
    p.setUserName ("Wind Player");
    // Eleven characters, while the page is expected to show eight asterisks: the mask does not
    // follow the length of the key.
    p.setTripKey ("s3cret-trip");
    p.setLanguage ("ja", true);
    p.setIcloudSyncEnabled (true);
    // 0 is the rotary mode and 1 the vertical one; the two toggles show this single value.
    p.knobMode = 0;
    recorded.appSettings["PluginDownloadWarning"] = false;
    // Drops whatever the setters above reported, so that anything found at the end comes from
    // building the page.
    listener.calls.clear();

    auto& panel = makePanel();

    struct Row { const char* slot; std::function<juce::String()> shown; const char* expected; };
    const Row rows[] = {
        { "breath box", [&] { return panel.breathControlBox->getText(); }, "11:EXPRESSION" },
        { "vibrato box", [&] { return panel.vibratoControlBox->getText(); }, "AFT TOUCH" },
        { "glide box", [&] { return panel.glideControlBox->getText(); }, "00:BANK" },
        { "tuning", [&] { return juce::String (panel.tuningSlider->getValue(), 1); }, "442.5" },
        { "program change", [&] { return toggleText (panel.programChangeToggle); }, "off" },
        { "bypass", [&] {
              // A toggle that is on means the effect is bypassed, so bypassing 1 and 3 gives "off
              // on off on off", counted from 0.
              juce::StringArray states;
              for (auto* t : panel.fxBypassToggles)
                  states.add (toggleText (t));
              return states.joinIntoString (" ");
          }, "off on off on off" },
        { "user name", [&] { return panel.userNameLabel->getText(); }, "Wind Player" },
        { "trip key", [&] { return panel.tripKeyLabel->getText(); }, "********" },
        { "language", [&] { return panel.languageBox->getText() + " " + juce::String (panel.languageBox->getSelectedId()); }, "Japanese 3" },
        { "icloud", [&] { return toggleText (panel.icloudToggle); }, "on" },
        { "rotary", [&] { return toggleText (panel.knobRotaryToggle); }, "on" },
        { "vertical", [&] { return toggleText (panel.knobVerticalToggle); }, "off" },
        { "download message", [&] { return toggleText (panel.pluginDownloadWarningToggle); }, "off" },
        { "full screen (no editor)", [&] { return toggleText (panel.fullScreenToggle); }, "off" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.shown(), row.expected) << row.slot;

    EXPECT_EQ (panel.notifications, 0) << "loading sends no change notifications";
    EXPECT_TRUE (listener.calls.isEmpty()) << listener.calls.joinIntoString (", ");
    EXPECT_TRUE (recorded.calls.isEmpty()) << recorded.calls.joinIntoString (", ");
}

TEST_F (SettingsBaseFixture, ControllerBoxesListTheNinetySevenNamesAndSelectTheEngineNumber)
{
    // Index = controller number; the prefix is the number in two digits, names follow a colon.
    int named = 0;
    // For i = 7 the prefix is "07". An entry is either those two digits alone or has a colon at
    // index 2.
    for (int i = 0; i < 96; ++i)
    {
        const juce::String name (Panel::midiControllerName[i]);
        EXPECT_TRUE (name.startsWith (juce::String (i).paddedLeft ('0', 2))) << name;
        EXPECT_TRUE (name.length() == 2 || name[2] == ':') << name;
        named += name.length() > 2 ? 1 : 0;
    }
    // Entries longer than their two digits count as named, so 51 have a name and the other 45 show
    // just the number.
    EXPECT_EQ (named, 51);
    EXPECT_STREQ (Panel::midiControllerName[96], "AFT TOUCH");

    // JUCE reserves item id 0 for "nothing selected", so the ids are the index plus one:
    // controller 2 has id 3 and aftertouch, index 96, has id 97. The numbers 97 and -1 match no
    // entry and give an empty text with id 0.
    struct Row { int number; const char* shown; int id; };
    const Row rows[] = { { 2, "02:BREATH", 3 }, { 3, "03", 4 }, { 95, "95:PHASER", 96 },
                         { 96, "AFT TOUCH", 97 }, { 97, "", 0 }, { -1, "", 0 } };

    auto& p = makeProcessor();
    for (const auto& row : rows)
    {
        p.engine->breathCC.store (row.number);
        // Built anew for each row, because the box takes its selection from the engine when the
        // page is built.
        auto& panel = makePanel();
        EXPECT_EQ (panel.breathControlBox->getNumItems(), 97);
        EXPECT_EQ (panel.breathControlBox->getText(), row.shown) << row.number;
        EXPECT_EQ (panel.breathControlBox->getSelectedId(), row.id) << row.number;
        EXPECT_EQ (p.engine->breathCC.load(), row.number) << "an unknown number stays until the user picks one";
    }

    // Picking an item writes its index; the subclass routes the change through the base.
    auto& panel = makePanel();
    // The synchronous notification runs the page's handler before the call returns, so the engine
    // value can be checked on the next line.
    panel.glideControlBox->setSelectedItemIndex (96, juce::sendNotificationSync);
    EXPECT_EQ (p.engine->glideCC.load(), 96);
    panel.vibratoControlBox->setSelectedItemIndex (74, juce::sendNotificationSync);
    EXPECT_EQ (p.engine->vibratoCC.load(), 74);
}

TEST_F (SettingsBaseFixture, TuningSliderIsLimitedToTheA4Range)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();

    // offset is the distance from 440 Hz in semitones, 12 * log2 (hz / 440). For 445 Hz that is 12
    // * 0.0163 = 0.1956; the test's tolerance is half a unit of the fourth decimal.
    struct Row { double typed, hz, offset; };
    for (const auto& row : { Row { 450.0, 445.0, 0.1956 }, Row { 430.0, 435.0, -0.1979 }, Row { 440.0, 440.0, 0.0 },
                             Row { 442.0, 442.0, 0.0785 } })
    {
        // With the wider range the slider itself accepts 450 and 430, so the limit of 435 to 445
        // has to be applied on the way to the engine. Each row also moves the slider, because JUCE
        // sends no notification for an unchanged value.
        panel.tuningSlider->setRange (400.0, 460.0, 0.1); // as a typed value may arrive
        panel.tuningSlider->setValue (row.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (p.engine->a4Frequency.load(), row.hz) << row.typed;
        EXPECT_NEAR (p.engine->tuningOffset.load(), row.offset, 5.0e-5) << row.typed;
    }
}

TEST_F (SettingsBaseFixture, StandaloneOnlyButtonsAndNeverOfferedControlsAreHidden)
{
    struct Row { WrapperType type; bool standaloneButtonsShown; };
    for (const auto& row : { Row { juce::AudioProcessor::wrapperType_Standalone, true },
                             Row { juce::AudioProcessor::wrapperType_VST3, false },
                             Row { juce::AudioProcessor::wrapperType_AudioUnit, false } })
    {
        // The page refers to the processor and must be gone before makeProcessor replaces it.
        panel.reset();
        if (processor != nullptr)
            processor->removeListener (&listener);
        makeProcessor (row.type);
        // False makes the two cases distinguishable: the standalone page reads it and shows "off",
        // while a plug-in page ignores it and shows "on".
        recorded.appSettings["PluginDownloadWarning"] = false;
        auto& panel = makePanel();

        // isVisible reports the component's own flag, so the check works although the page is not
        // on a screen.
        for (auto* b : { panel.audioSettingsButton, panel.bluetoothMidiButton, panel.backupPresetsButton, panel.loadPresetsButton })
            EXPECT_EQ (b->isVisible(), row.standaloneButtonsShown) << b->getButtonText() << " wrapper " << (int) row.type;

        // The list type is spelled out because the pointers have different types, and a bare
        // braced list could not be deduced.
        for (auto* c : std::initializer_list<juce::Component*> { panel.switchToMobileButton, panel.viewSizeLabel, panel.viewSizeBox,
                                                                 panel.fullScreenToggle, panel.wifiButton })
            EXPECT_FALSE (c->isVisible()) << "wrapper " << (int) row.type;

        // The application's own setting counts only in the application.
        EXPECT_EQ (panel.pluginDownloadWarningToggle->getToggleState(), ! row.standaloneButtonsShown);
        EXPECT_TRUE (panel.restoreFactoryButton->isVisible());
        EXPECT_TRUE (panel.switchToDesktopButton->isVisible());
    }
}

TEST_F (SettingsBaseFixture, WithoutBluetoothPairingTheButtonStaysHiddenAndDoesNothing)
{
    // The system's services on Linux offer no pairing; every other service still records.
    auto services = recorded.make();
    services.openBluetoothMidiPairing = SettingsServices::system().openBluetoothMidiPairing;
    // Installed before the page is built, since the button's visibility is expected to be settled
    // by then.
    SettingsServices::shared() = services;

    auto& panel = makePanel();
    EXPECT_FALSE (panel.bluetoothMidiButton->isVisible());
    // The press goes through the page even though the button is hidden, so the handler itself has
    // to cope with the absent service.
    panel.click (*panel.bluetoothMidiButton);
    EXPECT_TRUE (recorded.calls.isEmpty());
}

// The system's download-page opener is the program's own: an argument list, no shell.
TEST_F (SettingsBaseFixture, TheDownloadPageOpensThroughTheProgramsOwnOpener)
{
    juce::StringArray started;
    // Has to live until the end of the test: while it exists, its lambda receives the command and
    // no browser is started. It writes to started, which is declared first and therefore outlives
    // it.
    const zor::online::ScopedWebPageOpener opener ([&] (const juce::StringArray& arguments) {
        started = arguments;
        return true;
    });
    auto services = recorded.make();
    services.openWebPage = SettingsServices::system().openWebPage;
    SettingsServices::shared() = services;

    auto& panel = makePanel();
    panel.click (*panel.pluginDownloadButton);
    // The program and the address arrive as two separate list entries, not as one command line.
    EXPECT_EQ (started, juce::StringArray ("xdg-open", "https://www.zor3.invalid/plugin-download"));

    // Anything but a plain https address is never handed to the opener.
    started.clear();
    // The first address is refused for its scheme. The second is https and is refused for the
    // characters after the host. Both go straight to the service, without the page.
    services.openWebPage (juce::URL ("http://www.zor3.invalid/plugin-download"));
    services.openWebPage (juce::URL ("https://www.zor3.invalid/a b;rm -rf ~"));
    EXPECT_TRUE (started.isEmpty());
}

//==============================================================================
TEST_F (SettingsBaseFixture, SharedButtonsActOnTheProcessor)
{
    // Each row is one press. before runs ahead of the page, which takes over the state when built;
    // button picks the control; after renders the outcome as text; call is the complete service
    // log expected.
    struct Row
    {
        const char* name;
        std::function<void (ZorAudioProcessor&)> before;
        std::function<juce::Button* (Panel&)> button;
        std::function<juce::String (ZorAudioProcessor&, Panel&)> after;
        const char* expected;
        const char* call; // service call expected, or ""
    };

    // Joins the mode with both toggles: "1 off/on" is vertical mode with rotary off and vertical
    // on. This shows that the toggles stay opposite whichever of them is pressed.
    auto knob = [] (ZorAudioProcessor& p, Panel& panel) {
        return juce::String (p.knobMode) + " " + toggleText (panel.knobRotaryToggle) + "/" + toggleText (panel.knobVerticalToggle);
    };

    // Results are written as digits. The delay row presses toggle 3 and prints effect 3 followed
    // by effect 2, so "10" means that effect 3 is bypassed and its neighbour is untouched. The
    // program change rows print the filter, which is the inverse of the toggle.
    const Row rows[] = {
        { "program change off sets the filter", [] (auto& p) { p.midiProgramChangeFilter.store (false); },
          [] (auto& panel) { return panel.programChangeToggle; },
          [] (auto& p, auto&) { return juce::String ((int) p.midiProgramChangeFilter.load()); }, "1", "" },
        { "program change on clears the filter", [] (auto& p) { p.midiProgramChangeFilter.store (true); },
          [] (auto& panel) { return panel.programChangeToggle; },
          [] (auto& p, auto&) { return juce::String ((int) p.midiProgramChangeFilter.load()); }, "0", "" },
        { "rotary turned off", [] (auto& p) { p.knobMode = 0; }, [] (auto& panel) { return panel.knobRotaryToggle; }, knob,
          "1 off/on", "" },
        { "rotary turned on", [] (auto& p) { p.knobMode = 1; }, [] (auto& panel) { return panel.knobRotaryToggle; }, knob,
          "0 on/off", "" },
        { "vertical turned off", [] (auto& p) { p.knobMode = 1; }, [] (auto& panel) { return panel.knobVerticalToggle; }, knob,
          "0 on/off", "" },
        { "vertical turned on", [] (auto& p) { p.knobMode = 0; }, [] (auto& panel) { return panel.knobVerticalToggle; }, knob,
          "1 off/on", "" },
        { "delay 2 bypass", [] (auto&) {}, [] (auto& panel) { return panel.fxBypassToggles[3]; },
          [] (auto& p, auto&) { return juce::String ((int) p.getFxBypass (3)) + juce::String ((int) p.getFxBypass (2)); }, "10", "" },
        { "audio settings", [] (auto&) {}, [] (auto& panel) { return panel.audioSettingsButton; },
          [] (auto&, auto&) { return juce::String(); }, "", "audio settings" },
        { "bluetooth", [] (auto&) {}, [] (auto& panel) { return panel.bluetoothMidiButton; },
          [] (auto&, auto&) { return juce::String(); }, "", "bluetooth pairing" },
        { "download page", [] (auto&) {}, [] (auto& panel) { return panel.pluginDownloadButton; },
          [] (auto&, auto&) { return juce::String(); }, "", "web https://www.zor3.invalid/plugin-download" },
        { "download message off", [] (auto&) {}, [] (auto& panel) { return panel.pluginDownloadWarningToggle; },
          [] (auto&, auto&) { return juce::String(); }, "", "app setting PluginDownloadWarning=0" },
    };

    for (const auto& row : rows)
    {
        // A new processor for each row keeps one press from influencing the next; the page and the
        // listener have to let go of the old one first.
        panel.reset();
        if (processor != nullptr)
            processor->removeListener (&listener);
        auto& p = makeProcessor();
        row.before (p);
        auto& panel = makePanel();
        // Cleared after the page is built, so that the log holds just what the press caused.
        recorded.calls.clear();

        panel.click (*row.button (panel));

        EXPECT_EQ (row.after (p, panel), row.expected) << row.name;
        EXPECT_EQ (recorded.calls.joinIntoString ("; "), row.call) << row.name;
        EXPECT_TRUE (recorded.alerts.empty()) << row.name;
    }
}

TEST_F (SettingsBaseFixture, ViewButtonsStoreTheViewChoiceAndDriveTheOpenEditor)
{
    auto& p = makeProcessor();

    // Without an editor only the processor's choice changes.
    {
        // Starts in the mobile view so that the switch to desktop at the end of this block is a
        // real change.
        p.mobileEditor = true;
        auto& panel = makePanel();
        panel.click (*panel.mobileSizeLargeButton);
        EXPECT_EQ (p.mobileEditorSize, 2);
        panel.click (*panel.mobileSizeSmallButton);
        EXPECT_EQ (p.mobileEditorSize, 1);
        panel.click (*panel.switchToDesktopButton);
        EXPECT_FALSE (p.mobileEditor);
    }

    // The block above left this false. It is set before the editor opens, because the editor picks
    // its first view from it.
    p.mobileEditor = true;
    auto& editor = openEditor();
    ASSERT_EQ (editor.getCurrentView(), (juce::Component*) editor.getMobileView());
    auto& panel = makePanel();

    // The rows run in order on one editor, each starting from the state the previous one left. The
    // small mobile view is 568 by 320 and the large one twice that. The desktop view is five
    // sixths of 1752 by 960, which is 1460 by 800.
    struct Row { std::function<juce::Button* ()> button; int mobileSize; bool mobile; int width, height; };
    const Row rows[] = {
        { [&] { return panel.mobileSizeLargeButton; }, 2, true, 1136, 640 },
        { [&] { return panel.mobileSizeSmallButton; }, 1, true, 568, 320 },
        { [&] { return panel.switchToDesktopButton; }, 1, false, 5 * 1752 / 6, 5 * 960 / 6 },
        { [&] { return panel.mobileSizeLargeButton; }, 2, false, 5 * 1752 / 6, 5 * 960 / 6 }, // the desktop view stays
    };

    for (const auto& row : rows)
    {
        // The last row stores size 2 but changes neither the view nor the window: the mobile size
        // is remembered while the desktop view is open.
        panel.click (*row.button());
        EXPECT_EQ (p.mobileEditorSize, row.mobileSize);
        EXPECT_EQ (p.mobileEditor, row.mobile);
        EXPECT_EQ (editor.getWidth(), row.width);
        EXPECT_EQ (editor.getHeight(), row.height);
    }
    EXPECT_EQ (editor.getCurrentView(), (juce::Component*) editor.getDesktopView());

    // The hidden full-screen toggle shows the editor's state and asks the editor, which goes
    // full screen only in the standalone application.
    EXPECT_FALSE (panel.fullScreenToggle->getToggleState());
    panel.fullScreenToggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (editor.isFullScreen());
}

TEST_F (SettingsBaseFixture, KnobModeChangesReachTheListenersAndBypassTheirEffect)
{
    auto& p = makeProcessor();
    // Starts in vertical mode, so that pressing the rotary toggle is a real change to 0.
    p.knobMode = 1;
    auto& panel = makePanel();

    panel.click (*panel.knobRotaryToggle);
    // Pressed twice to see the bypass reported both when it is set and when it is cleared.
    panel.click (*panel.fxBypassToggles[4]);
    panel.click (*panel.fxBypassToggles[4]);

    // The exact text also proves that the knob change is reported once, although it moves two
    // toggles.
    EXPECT_EQ (listener.calls.joinIntoString ("; "), "knobModeChanged 0; fxBypassChanged 4 true; fxBypassChanged 4 false");
}

TEST_F (SettingsBaseFixture, AButtonInNoSlotDoesNothing)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();
    juce::ToggleButton stranger ("Phaser");

    panel.click (stranger);
    // Null goes directly to the handler, because click takes a reference.
    panel.handleButton (nullptr);

    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_TRUE (recorded.calls.isEmpty());
    EXPECT_TRUE (recorded.alerts.empty());
    EXPECT_TRUE (recorded.choices.empty());
    EXPECT_FALSE (p.getFxBypass (0));
}

//==============================================================================
TEST_F (SettingsBaseFixture, RestoringTheFactoryProgramsAsksFirst)
{
    auto& p = makeProcessor();
    p.reloadProgramBank (false);
    const auto factory = ProgramBank::parseFactoryPrograms();

    // No (2) comes before Yes (1), so the renamed bank is first shown to survive and then to be
    // replaced.
    for (const int answer : { 2, 1 })
    {
        // A renamed program shows whether the bank was replaced.
        p.setCurrentProgram (7);
        // Program 7 is selected and program 0 renamed, so a restore is visible in two places: the
        // selection returns to 0 and the name changes back.
        p.changeProgramName (0, "Mine");
        auto& panel = makePanel();

        panel.click (*panel.restoreFactoryButton);
        // The question must be waiting before anything is answered; answerAlert then empties the
        // list for the next round.
        ASSERT_EQ (recorded.alerts.size(), 1u);
        EXPECT_EQ (recorded.alerts[0].kind, SettingsServices::AlertKind::yesNo);
        EXPECT_EQ (recorded.alerts[0].title, "Restore factory presets");
        EXPECT_EQ (recorded.alerts[0].message, "This operation resets all programs. Are you sure to proceed?");
        recorded.answerAlert (answer);

        if (answer == 1)
        {
            // With false, the comparison also requires the attributes to be in the same order.
            EXPECT_TRUE (p.programBank->isEquivalentTo (factory.get(), false));
            EXPECT_EQ (p.getCurrentProgram(), 0);
            EXPECT_EQ (SafeXml::parseFile (bankFile()).root->getNumChildElements(), 128) << "the bank file is written";
            EXPECT_EQ (nameOf (*SafeXml::parseFile (bankFile()).root, 0), nameOf (*factory, 0));
        }
        else
        {
            // After No, both the name and the selection must be as they were before the press.
            EXPECT_EQ (nameOf (*p.programBank, 0), "Mine");
            EXPECT_EQ (p.getCurrentProgram(), 7);
        }
    }
}

TEST_F (SettingsBaseFixture, TheWidgetKitsAlertAsksOverThePage)
{
    // Just this service comes from the system, so the real alert widget appears while the other
    // services keep recording.
    SettingsServices::shared().showAlert = SettingsServices::system().showAlert;
    auto& p = makeProcessor();
    p.changeProgramName (0, "Mine");
    auto& panel = makePanel();

    panel.click (*panel.restoreFactoryButton);

    q7juce::Q7AlertComponent* alert = nullptr;
    // The page hands out no pointer to its alert, so it is looked up among the page's children.
    for (auto* child : panel.getChildren())
        if (auto* a = dynamic_cast<q7juce::Q7AlertComponent*> (child))
            alert = a;
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getNumButtons(), 2);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Restore factory presets");

    // alert dangles after this call. The answer runs during it, so the bank can be compared
    // straight away.
    alert->buttonClicked (&alert->getButton (1)); // Yes; the alert deletes itself
    EXPECT_EQ (nameOf (*p.programBank, 0), nameOf (*ProgramBank::parseFactoryPrograms(), 0));
}

TEST_F (SettingsBaseFixture, TripKeyHelpExplains)
{
    auto& panel = makePanel();
    panel.click (*panel.tripKeyHelpButton);

    ASSERT_EQ (recorded.alerts.size(), 1u);
    EXPECT_EQ (recorded.alerts[0].kind, SettingsServices::AlertKind::ok);
    EXPECT_EQ (recorded.alerts[0].title, "What is Trip?");
    EXPECT_TRUE (recorded.alerts[0].message.startsWith ("It is a unique identifier used to identify users."));
    EXPECT_TRUE (recorded.alerts[0].message.endsWith ("and be careful not to share it with others."));
    EXPECT_EQ (recorded.alerts[0].cover, &panel) << "with no editor open the alert covers the page itself";
    // Clears the recorded alert; otherwise the second press would make two and the size check
    // below would fail.
    recorded.answerAlert (1);

    // Alert texts pass through the interface's translation.
    processor->setLanguage ("ja", false);
    // The same page is pressed again without being rebuilt, so the text has to be translated when
    // the alert is raised.
    panel.click (*panel.tripKeyHelpButton);
    ASSERT_EQ (recorded.alerts.size(), 1u);
    EXPECT_EQ (recorded.alerts[0].title, juce::String::fromUTF8 ("トリップとは？"));
    processor->setLanguage ("en", false);
}

TEST_F (SettingsBaseFixture, IcloudQuestionAnswers)
{
    // The answers are 1 for Yes, 2 for No and 3 for Cancel. bankName0 is the first program's name
    // in the processor's bank afterwards.
    struct Row { int answer; bool enabled; const char* bankName0; };

    for (const auto& row : { Row { 1, true, "Local" }, Row { 2, true, "Cloud" }, Row { 3, false, "Local" } })
    {
        panel.reset();
        if (processor != nullptr)
            processor->removeListener (&listener);
        auto& p = makeProcessor();
        // Sync starts off, so the press below asks to turn it on.
        p.setIcloudSyncEnabled (false);
        p.reloadProgramBank (true);

        // A different bank waits in the cloud; the local one has its own first name.
        auto cloudBank = ProgramBank::parseFactoryPrograms();
        auto* name = ProgramXml::findPath (*cloudBank->getChildElement (0), { "CurrentProgram", "ZORProgram", "Name" });
        // The old text is removed first, because addTextElement appends and the name would
        // otherwise be the old one followed by "Cloud".
        name->deleteAllChildElements();
        name->addTextElement ("Cloud");
        const auto cloudFile = scratch ("cloud/Documents/Default.zorpresets");
        cloudFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (ProgramBank::writeFileSafely (cloudFile, ProgramBank::toFileBytes (*cloudBank)));
        // Renamed after the cloud bank was written, so the two first names tell which bank ended
        // up where.
        p.changeProgramName (0, "Local");

        auto& panel = makePanel();
        ASSERT_FALSE (panel.icloudToggle->getToggleState());
        panel.click (*panel.icloudToggle);

        ASSERT_EQ (recorded.alerts.size(), 1u);
        EXPECT_EQ (recorded.alerts[0].kind, SettingsServices::AlertKind::yesNoCancel);
        EXPECT_EQ (recorded.alerts[0].title, "Do you want to overwrite all programs on iCloud?");
        EXPECT_EQ (recorded.alerts[0].message, "Select \"Yes\" to copy local to iCloud, \"No\" to copy iCloud to local, "
                                               "or \"Cancel\" to keep iCloud sync disabled.");
        recorded.answerAlert (row.answer);

        EXPECT_EQ (p.isIcloudSyncEnabled(), row.enabled) << row.answer;
        EXPECT_EQ (panel.icloudToggle->getToggleState(), row.enabled) << row.answer;
        // Yes keeps "Local" here, No replaces it with "Cloud", and Cancel leaves the local bank
        // alone.
        EXPECT_EQ (nameOf (*p.programBank, 0), row.bankName0) << row.answer;
        // Yes overwrites the cloud file, which then reads "Local". After No it still reads
        // "Cloud", the bank just copied down, and after Cancel it is untouched and reads "Cloud"
        // too.
        EXPECT_EQ (nameOf (*SafeXml::parseFile (cloudFile).root, 0), row.answer == 3 ? "Cloud" : row.bankName0) << row.answer;

        // Turning it off again writes the bank to the local container.
        if (row.enabled)
        {
            // Renamed while sync is on, so finding this name in the group folder shows that the
            // bank was written there on turning sync off.
            p.changeProgramName (1, "Back home");
            // Turning off asks nothing: a stored alert would break the size check of the next row.
            panel.click (*panel.icloudToggle);
            EXPECT_FALSE (p.isIcloudSyncEnabled());
            EXPECT_FALSE (panel.icloudToggle->getToggleState());
            EXPECT_EQ (nameOf (*SafeXml::parseFile (scratch ("group/Documents/Default.zorpresets")).root, 1), "Back home");
        }
    }
}

TEST_F (SettingsBaseFixture, AnAnswerAfterThePageWasClosedStillActsOnTheProcessor)
{
    auto& p = makeProcessor();
    p.setIcloudSyncEnabled (false);
    makePanel();
    panel->click (*panel->icloudToggle);
    // The stored answer now outlives the page, so running it must not depend on the page still
    // existing.
    panel.reset();

    // 3 is Cancel, so sync stays off.
    recorded.answerAlert (3);
    EXPECT_FALSE (p.isIcloudSyncEnabled());
}

TEST_F (SettingsBaseFixture, CloseButtonAsksTheViewThatHoldsThePage)
{
    makeProcessor();
    PageHolder holder;
    holder.page = std::make_unique<Panel> (processor.get());
    // A plain pointer to the page that holder owns; it dangles as soon as the close request is
    // granted.
    auto* page = static_cast<Panel*> (holder.page.get());
    // Makes the holder the page's parent, which is how the page can find the view to ask.
    holder.addAndMakeVisible (*page);

    page->click (*page->closeButton);
    // One request and an empty holder: the page asked once and was released by its owner instead
    // of deleting itself.
    EXPECT_EQ (holder.closeRequests, 1);
    EXPECT_EQ (holder.page, nullptr);

    // Outside such a view the button does nothing.
    auto& panel = makePanel();
    panel.click (*panel.closeButton);
    EXPECT_TRUE (recorded.calls.isEmpty());
}

TEST_F (SettingsBaseFixture, WifiSelectorCoversTheEditorsViewUntilItClosesItself)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();

    // Without an editor there is no view to cover.
    panel.click (*panel.wifiButton);
    EXPECT_TRUE (recorded.calls.isEmpty());

    // Opened after the page was built, so the page has to look up the view at the moment of the
    // press.
    openEditor();
    auto* view = p.getEditorComponent();
    ASSERT_NE (view, nullptr);

    panel.click (*panel.wifiButton);
    panel.click (*panel.wifiButton); // a second one replaces the first
    ASSERT_NE (panel.wifiSelector, nullptr);
    // Both presses create a selector, yet the page keeps one pointer, which refers to the second.
    EXPECT_EQ (recorded.calls.joinIntoString ("; "), "wifi selector; wifi selector");
    EXPECT_EQ (panel.wifiSelector->getParentComponent(), view);
    EXPECT_EQ (panel.wifiSelector->getBounds(), view->getLocalBounds());
    EXPECT_TRUE (panel.wifiSelector->isVisible());
    // Counted while the selector is shown, as the reference for the check after closing.
    const auto childrenWithSelector = view->getNumChildComponents();

    // It asks to close from inside its own handler and goes once that has returned.
    recorded.closeWifiSelector();
    // The selector must survive its own callback: deleting it at once would destroy the object
    // whose code is still running. The deletion therefore waits for the message loop.
    EXPECT_NE (panel.wifiSelector, nullptr);
    zor::test::runMessageLoop();
    EXPECT_EQ (panel.wifiSelector, nullptr);
    // One child fewer means that the selector has left the editor's view as well as the page's
    // pointer.
    EXPECT_EQ (view->getNumChildComponents(), childrenWithSelector - 1);
}

//==============================================================================
TEST_F (SettingsBaseFixture, UserNameAndLanguageAreStoredWhenChanged)
{
    auto& p = makeProcessor();
    auto& panel = makePanel();

    edit (*panel.userNameLabel, "Someone Else", juce::KeyPress::returnKey);
    EXPECT_EQ (p.userName, "Someone Else");

    edit (*panel.userNameLabel, "Discarded", juce::KeyPress::escapeKey);
    EXPECT_EQ (p.userName, "Someone Else");

    // A pasted name stops where a user name is cut; one set without the editor is cut as it
    // is stored, and shown as it was kept.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xe3\x81\x82"), 300);
    // The name is 300 copies of a character that takes three bytes in UTF-8. The expected text is
    // cut with substring, which counts characters, so a limit counted in bytes would fail here.
    panel.userNameLabel->showEditor();
    ASSERT_NE (panel.userNameLabel->getCurrentTextEditor(), nullptr);
    // Selecting everything lets the pasted text replace the old name. insertTextAtCaret passes
    // through the editor's input filter, which setText would bypass.
    panel.userNameLabel->getCurrentTextEditor()->selectAll();
    panel.userNameLabel->getCurrentTextEditor()->insertTextAtCaret (longName);
    EXPECT_EQ (panel.userNameLabel->getCurrentTextEditor()->getText(), longName.substring (0, InstrumentSettings::maxUserNameLength));
    pressInEditor (*panel.userNameLabel, juce::KeyPress::returnKey);
    EXPECT_EQ (p.userName, longName.substring (0, InstrumentSettings::maxUserNameLength));
    // This path skips the text editor and its limit, so the cut has to happen when the name is
    // stored, and the label must then be refreshed from the stored name.
    panel.userNameLabel->setText (longName + "!", juce::sendNotificationSync);
    EXPECT_EQ (p.userName, longName.substring (0, InstrumentSettings::maxUserNameLength));
    EXPECT_EQ (panel.userNameLabel->getText(), p.userName);

    // Id 1 follows the system language, which the fixture fixes to "en"; 2 is English and 3
    // Japanese. What is stored is the resolved code, so ids 2 and 1 both give "en".
    struct Row { int id; const char* stored; };
    for (const auto& row : { Row { 3, "ja" }, Row { 2, "en" }, Row { 1, "en" } }) // the system speaks English
    {
        panel.languageBox->setSelectedId (row.id, juce::sendNotificationSync);
        EXPECT_EQ (p.language, row.stored) << row.id;
        // The choice is checked in the saved properties as well as in the processor's field.
        EXPECT_EQ (p.settings->getProperties().getValue (InstrumentSettings::languageKey), row.stored) << row.id;
    }
}

TEST_F (SettingsBaseFixture, TripKeyIsEditedMaskedAndOnlyTheCredentialStoreHoldsIt)
{
    auto& p = makeProcessor();
    p.setTripKey ("first-key");
    auto& panel = makePanel();
    auto& label = *panel.tripKeyLabel;
    // Belongs to the processor's services, so the reference is valid for as long as p exists.
    auto& store = *p.bankServices->platform.credentials;

    auto storedKey = [&store] {
        juce::String key;
        return store.read (key) == zor::platform::CredentialStore::ReadResult::found ? key : juce::String ("<none>");
    };

    EXPECT_EQ (label.getText(), "********");

    // The editor opens on the stored key, drawn masked.
    label.showEditor();
    // Owned by the label and deleted when the edit ends, so it must not be used after
    // pressInEditor below.
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "first-key");
    EXPECT_EQ (editor->getPasswordCharacter(), (juce::juce_wchar) '*');

    // What it draws is what nine asterisks would draw.
    editor->setBounds (label.getLocalBounds());
    editor->moveCaretToEnd(); // no selection drawn
    const auto masked = zor::test::paint (*editor);
    // Character 0 turns masking off in a JUCE text editor, so the asterisks typed next are drawn
    // as ordinary text.
    editor->setPasswordCharacter (0);
    editor->setText ("*********", false);
    const auto asterisks = zor::test::paint (*editor);
    editor->setText ("first-key", false);
    // A control picture: if it matched the asterisks too, the zero difference checked below would
    // prove nothing.
    const auto clear = zor::test::paint (*editor);
    EXPECT_EQ (differingPixels (masked, asterisks), 0);
    EXPECT_GT (differingPixels (clear, asterisks), 0) << "the comparison sees a key drawn in clear";
    editor->setPasswordCharacter ((juce::juce_wchar) '*');

    // Escape keeps the stored key.
    editor->setText ("typed-then-escaped", false);
    // The edit ends with a changed text in the editor, so an unchanged key shows that Escape
    // discards it.
    pressInEditor (label, juce::KeyPress::escapeKey);
    EXPECT_EQ (p.tripKey, "first-key");
    EXPECT_EQ (label.getText(), "********");

    // Return stores the new key (trimmed); the label shows the mask again.
    edit (label, "  second-key ", juce::KeyPress::returnKey);
    EXPECT_EQ (p.tripKey, "second-key");
    // The processor's copy and the credential store are checked separately, since either could be
    // updated without the other.
    EXPECT_EQ (storedKey(), "second-key");
    EXPECT_EQ (label.getText(), "********");

    // The settings file never holds it.
    p.settings->getProperties().saveIfNeeded();
    // The pending settings are written out first; otherwise the file could be older than the new
    // key and the check would pass for the wrong reason.
    EXPECT_FALSE (p.settings->getFile().loadFileAsString().contains ("second-key"));

    // Clearing it stores the empty key and the label shows nothing.
    edit (label, "", juce::KeyPress::returnKey);
    EXPECT_EQ (p.tripKey, "");
    EXPECT_EQ (label.getText(), "");

    // The mask is never taken for a key.
    edit (label, "********", juce::KeyPress::returnKey);
    // The key was cleared just before, so a mask taken as input would show up here as eight
    // asterisks.
    EXPECT_EQ (p.tripKey, "");
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (panel.notifications, 0);
}
