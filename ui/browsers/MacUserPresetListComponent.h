#pragma once

#include "ui/browsers/BrowserList.h"

// The program files of the user-preset folder, by program name: the "Folder" tab of the
// desktop program browser. The folder is read again whenever the list is built. Selecting a
// row auditions it; Return or a double-click loads it fully (the program number stays).
class MacUserPresetListComponent : public BrowserList
{
public:
    explicit MacUserPresetListComponent (ZorAudioProcessor* processor);
    ~MacUserPresetListComponent() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;

    void resized() override;

    const juce::XmlElement* getProcessorPresets() const { return processor->userPresets.get(); }

private:
    // The preset at `row`, or null for a row outside the list.
    const juce::XmlElement* presetAt (int row) const;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacUserPresetListComponent)
};
