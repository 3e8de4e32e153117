// The standalone application in a real window (a virtual display, a temporary home and a
// null audio device): start, state across a restart, quitting over a modal alert, documents.

#include "NullDeviceApp.h"

#include "processor/core/ProcessorTestSupport.h"
#include "readers/SettingsFileCheck.h"
#include "support/MessageLoop.h"
#include "ui/app/AppTestSupport.h"
#include "ui/app/StandaloneMidiInputs.h"
#include "ui/app/StandaloneSettingsValues.h"
#include "ui/shell/StandaloneServices.h"
#include "ui/app/ZorAudioProcessorEditor.h"
#include "ui/views/IphoneMainComponent.h"
#include "widgets/Q7AlertComponent.h"

#include <functional>

namespace
{
using app_test::fixtureName;
using app_test::fixtureProgram;
using zor::test::deliverPostedMessages;
using zor::test::runMessageLoopUntil;

// The first combo box below `root` (depth first) whose text is `text`.
juce::ComboBox* findComboBoxShowing (juce::Component& root, const juce::String& text)
{
    if (auto* combo = dynamic_cast<juce::ComboBox*> (&root); combo != nullptr && combo->getText() == text)
        return combo;
    for (auto* child : root.getChildren())
        if (auto* found = findComboBoxShowing (*child, text))
            return found;
    return nullptr;
}

q7juce::Q7AlertComponent* alertOver (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* alert = dynamic_cast<q7juce::Q7AlertComponent*> (child))
            return alert;
    return nullptr;
}

using TestApp = NullDeviceApp;
const bool standaloneProcess = registerNullDeviceApp();

struct AppWindow : ::testing::Test
{
    void SetUp() override
    {
        settingsFile = ZorStandAloneApp::getPropertiesOptions().getDefaultFile();
        settingsFile.deleteFile();
    }

    // Starts an application and waits until its window shows the editor.
    std::unique_ptr<TestApp> start (const juce::String& commandLine = {})
    {
        auto app = std::make_unique<TestApp>();
        app->initialise (commandLine);
        EXPECT_NE (app->getMainWindow(), nullptr);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return app->getMainWindow()->isShowing(); }));
        return app;
    }

    static void stop (std::unique_ptr<TestApp>& app)
    {
        app->shutdown();
        app.reset();
    }

    juce::File settingsFile;
};

TEST_F (AppWindow, StartsWithTheEditorAtItsFullSize)
{
    auto app = start();
    auto* window = app->getMainWindow();
    auto* processor = app->getProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (isStandaloneApplication());
    EXPECT_FALSE (processor->midiProgramChangeFilter.load()); // off in the standalone program

    auto* editor = dynamic_cast<ZorAudioProcessorEditor*> (processor->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 1752, 960));
    EXPECT_EQ (window->getContentComponent()->getBounds().withZeroOrigin(),
               juce::Rectangle<int> (0, 0, 1752, 960));
    EXPECT_TRUE (window->isUsingNativeTitleBar());

    // Centred on the display.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window->getBounds().getCentreX(), area.getCentreX(), 2);
    EXPECT_NEAR (window->getBounds().getCentreY(), area.getCentreY(), 2);

    // The user file lies in the configuration folder, with the first run's audio defaults.
    EXPECT_EQ (settingsFile, juce::File ("~/.config/ZOR3.settings"));
    auto* user = app->getProperties().getUserSettings();
    ASSERT_TRUE (user->containsKey ("shouldMuteInput"));
    EXPECT_FALSE (user->getBoolValue ("shouldMuteInput", true));
    auto& devices = app->getMainWindow()->getDeviceManager();
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getTypeName(), "Null");
    // The holder was asked for a 64-sample buffer (no sound card here: it opened nothing).
    auto* holder = app->getMainWindow()->getPluginHolder();
    ASSERT_NE (holder->options, nullptr);
    EXPECT_EQ (holder->options->bufferSize, 64);

    // Suspending saves the state.
    EXPECT_FALSE (user->containsKey ("filterState"));
    app->suspended();
    EXPECT_TRUE (user->containsKey ("filterState"));

    // Settings of the application's own file are saved at once.
    setStandaloneAppSetting ("PluginDownloadWarning", false);
    auto onDisk = juce::parseXML (settingsFile);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_NE (onDisk->toString().indexOf ("PluginDownloadWarning"), -1);

    // Full screen is the window in kiosk mode, and back.
    editor->setFullScreen (true);
    EXPECT_TRUE (editor->isFullScreen());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), window);
    editor->setFullScreen (false);
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    runMessageLoopUntil ([] { return false; }, 100);

    // What the player sees, once the sounds have loaded and the loading overlay has gone: a
    // section card of the desktop view.
    const auto cardPixel = [window] {
        return window->createComponentSnapshot ({ 900, 600, 1, 1 }, true).getPixelAt (0, 0).getARGB();
    };
    EXPECT_TRUE (runMessageLoopUntil ([&] { return cardPixel() == 0xff323e44; }, 60000));
    const auto shot = window->createComponentSnapshot (window->getLocalBounds(), true);
    EXPECT_EQ (shot.getWidth(), window->getWidth());
    EXPECT_EQ (shot.getPixelAt (900, 600).getARGB(), 0xff323e44);
    juce::FileOutputStream out (juce::File (ZOR_TEST_BINARY_DIR).getChildFile ("ui-app-window.png"));
    out.setPosition (0);
    out.truncate();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));

    stop (app);
}

