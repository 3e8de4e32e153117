#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZorAudioProcessor;
class MacCommunityListComponent;
class MacPresetListComponent;
class MacUserPresetListComponent;

// The desktop program browser: an overlay of 1752 x 888 over the desktop view with the bank
// list "Preset", the preset folder list "Folder" and the online library "Community" on tabs.
// Browse mode (the list button): auditioned programs go back on "X" or Escape unless one was
// confirmed. Write mode (the write button): no folder tab, no backup, and "Overwrite" writes
// the current program into the slot selected on the "Preset" tab after a confirmation.
class MacProgramListComponent : public juce::Component,
                                public juce::Button::Listener
{
public:
    static constexpr int width = 1752;
    static constexpr int height = 888;
    static constexpr int tabDepth = 48;
    static constexpr juce::uint32 tabColour = 0xffd3d3d3;
    static constexpr juce::uint32 closeColour = 0xff5c71a4;
    static constexpr juce::uint32 overwriteColour = 0xff950101;

    MacProgramListComponent (ZorAudioProcessor* processor, bool writeMode);
    ~MacProgramListComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TabbedComponent& getTabs() { return *tabs; }
    juce::TextButton& getCloseButton() { return *closeButton; }
    juce::TextButton& getOverwriteButton() { return *overwriteButton; }
    juce::Label& getTitleLabel() { return *titleLabel; }
    MacPresetListComponent* getPresetList() const;
    MacUserPresetListComponent* getFolderList() const;          // null in write mode
    MacCommunityListComponent* getCommunityList() const;
    // Shows the "Folder" tab (true) or the "Preset" tab.
    void showFolder (bool folder);

    ZorAudioProcessor* const processor;
    const bool writeMode;

private:
    template <typename T>
    T* findTab (const juce::String& name) const;

    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextButton> overwriteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacProgramListComponent)
};
