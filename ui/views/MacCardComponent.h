#pragma once

#include "ui/LoadingComponent.h"
#include "ui/ZorFxTabbedComponent.h"
#include "ui/ZorKeyboard.h"
#include "ui/pages/IphoneEditorBase.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace q7juce { class Q7Led; }

// The desktop main view: one 1752 x 960 board showing every section at once. Twelve section
// pages stand as cards in three columns, the remaining pages sit in three tab groups below
// them, a header carries the program, the file and panel buttons and six master knobs, and a
// bottom strip an on-screen keyboard, a visualiser and five controller indicators. While the
// wave tables are being prepared a loading overlay covers the board.
//
// Each effect's tab carries a light that is red while the effect's Bypass parameter is off
// (the exciter's is always lit).
//
// Threads: parameterValueChanged may come on any thread (host automation, the audio thread
// during a MIDI program change); it only sets atomic flags, and the 20 ms tick on the
// message thread turns them into the update. Everything else runs on the message thread.
//
// Closing: the destructor unregisters from the processor and from all eleven parameters
// before any child goes, so no thread reaches the board (or its visualiser) while it is torn
// down. The delayed removal of a fading overlay holds only a weak reference to the board.
class MacCardComponent : public IphoneEditorBase,
                         public juce::Slider::Listener,
                         public juce::Label::Listener,
                         public juce::Button::Listener
{
public:
    static constexpr int boardWidth = 1752;
    static constexpr int boardHeight = 960;
    static constexpr juce::uint32 boardColour = 0xff242424;
    static constexpr juce::uint32 tabColour = 0xffd3d3d3;
    static constexpr int tabBarDepth = 30;
    static constexpr int overlayFadeMs = 500;

    // The header knobs, in the order they are bound.
    enum Knob { eqLow, eqHigh, tune, volume, breathResponse, analog, numKnobs };

    MacCardComponent (ZorAudioProcessor* processor, FlickListener* flickListener = nullptr);
    ~MacCardComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    // What the board shows, for the editor's panels and for tests.
    juce::TabbedComponent& getPitchRoutingTabs() const { return *pitchRoutingTabs; }
    ZorFxTabbedComponent& getFxTabs() const { return *fxTabs; }
    juce::TabbedComponent& getLfoModTabs() const { return *lfoModTabs; }
    juce::Slider& getKnob (Knob knob) const { return *knobs[(size_t) knob]; }
    LoadingComponent* getLoadingOverlay() const { return loadingOverlay.get(); }
    const juce::Array<int>& getFxBypassParameterIndices() const { return fxBypassParameterIndices; }

    juce::ImageButton& getPrevButton() const { return *prevProgramButton; }
    juce::ImageButton& getNextButton() const { return *nextProgramButton; }
    juce::ImageButton& getListButton() const { return *listButton; }
    juce::ImageButton& getInfoButton() const { return *infoButton; }
    juce::ImageButton& getLoadButton() const { return *loadButton; }
    juce::ImageButton& getSaveButton() const { return *saveButton; }
    juce::ImageButton& getWriteButton() const { return *writeButton; }
    juce::ImageButton& getUploadButton() const { return *uploadProgramButton; }
    juce::ImageButton& getSettingsButton() const { return *settingsButton; }
    juce::Label& getProgramNumberLabel() const { return *programNumber; }
    juce::Label& getProgramNameLabel() const { return *programName; }
    juce::Label& getVersionLabel() const { return *version; }
    ZorKeyboard& getKeyboard() const { return *keyboardComponent; }
    juce::AudioVisualiserComponent& getVisualiser() const { return *visualiserComponent; }
    juce::TextButton& getOctaveDownButton() const { return *octaveDown; }
    juce::TextButton& getOctaveUpButton() const { return *octaveUp; }

    // The five controller indicators: breath, vibrato, raw vibrato, glide, pitch bend.
    enum Indicator { breath, vibrato, vibratoRaw, glide, pitchBend, numIndicators };
    q7juce::Q7Led& getIndicator (Indicator which) const { return *indicators[(size_t) which]; }

private:
    void buildSectionCards();
    void buildTabGroups();
    void buildHeader();
    void buildBottomStrip();
    void connectSharedControls();
    void listenToBypassParameters();
    void updateFxLights();
    void fadeOutOverlay();
    void removeOverlay();

    juce::Label& addLabel (std::unique_ptr<juce::Label>& holder, const juce::String& text, float height,
                           int style, juce::Justification justification, bool headerColour);
    std::unique_ptr<juce::ImageButton> makeImageButton (int icon);

    juce::Array<int> fxBypassParameterIndices;
    std::atomic<bool> lightsDirty { false };
    bool parametersHeard = false;

    std::unique_ptr<LoadingComponent> loadingOverlay;
    bool overlayFading = false;
    juce::ComponentAnimator animator;

    std::array<std::unique_ptr<IphoneEditorBase>, 12> sectionCards;
    std::unique_ptr<ZorFxTabbedComponent> fxTabs;
    std::unique_ptr<juce::Label> productLabel;
    std::unique_ptr<juce::TabbedComponent> lfoModTabs;
    std::unique_ptr<juce::TabbedComponent> pitchRoutingTabs;
    std::unique_ptr<juce::Label> subtitleLabel;
    std::array<std::unique_ptr<juce::Slider>, numKnobs> knobs;
    std::array<std::unique_ptr<juce::Label>, numKnobs> knobLabels;
    std::unique_ptr<ZorKeyboard> keyboardComponent;
    std::unique_ptr<juce::AudioVisualiserComponent> visualiserComponent;
    std::unique_ptr<juce::Label> programName, programNumber, version;
    std::unique_ptr<juce::ImageButton> settingsButton, saveButton, loadButton, writeButton, infoButton;
    std::unique_ptr<juce::Label> midiMonitorLabel;
    std::array<std::unique_ptr<juce::Label>, numIndicators> indicatorLabels;
    std::array<std::unique_ptr<q7juce::Q7Led>, numIndicators> indicators;
    std::unique_ptr<juce::TextButton> octaveUp, octaveDown;
    std::unique_ptr<juce::ImageButton> uploadProgramButton;
    std::unique_ptr<juce::ImageButton> listButton, prevProgramButton, nextProgramButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacCardComponent)
};
