#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZorAudioProcessor;

// The mobile view's picker of the bank slot the current program is written into (568 x 320,
// on dark red): the bank three programs a row with the chosen slot outlined, "Overwrite"
// (after a confirmation: store, select the slot, close) and "Cancel". The main view whose
// write button opened it holds it; it closes itself through that view. Message thread only.
class IphoneProgramListForWrite : public juce::Component,
                                  public juce::ListBoxModel,
                                  public juce::Button::Listener
{
public:
    static constexpr int width = 568;
    static constexpr int height = 320;
    static constexpr juce::uint32 groundColour = 0xff801f1f;
    static constexpr juce::uint32 buttonColour = 0xff777777;

    explicit IphoneProgramListForWrite (ZorAudioProcessor* processor);
    ~IphoneProgramListForWrite() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override;

    int getSelectedSlot() const { return selectedSlot; }
    juce::ListBox& getListBox() { return *listBox; }
    juce::TextButton& getOverwriteButton() { return *overwriteButton; }
    juce::TextButton& getCancelButton() { return *cancelButton; }
    juce::Label& getInstructionLabel() { return *instructionLabel; }

private:
    // Removes and deletes this picker through the main view holding it; nothing when none does.
    void close();

    ZorAudioProcessor* const processor;
    int selectedSlot = 0;
    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<juce::TextButton> overwriteButton;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::Label> instructionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneProgramListForWrite)
};
