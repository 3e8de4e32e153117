// A player's journey through the real standalone program, on its own virtual display with a
// fresh home and a null audio device: start and wait for the sounds, pick a program in the
// browser (audition, cancel, confirm), play it from the on-screen keyboard, turn knobs,
// rename and write it into a bank slot, switch to the mobile view (its live view, its program
// browser with audition and cancel, its settings) and back, change settings, quit. A second process with the same home (run-journey.sh) starts the
// program again and finds everything where it was left.
//
// Each step leaves a screenshot in <build>/Testing/journey/.

#include "journey/Player.h"
#include "journey/SoundProbe.h"
#include "ui/app/window/NullDeviceApp.h"

#include "processor/ZorAudioProcessor.h"
#include "engine/ZorCore.h"
#include "ui/LoadingComponent.h"
#include "ui/browsers/IphonePresetListComponent.h"
#include "ui/browsers/IphoneProgramList.h"
#include "ui/browsers/MacPresetListComponent.h"
#include "ui/browsers/MacProgramListComponent.h"
#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"
#include "ui/app/ZorAudioProcessorEditor.h"
#include "ui/views/IphoneLiveViewComponent.h"
#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"
#include "widgets/Q7AlertComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const bool standaloneProcess = registerNullDeviceApp();

// What the player does, and so what the second session must find.
constexpr int auditionRow = 5;     // a flute after the saw lead of program 0
constexpr int chosenRow = 16;      // the program the player settles on
constexpr int writeSlot = 12;      // where the edited program is written
constexpr int mobileAuditionRow = writeSlot - 1; // tried in the mobile browser, then cancelled
const juce::String newName = "Journey Lead";
const juce::String playerName = "Journey Player";
const juce::String breathControllerItem = "11:EXPRESSION";
const juce::String receiveProgramChange = "Receive MIDI Program Change"; // turned off in the mobile settings
constexpr int breathController = 11;
constexpr float volumeSet = 6.5f;  // the VOLUME knob after the player's turn (approximately)

// How long a sound is recorded, after how much has played since the key went down.
constexpr int settleSamples = 22050;
constexpr int recordSamples = 16 * 4096;
// How far apart (mean band difference) the same sound and different sounds lie.
constexpr float alikeDb = 1.5f;
constexpr float differentDb = 2.5f;
using Print = SoundProbe::Print;

juce::File screenshotFolder()
{
    return juce::File (ZOR_TEST_BINARY_DIR).getChildFile ("Testing").getChildFile ("journey");
}

// The second session compares its sound with what the first one heard.
juce::File firstSessionRecord()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("journey-first-session.xml");
}

// The host index of an engine parameter, by the identifier programs store it under.
int hostIndexOf (const juce::String& id)
{
    for (int i = 0; i < ZorAudioProcessor::numEngineParameters; ++i)
        if (id == ZorCore::parameterInfo[i].id)
            return i;
    return -1;
}

std::vector<float> hostValues (ZorAudioProcessor& processor)
{
    std::vector<float> values;
    for (int i = 0; i < ZorAudioProcessor::totalHostParameters; ++i)
        values.push_back (processor.getHostParameterValue (i));
    return values;
}

// Host parameters whose engine or effect value differs from the host's (an audition loads
// the engine only).
int valuesApartFromHost (ZorAudioProcessor& processor)
{
    int apart = 0;
    for (int i = 0; i < ZorAudioProcessor::totalHostParameters; ++i)
        if (std::abs (processor.getCurrentValue (i) - processor.getHostParameterValue (i)) > 1.0e-4f)
            ++apart;
    return apart;
}

class PlayerJourney : public ::testing::Test
{
protected:
    // Held for the process's whole life, as the framework's entry point holds it: without its
    // shut-down the framework's timer thread still runs at exit while its static lock is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI framework;

    void TearDown() override
    {
        probe.reset();
        if (app != nullptr)
        {
            app->shutdown();
            app.reset();
        }
    }

