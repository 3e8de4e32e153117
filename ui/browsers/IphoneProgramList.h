#pragma once

#include "ui/ZorKeyboard.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZorAudioProcessor;
class IphonePresetListComponent;
class IphoneCommunityListComponent;

// The program browser of the mobile view (568 x 320): the bank "Presets" and the online library
// "Community" on tabs, and below them an audition keyboard that plays whichever program is
// being tried. The keyboard button slides the keyboard away (the lists grow into its space)
// and back. The browser holds the browsing backup from its opening; the lists confirm or
// cancel and close it. Destroyed without either (with its editor), it loads the backup back.
// Message thread only.
class IphoneProgramList : public juce::Component,
                          public juce::MidiKeyboardState::Listener,
                          public juce::Button::Listener
{
public:
    static constexpr int width = 568;
    static constexpr int height = 320;
    static constexpr int tabDepth = 24;
    static constexpr int keyboardWidth = 510;
    static constexpr int keyboardHeight = 64;
    static constexpr int octaveButtonWidth = 29;
    static constexpr int slideMs = 150;
    static constexpr juce::uint32 groundColour = 0xff323e44;
    static constexpr juce::uint32 tabColour = 0xffd3d3d3;

    // The tab box; a newly shown page never keeps the keyboard focus (the tab box hands it the
    // focus as it brings it to the front).
    class MyTab : public juce::TabbedComponent
    {
    public:
        MyTab();
        void currentTabChanged (int newIndex, const juce::String& newName) override;
    };

    explicit IphoneProgramList (ZorAudioProcessor* processor);
    ~IphoneProgramList() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    // Slides the tab box and its pages into the space above the keyboard (all of it below the
    // tab bar when the keyboard is away).
    void relayout();

    MyTab& getTabs() { return *tabs; }
    IphonePresetListComponent* getPresetList() const;
    IphoneCommunityListComponent* getCommunityList() const;
    juce::MidiKeyboardState& getKeyboardState() { return keyboardState; }
    ZorKeyboard& getKeyboard() { return *keyboard; }
    juce::Button& getKeyboardButton() { return *keyboardButton; }
    juce::TextButton& getOctaveUpButton() { return *octaveUpButton; }
    juce::TextButton& getOctaveDownButton() { return *octaveDownButton; }
    bool isKeyboardShown() const { return keyboardShown; }

private:
    void slideKeyboard (bool show);

    ZorAudioProcessor* const processor;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<MyTab> tabs;
    std::unique_ptr<juce::ImageButton> keyboardButton;
    std::unique_ptr<ZorKeyboard> keyboard;
    std::unique_ptr<juce::TextButton> octaveUpButton;
    std::unique_ptr<juce::TextButton> octaveDownButton;
    bool keyboardShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneProgramList)
};