TEST_F (AppWindow, WithoutASoundCardItStartsAndSaysNoDeviceIsOpen)
{
    ZorStandAloneApp app; // the system's device types only: none of them finds a device here
    app.initialise ({});
    ASSERT_NE (app.getMainWindow(), nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return app.getMainWindow()->isShowing(); }));
    auto& devices = app.getMainWindow()->getDeviceManager();
    if (auto* type = devices.getCurrentDeviceTypeObject(); type != nullptr && ! type->getDeviceNames().isEmpty())
    {
        app.shutdown();
        GTEST_SKIP() << "this machine has a sound device";
    }
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_NE (app.getProcessor()->getActiveEditor(), nullptr);

    // The framework's audio settings say that no device is open.
    showAudioSettings();
    juce::ComboBox* outputBox = nullptr;
    runMessageLoopUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && outputBox == nullptr; ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                outputBox = findComboBoxShowing (*dialog, "<< none >>");
        return outputBox != nullptr;
    });
    EXPECT_NE (outputBox, nullptr);

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessageLoopUntil ([] { return false; }, 50);
    app.shutdown();
}

TEST_F (AppWindow, TheStateSurvivesARestart)
{
    auto app = start();
    auto* processor = app->getProcessor();
    ASSERT_NE (processor, nullptr);
    processor->setCurrentProgram (7);
    processor->setHostParameterValue (30, 3.5f);
    processor->setMobileEditor (true);
    const auto name = processor->getCurrentProgramName();
    app->getMainWindow()->setTopLeftPosition (10, 10); // saved as windowX/windowY, not used
    stop (app);

    // Saved under "filterState" when the application shut down.
    auto saved = juce::parseXML (settingsFile);
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->toString().indexOf ("filterState"), -1) << saved->toString();

    app = start();
    processor = app->getProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    EXPECT_EQ (processor->getCurrentProgramName(), name);
    EXPECT_FLOAT_EQ (processor->getHostParameterValue (30), 3.5f);
    EXPECT_TRUE (processor->isEdited());

    auto* editor = dynamic_cast<ZorAudioProcessorEditor*> (processor->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getCurrentView() == static_cast<juce::Component*> (editor->getMobileView()); }));
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (app->getProperties().getUserSettings()->getIntValue ("windowX"), 10);
    EXPECT_NEAR (app->getMainWindow()->getBounds().getCentreX(), area.getCentreX(), 2);
    EXPECT_NEAR (app->getMainWindow()->getBounds().getCentreY(), area.getCentreY(), 2);

    // A second start does not ask for first-run audio defaults again.
    EXPECT_EQ (app->getMainWindow()->getPluginHolder()->options, nullptr);
    EXPECT_FALSE (app->getProperties().getUserSettings()->getBoolValue ("shouldMuteInput", true));
    stop (app);
}

