/*
 * Sets up a real processor for settings-page tests, with files, credentials, alerts, file dialogs
 * and web pages replaced by scratch folders and recorders. The constructor installs these
 * replacements in process-wide hooks before a processor exists, and the destructor puts the
 * defaults back once the processor is gone. A test typically builds the processor, then the page,
 * presses a control, and reads the recorder or answers a stored callback to let the action
 * continue. The page and the editor depend on the processor, so they are torn down before it.
 */
#pragma once

#include "AllSlotsSettingsPanel.h"
#include "processor/core/ProcessorTestSupport.h"
#include "support/InstrumentEditor.h"

#include "engine/ZorCore.h"
#include "platform/FileChooser.h"
#include "platform/PlatformServices.h"
#include "processor/ProgramBank.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"
#include "processor/ZorAudioProcessor.h"
#include "ui/app/ZorAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// What the pages asked of the world outside them, with the answers still to give.
struct RecordedServices
{
    struct Alert
    {
        SettingsServices::AlertKind kind;
        // Not owned, and the component may be gone before the alert is answered, so compare the
        // address and do not dereference it.
        juce::Component* cover = nullptr;
        juce::String title, message;
        SettingsServices::AlertAnswer answer;
    };

    struct Choice
    {
        zor::platform::FileChooserRequest request;
        zor::platform::FileChooserCallback chosen;
    };

    std::vector<Alert> alerts;
    std::vector<Choice> choices;
    // One text entry per recorded call, in call order, so a test can compare the joined list.
    juce::StringArray calls;
    std::map<juce::String, juce::var> appSettings;
    // Close callback of the latest selector; empty until createWifiSelector has run, and calling
    // it empty throws.
    std::function<void()> closeWifiSelector;

    // The lambdas capture this, so the recorder must outlive each copy of the returned services
    // that is still called.
    SettingsServices make()
    {
        SettingsServices s;
        s.showAlert = [this] (SettingsServices::AlertKind kind, juce::Component& cover, const juce::String& title,
                              const juce::String& message, SettingsServices::AlertAnswer answer) {
            alerts.push_back ({ kind, &cover, title, message, std::move (answer) });
        };
        s.showAudioSettings = [this] { calls.add ("audio settings"); };
        s.getAppSetting = [this] (const juce::String& key, const juce::var& fallback) {
            auto found = appSettings.find (key);
            return found != appSettings.end() ? found->second : fallback;
        };
        s.setAppSetting = [this] (const juce::String& key, const juce::var& value) {
            appSettings[key] = value;
            // A juce::var holding false prints as 0, hence "app setting PluginDownloadWarning=0".
            calls.add ("app setting " + key + "=" + value.toString());
        };
        s.openWebPage = [this] (const juce::URL& url) { calls.add ("web " + url.toString (false)); };
        s.openBluetoothMidiPairing = [this] { calls.add ("bluetooth pairing"); };
        s.createWifiSelector = [this] (std::function<void()> close) -> std::unique_ptr<juce::Component> {
            calls.add ("wifi selector");
            closeWifiSelector = std::move (close);
            return std::make_unique<juce::Component>();
        };
        return s;
    }

    // Gives the answer to the only alert asked so far.
    void answerAlert (int button)
    {
        ASSERT_EQ (alerts.size(), 1u);
        // The answer is copied out and the list cleared before the call, because an answer that
        // raises another alert would push onto this same vector.
        auto answer = alerts.front().answer;
        alerts.clear();
        if (answer)
            answer (button);
    }

    // The file dialogs of the program answer from here.
    void recordFileChoosers()
    {
        zor::platform::setFileChooserHandler ([this] (const zor::platform::FileChooserRequest& request,
                                                      zor::platform::FileChooserCallback chosen) {
            choices.push_back ({ request, std::move (chosen) });
        });
    }

    // Answers the only chooser opened so far (juce::File() = cancelled).
    void choose (const juce::File& file)
    {
        ASSERT_EQ (choices.size(), 1u);
        auto chosen = choices.front().chosen;
        choices.clear();
        chosen (file);
    }
};

// A processor over scratch folders (application group, a cloud container that answers, an
// in-memory credential store), built as the standalone application or as a plug-in, with
// recording services for the pages built on it.
class SettingsBaseFixture : public ::testing::Test
{
protected:
    using WrapperType = juce::AudioProcessor::WrapperType;

    SettingsBaseFixture()
    {
        root.getFile().createDirectory();
        const auto base = root.getFile();
        // base is captured by value. Each run of the factory creates new service objects over the
        // same folders, so files carry over between runs while the credential store starts empty.
        zor::platform::setPlatformServicesFactory ([base] {
            zor::platform::PlatformServices services;
            services.appGroup = std::make_unique<zor::platform::FakeAppGroupContainer> (base.getChildFile ("group"), base.getChildFile ("library"));
            auto cloud = std::make_unique<zor::platform::FakeIcloudContainer>();
            cloud->folder = base.getChildFile ("cloud");
            services.icloud = std::move (cloud);
            services.credentials = std::make_unique<zor::platform::MemoryCredentialStore>();
            services.systemLanguage = std::make_unique<zor::platform::FixedSystemLanguage> ("en");
            return services;
        });

        SettingsServices::shared() = recorded.make();
        recorded.recordFileChoosers();
        ZorAudioProcessor::setEditorFactory (&zor::test::makeInstrumentEditor);
    }

    ~SettingsBaseFixture() override
    {
        panel.reset();
        closeEditor();
        if (processor != nullptr)
            processor->removeListener (&listener);
        processor.reset();
        // The handlers capture the recorder, so they are replaced here, before the members are
        // destroyed.
        zor::platform::setFileChooserHandler ({});
        SettingsServices::shared() = SettingsServices::system();
        zor::platform::setPlatformServicesFactory ({});
    }

    ZorAudioProcessor& makeProcessor (WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
    {
        // JUCE's AudioProcessor constructor reads this static value for its wrapper type;
        // resetting it afterwards keeps the type from leaking into processors built elsewhere.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        // The new processor is complete before the assignment deletes the old one. Before a second
        // call, drop the page and remove the listener from the old processor.
        processor = std::make_unique<ZorAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->addListener (&listener);
        return *processor;
    }

    AllSlotsSettingsPanel& makePanel()
    {
        if (processor == nullptr)
            makeProcessor();
        // The old page goes before the new one is built, which leaves references from earlier
        // calls dangling.
        panel.reset();
        panel = std::make_unique<AllSlotsSettingsPanel> (processor.get());
        return *panel;
    }

    // The instrument's editor, opened the way a host opens it.
    ZorAudioProcessorEditor& openEditor()
    {
        // Needs an existing processor; unlike makePanel, this does not create one.
        editor = zor::test::openInstrumentEditor (*processor);
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    void closeEditor()
    {
        panel.reset();
        zor::test::closeInstrumentEditor (editor);
    }

    juce::File scratch (const juce::String& name) const { return root.getFile().getChildFile (name); }

    juce::File bankFile() { return processor->getProgramBankLocation(); }

    // index must name an existing child, since getChildElement gives null past the end and the
    // result is dereferenced.
    static juce::String nameOf (const juce::XmlElement& bank, int index)
    {
        return ProgramBank::getProgramElementText (*bank.getChildElement (index), "Name");
    }

    juce::TemporaryFile root;
    RecordedServices recorded;
    processor_test::RecordingListener listener;
    std::unique_ptr<ZorAudioProcessor> processor;
    std::unique_ptr<ZorAudioProcessorEditor> editor;
    std::unique_ptr<AllSlotsSettingsPanel> panel;
};
