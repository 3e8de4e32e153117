#pragma once

#include "processor/ZorAudioProcessor.h"
#include "ui/shell/ViewHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ZorLookAndFeel;
class MacCardComponent;
class IphoneMainComponent;
class MacProgramListComponent;
class IphoneProgramList;
class MacInfoComponent;

// The instrument's editor: it shows the desktop card view or the mobile main view, scaled to
// its own width, and the panels that lie over the view shown (program browsers, settings,
// program comment). Both views are created on first use and kept while the other is shown,
// so each keeps its open panels. Message thread only.
class ZorAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public ViewHost,
                                private juce::Timer
{
public:
    static constexpr int defaultWidth = 1752;
    static constexpr int defaultHeight = 960;

    explicit ZorAudioProcessorEditor (ZorAudioProcessor& processor);
    ~ZorAudioProcessorEditor() override;

    // The processor's open editor when it is this class; null otherwise.
    static ZorAudioProcessorEditor* of (ZorAudioProcessor& processor);

    // ZorEditorControl
    void switchView (bool desktop) override;
    void applyDesktopViewSize (int size) override;
    void applyMobileViewSize (int size) override;
    void setPendingSize (int width, int height) override;
    juce::Component* getCurrentView() override { return currentView; }

    // ViewHost
    void showProgramList (bool show, bool writeMode) override;
    void showSettings (bool show) override;
    void showInfo (bool show) override;
    void dismissPanel (juce::Component& panel) override;
    void setFullScreen (bool on) override;
    bool isFullScreen() const override { return fullScreen; }

    bool isProgramListOpen() const { return desktopProgramList != nullptr || mobileProgramList != nullptr; }

    // What the editor holds, for the views and for tests.
    MacCardComponent* getDesktopView() const { return desktopView.get(); }
    IphoneMainComponent* getMobileView() const { return mobileView.get(); }
    MacProgramListComponent* getDesktopProgramList() const { return desktopProgramList.get(); }
    IphoneProgramList* getMobileProgramList() const { return mobileProgramList.get(); }
    juce::Component* getSettingsPanel() const { return settingsPanel.get(); }
    MacInfoComponent* getInfoPanel() const { return infoPanel.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The 100 ms timer: applies a pending size. Public so that tests can drive it.
    void timerCallback() override;

private:
    // Removes a panel from the view it was opened on and deletes it.
    template <typename Panel>
    void closePanel (std::unique_ptr<Panel>& panel);
    void openPanel (juce::Component& panel);
    void setAspectRatioFrom (const juce::Component& view);

    ZorAudioProcessor& zorProcessor;
    juce::SharedResourcePointer<ZorLookAndFeel> lookAndFeel;
    bool resizePending = false;
    int pendingWidth = 100;
    int pendingHeight = 100;
    bool fullScreen = false;
    std::unique_ptr<IphoneMainComponent> mobileView;
    std::unique_ptr<MacCardComponent> desktopView;
    juce::Component* currentView = nullptr;
    std::unique_ptr<MacProgramListComponent> desktopProgramList;
    std::unique_ptr<IphoneProgramList> mobileProgramList;
    std::unique_ptr<juce::Component> settingsPanel;
    std::unique_ptr<MacInfoComponent> infoPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorAudioProcessorEditor)
};