TEST_F (AppWindow, AQuitRequestClosesAModalAlertAndQuits)
{
    auto app = start();
    int alertResult = -1;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Title", "Message", "OK", nullptr,
                                            juce::ModalCallbackFunction::create ([&] (int r) { alertResult = r; }));
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    app->systemRequestedQuit();
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent()); // retried 100 ms later
    EXPECT_TRUE (runMessageLoopUntil ([] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (alertResult, 0);
    stop (app);
}

TEST_F (AppWindow, AProgramFileHandedOverAsADocumentLoads)
{
    auto app = start();
    auto* processor = app->getProcessor();
    ASSERT_NE (processor, nullptr);
    const auto before = processor->getCurrentProgramName();

    // A folder, a missing file, nothing: ignored.
    for (const auto& ignored : { fixtureProgram.getParentDirectory().getFullPathName(),
                                 fixtureProgram.getFullPathName() + ".missing", juce::String ("  \"\" ") })
    {
        app->anotherInstanceStarted (ignored);
        EXPECT_EQ (processor->getCurrentProgramName(), before) << ignored;
    }

    app->anotherInstanceStarted ("  \"" + fixtureProgram.getFullPathName() + "\"  ");
    EXPECT_EQ (processor->getCurrentProgramName(), fixtureName);

    // A URL's content arrives in the background and loads as well.
    processor->setCurrentProgram (2);
    ASSERT_NE (processor->getCurrentProgramName(), fixtureName);
    EXPECT_FALSE (app->openUrl (juce::URL (fixtureProgram)));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor->getCurrentProgramName() == fixtureName; }));
    stop (app);

    // On the first launch the document comes on the command line.
    app = start (fixtureProgram.getFullPathName().quoted());
    EXPECT_EQ (app->getProcessor()->getCurrentProgramName(), fixtureName);
    stop (app);
}
// The framework saves the audio set-up with every MIDI input the saved one listed that is not
// there now, and on Linux a software MIDI bridge is a new input (a new client number) at each
// start: after 300 starts the settings file held more nodes than its check allows and was set
// aside, with the player's sound and audio set-up. The gone inputs past the latest few are let
// go of instead, and the file stays small from then on.
TEST_F (AppWindow, ThreeHundredGoneMidiInputsLeaveTheSoundAndTheSetUp)
{
    auto app = start();
    app->getProcessor()->setCurrentProgram (7);
    stop (app);

    // The file as the framework writes it after the bridge's 300 starts, the latest first (of
    // client numbers past the 192 a system has, so none is there on the machine of the test).
    const auto bridgeInputs = [this] {
        juce::StringArray identifiers;
        juce::PropertiesFile file (settingsFile, ZorStandAloneApp::getPropertiesOptions());
        if (auto setup = file.getXmlValue ("audioSetup"))
            for (auto* input : setup->getChildWithTagNameIterator ("MIDIINPUT"))
                if (input->getStringAttribute ("name") == "Bridge MIDI 1")
                    identifiers.add (input->getStringAttribute ("identifier"));
        return identifiers;
    };
    juce::String savedSetup;
    {
        juce::PropertiesFile file (settingsFile, ZorStandAloneApp::getPropertiesOptions());
        auto setup = file.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        for (int client = 499; client >= 200; --client)
        {
            auto* input = setup->createNewChildElement ("MIDIINPUT");
            input->setAttribute ("name", "Bridge MIDI 1");
            input->setAttribute ("identifier", juce::String (client) + "-0");
        }
        file.setValue ("audioSetup", setup.get());
        ASSERT_TRUE (file.save());
        setup->deleteAllChildElementsWithTagName ("MIDIINPUT");
        savedSetup = setup->toString();
    }
    ASSERT_EQ (bridgeInputs().size(), 300);
    SettingsFileCheck::takeNotices();

    // The next start has the saved program and set-up (no first-run defaults) and sets nothing aside.
    app = start();
    EXPECT_EQ (app->getProcessor()->getCurrentProgram(), 7);
    EXPECT_EQ (app->getMainWindow()->getPluginHolder()->options, nullptr);
    EXPECT_TRUE (SettingsFileCheck::takeNotices().isEmpty());
    EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "ZOR3.settings.*").size(), 0);
    auto setup = app->getProperties().getUserSettings()->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    setup->deleteAllChildElementsWithTagName ("MIDIINPUT");
    EXPECT_EQ (setup->toString(), savedSetup);
    stop (app);

    // What that run saved remembers the latest gone inputs only.
    juce::StringArray latest;
    for (int client = 499; client > 499 - StandaloneMidiInputs::maxRemembered; --client)
        latest.add (juce::String (client) + "-0");
    EXPECT_EQ (bridgeInputs(), latest);
}

