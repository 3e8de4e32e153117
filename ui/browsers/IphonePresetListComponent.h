#pragma once

#include "ui/browsers/BrowserList.h"

// The bank as a table in the mobile program browser's "Presets" tab (568 x 296): selecting a
// row auditions it, OK (or Return, a double-click) makes it the current program, Cancel (or
// Escape) brings the earlier program back, and Move Up / Move Down move the selected program
// one slot. One row at a time.
class IphonePresetListComponent : public BrowserList,
                                  public juce::Button::Listener
{
public:
    static constexpr int rowHeight = 24;

    explicit IphonePresetListComponent (ZorAudioProcessor* processor);
    ~IphonePresetListComponent() override;

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;

    void buttonClicked (juce::Button*) override;
    void resized() override;

    int getSelectedIndex() const { return selectedIndex; }

private:
    // Moves the selected program so that it lands at `target`, then selects it there.
    void moveSelected (int insertIndex, int target);

    int selectedIndex = 0;
    std::unique_ptr<juce::TextButton> okButton, cancelButton, moveDownButton, moveUpButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphonePresetListComponent)
};