    // Starts the program as a player does and waits until the window shows the editor.
    void startProgram()
    {
        // The framework's entry point has the message loop ready before the application
        // exists (timers and asynchronous updates posted while it starts would be lost).
        juce::MessageManager::getInstance();
        app = std::make_unique<NullDeviceApp>();
        app->initialise ({});
        ASSERT_NE (app->getMainWindow(), nullptr);
        ASSERT_TRUE (Player::waitUntil ([&] { return app->getMainWindow()->isShowing(); }, 5000));
        processor = app->getProcessor();
        ASSERT_NE (processor, nullptr);
        player = std::make_unique<Player> (*app->getMainWindow());
        probe = std::make_unique<SoundProbe> (*processor);
    }

    // Quits as the system asks a program to: open dialogs close, then the application shuts
    // down (saving its state) and goes.
    void quitProgram()
    {
        probe.reset();
        app->systemRequestedQuit();
        EXPECT_TRUE (Player::waitUntil ([] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }, 3000));
        app->shutdown();
        app.reset();
        processor = nullptr;
    }

    ZorAudioProcessorEditor& editor() const { return *ZorAudioProcessorEditor::of (*processor); }
    MacCardComponent& desktop() const { return *editor().getDesktopView(); }

    // The bounded wait for the sounds: the overlay goes once the wave tables are ready.
    void waitForTheSounds (int timeoutMs)
    {
        const auto started = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (Player::waitUntil ([&] { return desktop().getLoadingOverlay() == nullptr; }, timeoutMs))
            << "the loading overlay stayed; wave tables loading: " << processor->isLoadingWaveTables();
        std::cout << "[ sounds   ] ready after " << (juce::Time::getMillisecondCounter() - started) << " ms" << std::endl;
        ASSERT_TRUE (Player::waitUntil ([&] { return probe->blocksHeard() > 10; }, 3000)) << "no audio is running";
    }

    void shoot (const juce::String& step)
    {
        Player::settle (150); // fades and repaints of the step run first
        auto file = screenshotFolder().getChildFile (step + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (player->screenshot(), out));
        std::cout << "[ screenshot ] " << file.getFullPathName() << std::endl;
    }

    // Holds a key of the on-screen keyboard down, records what sounds, lets go and waits
    // until the sound has died away.
    Print playNote (juce::MidiKeyboardComponent& keyboard) { return playNote (keyboard, desktop().keyboardState); }

    Print playNote (juce::MidiKeyboardComponent& keyboard, juce::MidiKeyboardState& state)
    {
        const int note = noteOnScreen (keyboard);
        const auto key = keyboard.getRectangleForKey (note);
        player->press (keyboard, { key.getCentreX(), key.getBottom() - 6.0f });
        EXPECT_TRUE (state.isNoteOnForChannels (0xffff, note)) << "key " << note << " did not go down";
        const auto print = probe->record (settleSamples, recordSamples, 30000);
        player->release();
        EXPECT_TRUE (Player::waitUntil ([&] { return probe->latestPeak() < 1.0e-3f; }, 15000))
            << "the note did not stop sounding";
        return print;
    }

    static int noteOnScreen (juce::MidiKeyboardComponent& keyboard)
    {
        // The first C above the lowest key shown.
        const int lowest = (int) std::ceil (keyboard.getLowestVisibleKey());
        return lowest + (12 - lowest % 12) % 12 + 12;
    }

    std::unique_ptr<NullDeviceApp> app;
    ZorAudioProcessor* processor = nullptr;
    std::unique_ptr<Player> player;
    std::unique_ptr<SoundProbe> probe;
};

