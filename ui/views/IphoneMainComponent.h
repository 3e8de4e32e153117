#pragma once

#include "ui/shell/MainComponentBase.h"
#include "ui/views/ViewControls.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class LoadingComponent;
class IphoneLiveViewComponent;
class IphoneProgramListForWrite;
class IphoneSettingsComponent;
namespace q7juce { class Q7Led; }

// The mobile main view, 568 x 320: seven section pagers in a tab component with its tabs at the
// bottom (plus a "LIST" tab with the mini program list in plug-in builds), a header band with
// the program number and name and the icon buttons, and a bottom strip with the visualiser,
// the five controller indicators, "LIVE VIEW", the version text and, when switched on, the
// on-screen keyboard with its octave buttons. While the wave tables load an overlay covers the
// view and fades away once they are ready.
class IphoneMainComponent : public MainComponentBase,
                            public juce::Label::Listener,
                            public juce::Button::Listener
{
public:
    static constexpr int defaultWidth = 568;
    static constexpr int defaultHeight = 320;
    static constexpr int tabBarDepth = 29;
    static constexpr int overlayFadeMs = 500;

    explicit IphoneMainComponent (ZorAudioProcessor* processor);
    ~IphoneMainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;

    juce::TabbedComponent& getSectionTabs() { return *sectionTabs; }
    juce::Label& getSizeLabel() { return *sizeLabel; }
    juce::Button& getSaveButton() { return *saveButton; }
    juce::Button& getLoadButton() { return *loadButton; }
    juce::Button& getListButton() { return *listButton; }
    LoadingComponent* getLoadingOverlay() const { return loadingOverlay.get(); }

    // The panels this view's buttons open, while they are open; null otherwise.
    IphoneProgramListForWrite* getWritePicker() const;
    IphoneSettingsComponent* getSettingsPanel() const;
    IphoneLiveViewComponent* getLiveView() const;

    // Lays the loading overlay over the whole view (once the wave tables are ready the next
    // tick fades it away).
    void showLoadingOverlay();

protected:
    std::unique_ptr<juce::Component> createPanel (Panel) override;

private:
    void addSectionTabs();
    void fadeOutLoadingOverlay();

    std::unique_ptr<LoadingComponent> loadingOverlay;
    std::unique_ptr<juce::ComponentAnimator> animator;

    std::unique_ptr<juce::AudioVisualiserComponent> visualiserView;
    zor::views::Indicators indicators;
    std::unique_ptr<juce::Label> monitorLabel;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::TabbedComponent> sectionTabs;
    std::unique_ptr<juce::Label> sizeLabel;
    std::unique_ptr<juce::ImageButton> settingsIcon, keyboardIcon, saveButton, loadButton;
    std::unique_ptr<juce::TextButton> previousButton, followingButton;
    std::unique_ptr<juce::ImageButton> writeIcon;
    std::unique_ptr<juce::Label> numberLabel, versionText;
    std::unique_ptr<juce::ImageButton> infoIcon;
    zor::views::KeyboardStrip keys;
    std::unique_ptr<juce::ImageButton> programListSpot;
    std::unique_ptr<juce::TextButton> liveButton;
    std::unique_ptr<juce::ImageButton> uploadIcon, listButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneMainComponent)
};
