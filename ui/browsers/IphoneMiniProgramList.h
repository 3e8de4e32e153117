#pragma once

#include "processor/ZorAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The one-touch program picker of the mobile view's "LIST" tab: the whole bank, three programs
// a row, the current program outlined. A touch makes the program under it current at once:
// no preview, no confirmation, no browsing backup.
class IphoneMiniProgramList : public juce::Component,
                              public juce::ListBoxModel
{
public:
    static constexpr int programsPerRow = 3;
    static constexpr int rowHeight = 32;

    explicit IphoneMiniProgramList (ZorAudioProcessor* processor);
    ~IphoneMiniProgramList() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    // The program painted at x in a row of the given width: the row is cut into three equal
    // cells. -1 when there is no program there (past the bank's end, or outside the row).
    static int programAt (int row, int x, int rowWidth, int numPrograms);

    // The program painted under a click into `row` of `list`, found in the width the cells were
    // painted in (the visible row width, not the component's); -1 on an empty cell.
    static int programClicked (juce::ListBox& list, int row, const juce::MouseEvent&, int numPrograms);

    // The cell text: "007: " and the program's name.
    static juce::String cellText (int programIndex, const juce::String& name);

    // Paints a row's cells of the bank, left to right, on no ground of their own; the cell of
    // program `outlined` gets a frame.
    static void paintCells (juce::Graphics&, ZorAudioProcessor& processor, int row, int width, int height, int outlined);

    // Scrolls `list` to show `row` once the message loop runs again (its owner has laid it out
    // by then); nothing when the list has gone meanwhile.
    static void scrollToRowLater (juce::ListBox& list, int row);

    juce::ListBox& getListBox() { return *listBox; }

private:
    ZorAudioProcessor* const processor;
    std::unique_ptr<juce::ListBox> listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneMiniProgramList)
};
