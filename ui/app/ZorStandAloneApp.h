#pragma once

#include "ui/app/UrlProgramFetcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class StandaloneFilterWindow;
}
class ZorAudioProcessor;

// The standalone program: the framework's standalone holder (processor, audio and MIDI
// devices, saved state) and its window, set up for two inputs and two outputs, with the
// application properties file "ZOR3.settings".
class ZorStandAloneApp : public juce::JUCEApplication
{
public:
    ZorStandAloneApp();
    ~ZorStandAloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override;
    // Reads the URL's text in the background and loads it as a program when it is one.
    // Returns false.
    bool openUrl (const juce::URL& url);

    // Builds the holder and its window. A first run (no saved audio set-up) asks for a
    // 64-sample buffer and stores the audio input as not muted.
    virtual juce::StandaloneFilterWindow* createWindow();

    // Where the user file lies: the XDG configuration folder ($XDG_CONFIG_HOME when it is an
    // absolute path, else ~/.config), file "ZOR3.settings".
    static juce::PropertiesFile::Options getPropertiesOptions();

    // What the application holds, for the editor and for tests.
    juce::StandaloneFilterWindow* getMainWindow() const { return mainWindow.get(); }
    juce::ApplicationProperties& getProperties() { return appProperties; }
    ZorAudioProcessor* getProcessor() const;
    UrlProgramFetcher& getUrlFetcher() { return urlFetcher; }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    UrlProgramFetcher urlFetcher;

    JUCE_DECLARE_NON_COPYABLE (ZorStandAloneApp)
};