// What the program saves keeps the inputs there now, up to its bound, and the latest gone ones,
// in the order the framework listed them.
TEST (StandaloneMidiInputs, TheSavedSetUpKeepsTheInputsThereAndTheLatestGoneOnes)
{
    juce::XmlElement setup ("DEVICESETUP");
    juce::Array<juce::MidiDeviceInfo> available;
    for (int i = 0; i < 400; ++i)
    {
        // Client numbers no system gives (it has 192), so none of them is there for real.
        const juce::MidiDeviceInfo input ("Input " + juce::String (i), juce::String (1000 + i) + "-0");
        auto* element = setup.createNewChildElement ("MIDIINPUT");
        element->setAttribute ("name", input.name);
        element->setAttribute ("identifier", input.identifier);
        if (i % 4 == 0)
            available.add (input);
    }
    EXPECT_EQ (StandaloneMidiInputs::bound (setup, available), 400 - StandaloneMidiInputs::maxKept);
    juce::StringArray kept;
    for (auto* input : setup.getChildWithTagNameIterator ("MIDIINPUT"))
        kept.add (input->getStringAttribute ("identifier"));
    ASSERT_EQ (kept.size(), StandaloneMidiInputs::maxKept);
    EXPECT_EQ (kept[0], "1000-0");
    EXPECT_EQ (kept[1], "1001-0");
    EXPECT_EQ (kept[StandaloneMidiInputs::maxKept - 1], juce::String (1000 + 4 * (StandaloneMidiInputs::maxAvailable - 1)) + "-0");

    // The settings the holder saves into: none of these inputs is there.
    juce::PropertySet settings;
    settings.setValue ("audioSetup", &setup);
    StandaloneMidiInputs::boundSettings (settings);
    auto saved = settings.getXmlValue ("audioSetup");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), StandaloneMidiInputs::maxRemembered);
    EXPECT_EQ (saved->getChildElement (0)->getStringAttribute ("identifier"), "1000-0");

    // The largest settings file the program saves passes the check that reads it at start:
    // every value it writes, the set-up with as many inputs as it keeps, and names made of the
    // character whose reference is longest for its bytes ('"' written as "&quot;"), as long as
    // the system makes them (a MIDI port's name 63 bytes, a path 4,095).
    const auto quotes = [] (int count) { return juce::String::repeatedString ("\"", count); };
    juce::XmlElement largest ("DEVICESETUP");
    for (const char* name : { "deviceType", "audioOutputDeviceName", "audioInputDeviceName", "defaultMidiOutput" })
        largest.setAttribute (name, quotes (255));
    for (int i = 0; i < StandaloneMidiInputs::maxKept; ++i)
    {
        auto* input = largest.createNewChildElement ("MIDIINPUT");
        input->setAttribute ("name", quotes (63));
        input->setAttribute ("identifier", juce::String (1000 + i) + "-65535");
    }
    juce::TemporaryFile file;
    {
        auto options = ZorStandAloneApp::getPropertiesOptions();
        juce::PropertiesFile properties (file.getFile(), options);
        properties.setValue ("audioSetup", &largest);
        properties.setValue ("shouldMuteInput", false);
        properties.setValue ("filterState", juce::MemoryBlock (1000, true).toBase64Encoding());
        properties.setValue ("windowX", -100000);
        properties.setValue ("windowY", -100000);
        properties.setValue ("PluginDownloadWarning", false);
        properties.setValue ("lastStateFile", "/" + quotes (4094));
        ASSERT_TRUE (properties.save());
    }
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.getFile().loadFileAsData (bytes));
    EXPECT_EQ (SettingsFileCheck::problemWith (bytes.getData(), bytes.getSize(), standaloneSettingsValues()), juce::String());
}

