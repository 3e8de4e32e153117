#pragma once

#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/BrowserRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program files of the user-preset folder, by program name: the "Folder" tab of the
// desktop program browser. The folder is read again whenever the list is built. Selecting a
// row auditions it; Return or a double-click loads it fully (the program number stays).
class MacUserPresetListComponent : public juce::Component,
                                   public juce::TableListBoxModel,
                                   public ZorAudioProcessor::Listener
{
public:
    explicit MacUserPresetListComponent (ZorAudioProcessor* processor);
    ~MacUserPresetListComponent() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void programNameChanged (int32_t index) override;

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TableListBox& getTable() { return *table; }
    const juce::XmlElement* getProcessorPresets() const { return processor->userPresets.get(); }

private:
    // The preset at `row`, or null for a row outside the list.
    const juce::XmlElement* presetAt (int row) const;

    ZorAudioProcessor* const processor;
    std::unique_ptr<juce::TableListBox> table;
    BrowserRows::TableRef tableRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacUserPresetListComponent)
};
