#include "ui/app/ZorStandAloneApp.h"

#include "online/UpdateCheck.h"
#include "readers/SafeXml.h"
#include "readers/SettingsFileCheck.h"
#include "processor/ZorAudioProcessor.h"
#include "ui/app/ReleaseCheck.h"
#include "ui/app/StandaloneMidiInputs.h"
#include "ui/app/StandaloneSettingsValues.h"
#include "ui/shell/StandaloneWindow.h"

#include <iostream>

namespace
{
// The user's configuration folder as the XDG rules name it.
juce::String configFolder()
{
    const juce::String xdg (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    if (juce::File::isAbsolutePath (xdg))
        return xdg;
    return "~/.config";
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

ZorStandAloneApp::ZorStandAloneApp()
    : urlFetcher ({}, [this] (std::unique_ptr<juce::XmlElement> tree) {
          if (auto* processor = getProcessor(); processor != nullptr && tree != nullptr)
              processor->loadProgramFromXml (*tree, true);
      })
{
    // The processor reads this to choose its program-change filter default; the holder sets
    // it again before it creates the processor.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    auto options = getPropertiesOptions();
    // MIDI inputs gone long ago are let go of first: a file of hundreds of them (a MIDI
    // bridge that changes its number at each start) keeps the player's sound and set-up.
    StandaloneMidiInputs::boundFile (options.getDefaultFile());
    // A file that could not be set aside is not read: the defaults then live in memory for
    // the run.
    if (! SettingsFileCheck::check (options.getDefaultFile(), "The program's settings", standaloneSettingsValues()))
    {
        options.applicationName << ".defaults";
        options.doNotSave = true;
    }
    appProperties.setStorageParameters (options);
    appProperties.getUserSettings();
}

ZorStandAloneApp::~ZorStandAloneApp() = default;

juce::PropertiesFile::Options ZorStandAloneApp::getPropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZOR3";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = configFolder();
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

const juce::String ZorStandAloneApp::getApplicationName() { return "ZOR3"; }
const juce::String ZorStandAloneApp::getApplicationVersion() { return zor::updatecheck::getInstalledVersion(); }
bool ZorStandAloneApp::moreThanOneInstanceAllowed() { return false; }

ZorAudioProcessor* ZorStandAloneApp::getProcessor() const
{
    if (mainWindow == nullptr || mainWindow->getPluginHolder() == nullptr)
        return nullptr;
    return dynamic_cast<ZorAudioProcessor*> (mainWindow->getPluginHolder()->processor.get());
}

juce::StandaloneFilterWindow* ZorStandAloneApp::createWindow()
{
    auto* settings = appProperties.getUserSettings();

    // First run: a short buffer and the audio input open (the oscillators can play it).
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> preferred;
    if (settings == nullptr || ! settings->containsKey ("audioSetup"))
    {
        preferred = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup>();
        preferred->bufferSize = 64;
        if (settings != nullptr)
            settings->setValue ("shouldMuteInput", false);
    }

    juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels;
    channels.add ({ 2, 2 });

    return new juce::StandaloneFilterWindow (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        settings, false, {}, preferred.get(), channels, true);
}

void ZorStandAloneApp::initialise (const juce::String& commandLine)
{
    if (! hasDisplay())
    {
        std::cerr << "ZOR3: no display to open a window on (is DISPLAY set?)" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    mainWindow.reset (createWindow());

    // Centred on the main display at every start: a saved window position is not used.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    mainWindow->setTopLeftPosition (area.getCentreX() - mainWindow->getWidth() / 2,
                                    area.getCentreY() - mainWindow->getHeight() / 2);
    mainWindow->setVisible (true);

    // Linux hands a document opened with the program to its first instance on the command
    // line, where other systems send an open-document request.
    if (commandLine.isNotEmpty())
        anotherInstanceStarted (commandLine);
}

void ZorStandAloneApp::shutdown()
{
    urlFetcher.cancelAll();

    if (mainWindow != nullptr)
    {
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();
        mainWindow.reset();
    }

    // The holder saved its audio set-up as it went; it is saved with the inputs it keeps.
    if (auto* user = appProperties.getUserSettings())
        StandaloneMidiInputs::boundSettings (*user);

    // The common file is only saved when it has changes of its own (asking for it with
    // "user file if read-only" would write it to test it; on Linux both names lead to the
    // same file, so that test write would empty the user file).
    if (auto* user = appProperties.getUserSettings(); user != nullptr && user->saveIfNeeded())
        if (auto* common = appProperties.getCommonSettings (false))
            common->saveIfNeeded();
}

void ZorStandAloneApp::systemRequestedQuit()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    const int count = modal->getNumModalComponents();

    if (count == 0)
    {
        quit();
        return;
    }

    // Index 0 is the most recently opened.
    juce::Array<juce::Component::SafePointer<juce::Component>> open;
    for (int i = 0; i < count; ++i)
        open.add (modal->getModalComponent (i));
    for (auto& component : open)
        if (component != nullptr)
            component->exitModalState (0);

    juce::Timer::callAfterDelay (100, [] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}

void ZorStandAloneApp::suspended()
{
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();
}

void ZorStandAloneApp::resumed()
{
}

void ZorStandAloneApp::anotherInstanceStarted (const juce::String& commandLine)
{
    const auto path = commandLine.replace ("\"", " ").trim();
    if (path.isEmpty())
        return;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.existsAsFile())
        return;

    if (auto* processor = getProcessor())
        processor->loadProgramFile (file);
}

bool ZorStandAloneApp::openUrl (const juce::URL& url)
{
    urlFetcher.fetch (url);
    return false;
}