// Settings files the program cannot read as they are: what they hold and a word of the reason
// the player is told.
struct UnreadableSettings
{
    const char* name;
    juce::String text;
    juce::String reason;
};

// The saved state is a block whose count makes the framework's decoder ask for 2^64 - 1 bytes
// when the holder restores it, at every start.
UnreadableSettings bogusStateBlock()
{
    static constexpr char text[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                   "  <VALUE name=\"filterState\" val=\"-1.AAAA\"/>\n</PROPERTIES>";
    static_assert (sizeof (text) == 110 + 1);
    return { "BogusStateBlock", text, "filterState" };
}

// 50,000 names, which the framework reads looking each up among the earlier ones.
UnreadableSettings manyNames()
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
    for (int i = 0; i < 50000; ++i)
        text << "  <VALUE name=\"name" << i << "\" val=\"" << i << "\"/>\n";
    text << "</PROPERTIES>\n";
    return { "ManyNames", text.toString(), "more than " + juce::String (SettingsFileCheck::maxNodes) };
}

void PrintTo (const UnreadableSettings& settings, std::ostream* out) { *out << settings.name; }

struct AppWindowOverUnreadableSettings : AppWindow, ::testing::WithParamInterface<UnreadableSettings>
{
};

TEST_P (AppWindowOverUnreadableSettings, TheFileIsSetAsideAndThePlayerToldOnce)
{
    const auto& bad = GetParam();
    const auto keptFiles = [this] {
        return settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "ZOR3.settings.unreadable-*");
    };
    for (auto& earlier : keptFiles())
        ASSERT_TRUE (earlier.deleteFile());
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithData (bad.text.toRawUTF8(), bad.text.getNumBytesAsUTF8()));
    SettingsFileCheck::takeNotices();

    // It starts, from the defaults; the file is kept beside, byte for byte.
    auto app = start();
    auto* processor = app->getProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    const auto kept = keptFiles();
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), bad.text);

    // The player is told over the editor, with both places named.
    auto* editor = processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alertOver (*editor) != nullptr; }, 20000));
    auto* alert = alertOver (*editor);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Settings not read");
    const auto message = alert->getMessageLabel().getText();
    EXPECT_TRUE (message.startsWith ("The program's settings (" + settingsFile.getFullPathName() + ") could not be read"))
        << message;
    EXPECT_TRUE (message.contains (bad.reason)) << message;
    EXPECT_TRUE (message.contains ("kept as " + kept[0].getFullPathName())) << message;
    alert->getButton (1).triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return alertOver (*editor) == nullptr; }, 20000));
    processor->setCurrentProgram (3);
    stop (app);

    // Once: the next start reads the settings this run saved, sets nothing aside and tells
    // nothing.
    app = start();
    ASSERT_NE (app->getProcessor(), nullptr);
    EXPECT_EQ (app->getProcessor()->getCurrentProgram(), 3);
    EXPECT_EQ (keptFiles().size(), 1);
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (alertOver (*app->getProcessor()->getActiveEditor()), nullptr);
    stop (app);
}

INSTANTIATE_TEST_SUITE_P (Settings, AppWindowOverUnreadableSettings, ::testing::Values (bogusStateBlock(), manyNames()),
                          [] (const ::testing::TestParamInfo<UnreadableSettings>& info) { return std::string (info.param.name); });
} // namespace
