#pragma once

#include "processor/ZorAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The program comment panel (1752 x 888): the current program's comment in a one-line
// editor. Every change of the text is written straight into the engine's current program
// (no listener call, no save: the comment travels with the program wherever it is written
// next). Building the panel writes nothing.
//
// While the panel is open it follows the current program: after a program change it shows
// the new program's comment, so a keystroke never copies one program's comment into another.
// Message thread only.
class MacInfoComponent : public juce::Component,
                         public juce::Button::Listener,
                         private ZorAudioProcessor::Listener,
                         private juce::AsyncUpdater
{
public:
    static constexpr int width = 1752;
    static constexpr int height = 888;

    explicit MacInfoComponent (ZorAudioProcessor* processor);
    ~MacInfoComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor& getCommentEditor() { return *commentEditor; }
    juce::Button& getCloseButton() { return *closeButton; }
    juce::Label& getTitle() { return *title; }

private:
    void currentProgramChanged (int32_t) override { programMayHaveChanged(); }
    void currentProgramDataChanged() override { programMayHaveChanged(); }
    void programMayHaveChanged();
    void handleAsyncUpdate() override;

    juce::String currentComment() const;
    void writeComment();

    ZorAudioProcessor* const processor;
    std::unique_ptr<juce::TextEditor> commentEditor;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacInfoComponent)
};
