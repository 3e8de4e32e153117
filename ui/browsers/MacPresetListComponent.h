#pragma once

#include "ui/browsers/BrowserList.h"

// The bank's 128 programs as a table of number, name, author and comment: the "Preset" tab
// of the desktop program browser. In browse mode selecting one row auditions it, Return or a
// double-click makes it the current program, and several rows may be selected; in write mode
// Return or a double-click asks whether to overwrite the row's slot. In both modes rows are
// reordered by dragging them; the table scrolls while a drag rests near its top or bottom.
class MacPresetListComponent : public BrowserList,
                               public juce::DragAndDropContainer,
                               public juce::DragAndDropTarget,
                               public juce::Timer
{
public:
    static constexpr int rowHeight = 40;
    static constexpr int headerHeight = 40;
    static constexpr int autoscrollIntervalMs = 100;
    static constexpr const char* dragDescription = "InternalDragging";

    MacPresetListComponent (ZorAudioProcessor* processor, bool writeMode);
    ~MacPresetListComponent() override;

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    // DragAndDropTarget (positions in this component's coordinates)
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // The autoscroll step: one row's share of the scroll range towards `scrollDown`'s end.
    void timerCallback() override;

    void resized() override;

    int getInsertRow() const { return insertRow; }
    bool isScrollingDown() const { return scrollDown; }

    const bool writeMode;

private:
    // The row a drop at (x, y) would insert above, or -1 when no row lies there.
    int insertRowAt (juce::Point<int> position);
    void setInsertRow (int row);

    juce::SparseSet<int> dragRows;
    bool scrollDown = false;
    int insertRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacPresetListComponent)
};