TEST_F (PlayerJourney, FirstSession)
{
    ASSERT_FALSE (firstSessionRecord().exists()) << "the first session needs a fresh home";
    screenshotFolder().deleteRecursively();
    startProgram();

    // While the sounds are being prepared (a fresh home has no wave cache) the overlay covers
    // the board and takes every click. On a fast machine they may be ready before the board is.
    ASSERT_NE (ZorAudioProcessorEditor::of (*processor), nullptr);
    if (auto* overlay = desktop().getLoadingOverlay(); overlay != nullptr && processor->isLoadingWaveTables())
    {
        EXPECT_TRUE (overlay->isShowing());
        player->click (desktop().getListButton());
        EXPECT_FALSE (editor().isProgramListOpen()) << "a click went through the loading overlay";
        shoot ("01-loading");
    }

    waitForTheSounds (120000);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (desktop().getProgramNumberLabel().getText(), " 000");
    EXPECT_EQ (desktop().getProgramNameLabel().getText(), processor->getProgramName (0));
    EXPECT_EQ (processor->getNumPrograms(), 128);
    shoot ("02-desktop");

    // The first program sounds from the on-screen keyboard, and stops.
    auto& keyboard = desktop().getKeyboard();
    const auto firstSound = playNote (keyboard);
    ASSERT_TRUE (firstSound.isSound()) << firstSound.describe();

    // The browser lists the bank with the current program selected.
    const auto valuesBefore = hostValues (*processor);
    player->click (desktop().getListButton());
    auto* browser = editor().getDesktopProgramList();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getTitleLabel().getText(), "Select a program");
    auto* bankList = browser->getPresetList();
    ASSERT_NE (bankList, nullptr);
    auto& table = bankList->getTable();
    EXPECT_EQ (table.getNumRows(), 128);
    EXPECT_EQ (table.getSelectedRow(), 0);
    shoot ("03-browser");
    {
        // The selected row is lit, the next one is not.
        const auto shot = player->screenshot();
        const auto rowPixel = [&] (int row) {
            const auto at = player->inWindow (table, table.getRowPosition (row, true).toFloat().getCentre().withX (4.0f));
            return shot.getPixelAt ((int) at.x, (int) at.y).getARGB();
        };
        EXPECT_EQ (rowPixel (0), 0xff00ffbfu);
        EXPECT_NE (rowPixel (1), 0xff00ffbfu);
    }

    // A click on a row auditions it: the sound changes, the program and its parameters do not.
    const auto rowCentre = [&] (int row) { return table.getRowPosition (row, true).toFloat().getCentre().withX (100.0f); };
    player->clickAt (table, rowCentre (auditionRow));
    EXPECT_EQ (table.getSelectedRow(), auditionRow);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (hostValues (*processor), valuesBefore);
    EXPECT_GT (valuesApartFromHost (*processor), 0) << "the audition did not reach the engine";
    const auto auditionSound = playNote (keyboard);
    EXPECT_TRUE (auditionSound.isSound()) << auditionSound.describe();
    EXPECT_GT (Print::distance (firstSound, auditionSound), differentDb)
        << "first " << firstSound.describe() << "\naudition " << auditionSound.describe();
    shoot ("04-audition");

    // Escape in the table cancels: the browser closes and the first program comes back.
    player->clickAt (table, rowCentre (auditionRow)); // the keyboard took the focus
    EXPECT_TRUE (player->key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor().isProgramListOpen());
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (valuesApartFromHost (*processor), 0);
    EXPECT_FALSE (processor->browsingBackupActive.load());
    const auto restoredSound = playNote (keyboard);
    EXPECT_LT (Print::distance (firstSound, restoredSound), alikeDb)
        << "first " << firstSound.describe() << "\nafter cancel " << restoredSound.describe();

    // Return confirms a row: it becomes the current program, shown in the header.
    player->click (desktop().getListButton());
    browser = editor().getDesktopProgramList();
    ASSERT_NE (browser, nullptr);
    auto& confirmTable = browser->getPresetList()->getTable();
    player->clickAt (confirmTable, confirmTable.getRowPosition (chosenRow, true).toFloat().getCentre().withX (100.0f));
    EXPECT_TRUE (player->key (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (editor().isProgramListOpen());
    EXPECT_EQ (processor->getCurrentProgram(), chosenRow);
    const auto chosenName = processor->getProgramName (chosenRow);
    EXPECT_TRUE (Player::waitUntil ([&] { return desktop().getProgramNameLabel().getText() == chosenName; }, 5000));
    EXPECT_EQ (desktop().getProgramNumberLabel().getText(), " 016");
    EXPECT_EQ (valuesApartFromHost (*processor), 0);
    const auto chosenSound = playNote (keyboard);
    shoot ("05-chosen");

    // Knobs: the header's VOLUME and the filter card's cutoff. Their parameters follow, the
    // edited mark appears.
    const int volume = hostIndexOf ("MasterLevel");
    const int cutoff = hostIndexOf ("Filter1Frequency");
    ASSERT_GE (volume, 0);
    ASSERT_GE (cutoff, 0);
    const auto volumeBefore = processor->getHostParameterValue (volume);
    const auto cutoffBefore = processor->getHostParameterValue (cutoff);
    auto& volumeKnob = desktop().getKnob (MacCardComponent::volume);
    player->drag (volumeKnob, 0.0f, 600.0f); // down to the stop
    player->drag (volumeKnob, 0.0f, -(float) volumeSet * 25.0f);
    juce::Slider* cutoffKnob = nullptr;
    tree::find<IphoneEditorBase> (desktop(), [&] (IphoneEditorBase& page) {
        for (auto& binding : page.getBindings())
            if (binding->parameterIndex == cutoff && &page != &desktop())
                cutoffKnob = dynamic_cast<juce::Slider*> (binding->control);
        return cutoffKnob != nullptr;
    });
    ASSERT_NE (cutoffKnob, nullptr);
    player->drag (*cutoffKnob, 0.0f, -60.0f);
    const auto volumeAfter = processor->getHostParameterValue (volume);
    const auto cutoffAfter = processor->getHostParameterValue (cutoff);
    EXPECT_LT (volumeAfter, volumeBefore);
    EXPECT_GT (volumeAfter, 0.0f);
    EXPECT_GT (cutoffAfter, cutoffBefore);
    EXPECT_NEAR (volumeKnob.getValue(), volumeAfter, 1.0e-3);
    EXPECT_NEAR (cutoffKnob->getValue(), cutoffAfter, 1.0e-3);
    EXPECT_TRUE (processor->isEdited());
    EXPECT_TRUE (Player::waitUntil ([&] { return desktop().getProgramNumberLabel().getText() == "*016"; }, 5000))
        << desktop().getProgramNumberLabel().getText();
    const auto editedSound = playNote (keyboard);
    EXPECT_GT (Print::distance (chosenSound, editedSound), differentDb)
        << "chosen " << chosenSound.describe() << "\nedited " << editedSound.describe();
    shoot ("06-edited");

    // A click on the name edits it; Return keeps the new name.
    player->click (desktop().getProgramNameLabel());
    ASSERT_NE (desktop().getProgramNameLabel().getCurrentTextEditor(), nullptr);
    player->type (newName);
    player->key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (processor->getCurrentProgramName(), newName);
    EXPECT_EQ (desktop().getProgramNameLabel().getText(), newName);

    // The write button: the browser in write mode; a slot, Overwrite, the question, Yes.
    player->click (desktop().getWriteButton());
    browser = editor().getDesktopProgramList();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getTitleLabel().getText(), "Write a program");
    EXPECT_EQ (browser->getFolderList(), nullptr);
    auto& writeTable = browser->getPresetList()->getTable();
    const auto slotName = processor->getProgramName (writeSlot);
    player->clickAt (writeTable, writeTable.getRowPosition (writeSlot, true).toFloat().getCentre().withX (100.0f));
    EXPECT_EQ (writeTable.getSelectedRow(), writeSlot);
    EXPECT_EQ (valuesApartFromHost (*processor), 0) << "a click in write mode changed the sound";
    player->click (browser->getOverwriteButton());
    auto* question = tree::find<q7juce::Q7AlertComponent> (desktop());
    ASSERT_NE (question, nullptr);
    EXPECT_NE (tree::labelWithText (*question, "Write a program"), nullptr);
    const auto message = "Are you sure to overwrite?\n\n" + newName + " >> 012:" + slotName;
    EXPECT_NE (tree::find<juce::Component> (*question, [&] (juce::Component& c) {
                   if (auto* label = dynamic_cast<juce::Label*> (&c))
                       return label->getText() == message;
                   if (auto* text = dynamic_cast<juce::TextEditor*> (&c))
                       return text->getText() == message;
                   return false;
               }), nullptr) << "the question does not name the program and the slot";
    shoot ("07-write-question");
    player->click (question->getButton (1)); // "Yes"
    EXPECT_TRUE (Player::waitUntil ([&] { return ! editor().isProgramListOpen(); }, 5000));
    EXPECT_EQ (processor->getProgramName (writeSlot), newName);
    EXPECT_EQ (processor->getCurrentProgram(), writeSlot);
    EXPECT_FALSE (processor->isEdited());
    EXPECT_TRUE (Player::waitUntil ([&] { return desktop().getProgramNumberLabel().getText() == " 012"; }, 5000))
        << desktop().getProgramNumberLabel().getText();
    EXPECT_TRUE (processor->getProgramBankLocation().loadFileAsString().contains ("<Name>" + newName + "</Name>"))
        << "the bank file does not hold the written program";
    const auto writtenSound = playNote (keyboard);
    EXPECT_LT (Print::distance (editedSound, writtenSound), alikeDb)
        << "edited " << editedSound.describe() << "\nwritten " << writtenSound.describe();
    shoot ("08-written");

    // The views: tabs picked on the desktop view stay picked while the mobile and the live
    // view are shown.
    player->click (*desktop().getFxTabs().getTabbedButtonBar().getTabButton (5));
    player->click (*desktop().getPitchRoutingTabs().getTabbedButtonBar().getTabButton (1));
    EXPECT_EQ (desktop().getFxTabs().getCurrentTabName(), "REVERB");
    EXPECT_EQ (desktop().getPitchRoutingTabs().getCurrentTabName(), "ROUTING");
    auto* desktopBoard = &desktop();

    processor->setMobileEditor (true);
    auto* mobile = editor().getMobileView();
    ASSERT_NE (mobile, nullptr);
    EXPECT_EQ (editor().getCurrentView(), static_cast<juce::Component*> (mobile));
    EXPECT_TRUE (Player::waitUntil ([&] { return app->getMainWindow()->getContentComponent()->getWidth() == 568; }, 5000));
    EXPECT_TRUE (Player::waitUntil ([&] { return tree::labelWithText (*mobile, newName) != nullptr; }, 5000))
        << "the mobile view does not show the program's name";
    EXPECT_NE (tree::labelWithText (*mobile, " 012"), nullptr);
    shoot ("09-mobile");

    auto* liveButton = tree::buttonWithText (*mobile, "LIVE VIEW");
    ASSERT_NE (liveButton, nullptr);
    player->click (*liveButton);
    auto* live = tree::find<IphoneLiveViewComponent> (*mobile);
    ASSERT_NE (live, nullptr);
    EXPECT_TRUE (live->isShowing());
    EXPECT_TRUE (Player::waitUntil ([&] { return tree::labelWithText (*live, newName) != nullptr; }, 5000))
        << "the live view does not show the program's name";
    shoot ("10-live");
    player->click (live->getMainViewButton());
    EXPECT_TRUE (Player::waitUntil ([&] { return tree::find<IphoneLiveViewComponent> (*mobile) == nullptr; }, 5000));

    // The mobile program browser from the view's list button: the bank on "Presets" with the
    // current program selected. A row auditions (played on the browser's own keyboard); Cancel
    // brings the written program back.
    player->click (mobile->getListButton());
    auto* mobileBrowser = editor().getMobileProgramList();
    ASSERT_NE (mobileBrowser, nullptr);
    EXPECT_TRUE (mobileBrowser->isShowing());
    EXPECT_EQ (mobileBrowser->getTabs().getCurrentTabName(), "Presets");
    EXPECT_TRUE (processor->browsingBackupActive.load());
    auto* mobilePresets = mobileBrowser->getPresetList();
    ASSERT_NE (mobilePresets, nullptr);
    auto& mobileTable = mobilePresets->getTable();
    EXPECT_EQ (mobileTable.getNumRows(), 128);
    EXPECT_EQ (mobileTable.getSelectedRow(), writeSlot);
    // Once the keyboard has slid in, the current program and the row above it are in sight.
    const auto rowInView = [&] (int row) {
        return mobileTable.getViewport()->getBounds().contains (mobileTable.getRowPosition (row, true));
    };
    EXPECT_TRUE (Player::waitUntil ([&] { return mobileBrowser->getPresetList()->getHeight() == 232; }, 5000));
    EXPECT_TRUE (rowInView (writeSlot)) << "the current program is out of sight";
    ASSERT_TRUE (rowInView (mobileAuditionRow)) << "row " << mobileAuditionRow << " is out of sight";
    shoot ("11-mobile-browser");

    const auto mobileRowCentre = mobileTable.getRowPosition (mobileAuditionRow, true).toFloat().getCentre().withX (100.0f);
    player->clickAt (mobileTable, mobileRowCentre);
    EXPECT_EQ (mobileTable.getSelectedRow(), mobileAuditionRow);
    EXPECT_EQ (processor->getCurrentProgram(), writeSlot);
    EXPECT_GT (valuesApartFromHost (*processor), 0) << "the audition did not reach the engine";
    const auto mobileAuditionSound = playNote (mobileBrowser->getKeyboard(), mobileBrowser->getKeyboardState());
    EXPECT_TRUE (mobileAuditionSound.isSound()) << mobileAuditionSound.describe();
    EXPECT_GT (Print::distance (writtenSound, mobileAuditionSound), differentDb)
        << "written " << writtenSound.describe() << "\nmobile audition " << mobileAuditionSound.describe();
    shoot ("12-mobile-audition");

    auto* cancel = tree::buttonWithText (*mobilePresets, "Cancel");
    ASSERT_NE (cancel, nullptr);
    player->click (*cancel);
    EXPECT_TRUE (Player::waitUntil ([&] { return ! editor().isProgramListOpen(); }, 5000));
    EXPECT_EQ (processor->getCurrentProgram(), writeSlot);
    EXPECT_EQ (processor->getCurrentProgramName(), newName);
    EXPECT_FALSE (processor->isEdited());
    EXPECT_EQ (valuesApartFromHost (*processor), 0);
    EXPECT_FALSE (processor->browsingBackupActive.load());
    // The view's own keyboard (its button shows it) plays the written program again.
    ASSERT_NE (mobile->keyboardButton, nullptr);
    ASSERT_NE (mobile->keyboard, nullptr);
    player->click (*mobile->keyboardButton);
    EXPECT_TRUE (Player::waitUntil ([&] { return mobile->keyboard->isShowing(); }, 5000));
    const auto mobileCancelledSound = playNote (*mobile->keyboard, mobile->keyboardState);
    EXPECT_LT (Print::distance (writtenSound, mobileCancelledSound), alikeDb)
        << "written " << writtenSound.describe() << "\nafter cancel " << mobileCancelledSound.describe();
    shoot ("13-mobile-cancelled");

    // The mobile settings from the view's settings button: the "MIDI" tab, program changes
    // from outside no longer received, closed with its "X".
    ASSERT_NE (mobile->settingsButton, nullptr);
    player->click (*mobile->settingsButton);
    auto* mobileSettings = mobile->getSettingsPanel();
    ASSERT_NE (mobileSettings, nullptr);
    EXPECT_TRUE (mobileSettings->isShowing());
    EXPECT_EQ (mobileSettings->getTabs().getCurrentTabName(), "AUDIO");
    player->click (*mobileSettings->getTabs().getTabbedButtonBar().getTabButton (IphoneSettingsComponent::midiTab));
    EXPECT_EQ (mobileSettings->getTabs().getCurrentTabName(), "MIDI");
    auto* receive = tree::buttonWithText (*mobileSettings, receiveProgramChange);
    ASSERT_NE (receive, nullptr);
    EXPECT_TRUE (receive->getToggleState());
    EXPECT_FALSE (processor->midiProgramChangeFilter.load());
    player->click (*receive);
    EXPECT_FALSE (receive->getToggleState());
    EXPECT_TRUE (processor->midiProgramChangeFilter.load());
    shoot ("14-mobile-settings");
    auto* closeMobileSettings = tree::buttonWithText (*mobileSettings, "X");
    ASSERT_NE (closeMobileSettings, nullptr);
    player->click (*closeMobileSettings);
    EXPECT_TRUE (Player::waitUntil ([&] { return mobile->settingsPanel == nullptr; }, 5000));
    EXPECT_TRUE (processor->midiProgramChangeFilter.load());

    processor->setMobileEditor (false);
    EXPECT_EQ (editor().getDesktopView(), desktopBoard);
    EXPECT_EQ (editor().getCurrentView(), static_cast<juce::Component*> (desktopBoard));
    EXPECT_TRUE (Player::waitUntil ([&] { return app->getMainWindow()->getContentComponent()->getWidth() == 1460; }, 5000))
        << app->getMainWindow()->getContentComponent()->getWidth();
    EXPECT_EQ (desktop().getFxTabs().getCurrentTabName(), "REVERB");
    EXPECT_EQ (desktop().getPitchRoutingTabs().getCurrentTabName(), "ROUTING");
    EXPECT_NEAR (desktop().getKnob (MacCardComponent::volume).getValue(), volumeAfter, 1.0e-3);

    // Settings: the knob mode, the breath controller and the player's name.
    player->click (desktop().getSettingsButton());
    auto* settings = dynamic_cast<MacSettingsComponent*> (editor().getSettingsPanel());
    ASSERT_NE (settings, nullptr);
    auto* rotary = tree::buttonWithText (*settings, "Rotary");
    ASSERT_NE (rotary, nullptr);
    EXPECT_FALSE (rotary->getToggleState());
    player->click (*rotary);
    EXPECT_EQ (processor->knobMode, 0);
    EXPECT_EQ (desktop().getKnob (MacCardComponent::volume).getSliderStyle(), juce::Slider::Rotary);

    auto* breathBox = settings->breathControlBox;
    ASSERT_NE (breathBox, nullptr);
    EXPECT_EQ (breathBox->getText(), "02:BREATH");
    // The player tabs to the box and steps through the controllers with the arrow keys (a
    // pop-up menu would follow the system's pointer, which the test leaves alone).
    breathBox->grabKeyboardFocus();
    ASSERT_TRUE (breathBox->hasKeyboardFocus (true));
    for (int i = 2; i < breathController; ++i)
        player->key (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (Player::waitUntil ([&] { return processor->engine->breathCC.load() == breathController; }, 5000));
    EXPECT_EQ (breathBox->getText(), breathControllerItem);

    auto* nameField = settings->userNameLabel;
    ASSERT_NE (nameField, nullptr);
    player->click (*nameField);
    ASSERT_NE (nameField->getCurrentTextEditor(), nullptr);
    player->type (playerName);
    player->key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (processor->userName, playerName);
    shoot ("15-settings");
    player->click (*tree::buttonWithText (*settings, "X"));
    EXPECT_EQ (editor().getSettingsPanel(), nullptr);

    // What the second session compares its sound with.
    {
        juce::XmlElement record ("JourneyFirstSession");
        record.setAttribute ("sound", writtenSound.toText());
        record.setAttribute ("volume", volumeAfter);
        record.setAttribute ("cutoff", cutoffAfter);
        ASSERT_TRUE (record.writeTo (firstSessionRecord()));
    }

    quitProgram();

    // Quitting saved the state for the next start.
    auto saved = juce::parseXML (ZorStandAloneApp::getPropertiesOptions().getDefaultFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->toString().indexOf ("filterState"), -1);
}

TEST_F (PlayerJourney, AfterRestart)
{
    if (! firstSessionRecord().exists())
        GTEST_SKIP() << "runs after the first session, in a new process with the same home (run-journey.sh)";
    const auto first = juce::parseXML (firstSessionRecord());
    ASSERT_NE (first, nullptr);

    startProgram();
    waitForTheSounds (30000); // the wave cache from the first session makes this quick
    ASSERT_FALSE (HasFatalFailure());

    // The program: the written slot, its name and its knobs.
    EXPECT_EQ (processor->getCurrentProgram(), writeSlot);
    EXPECT_EQ (processor->getCurrentProgramName(), newName);
    EXPECT_FALSE (processor->isEdited());
    EXPECT_TRUE (Player::waitUntil ([&] { return desktop().getProgramNumberLabel().getText() == " 012"; }, 5000))
        << desktop().getProgramNumberLabel().getText();
    EXPECT_EQ (desktop().getProgramNameLabel().getText(), newName);
    const int volume = hostIndexOf ("MasterLevel");
    const int cutoff = hostIndexOf ("Filter1Frequency");
    EXPECT_NEAR (processor->getHostParameterValue (volume), (float) first->getDoubleAttribute ("volume"), 1.0e-3);
    EXPECT_NEAR (processor->getHostParameterValue (cutoff), (float) first->getDoubleAttribute ("cutoff"), 1.0e-3);
    EXPECT_NEAR (desktop().getKnob (MacCardComponent::volume).getValue(), first->getDoubleAttribute ("volume"), 1.0e-3);
    EXPECT_EQ (valuesApartFromHost (*processor), 0);

    // The bank.
    EXPECT_EQ (processor->getNumPrograms(), 128);
    EXPECT_EQ (processor->getProgramName (writeSlot), newName);

    // The settings.
    EXPECT_EQ (processor->knobMode, 0);
    EXPECT_EQ (desktop().getKnob (MacCardComponent::volume).getSliderStyle(), juce::Slider::Rotary);
    EXPECT_EQ (processor->engine->breathCC.load(), breathController);
    EXPECT_EQ (processor->userName, playerName);
    player->click (desktop().getSettingsButton());
    auto* settings = dynamic_cast<MacSettingsComponent*> (editor().getSettingsPanel());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->breathControlBox->getText(), breathControllerItem);
    EXPECT_EQ (settings->userNameLabel->getText(), playerName);
    EXPECT_TRUE (tree::buttonWithText (*settings, "Rotary")->getToggleState());
    EXPECT_TRUE (processor->midiProgramChangeFilter.load()) << "program changes are received again";
    auto* receive = tree::buttonWithText (*settings, receiveProgramChange);
    ASSERT_NE (receive, nullptr);
    EXPECT_FALSE (receive->getToggleState());
    shoot ("16-restart-settings");
    player->click (*tree::buttonWithText (*settings, "X"));

    // It sounds as it did when it was written. The keyboard plays with the breath controller
    // the settings name.
    const auto written = Print::fromText (first->getStringAttribute ("sound"));
    const auto sound = playNote (desktop().getKeyboard());
    EXPECT_LT (Print::distance (written, sound), alikeDb)
        << "before the restart " << written.describe() << "\nafter " << sound.describe();
    shoot ("17-restart");

    quitProgram();
}
} // namespace
