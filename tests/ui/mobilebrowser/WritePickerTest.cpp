/*
 * Drives the program-overwrite picker through the view that owns it: the fixture opens it, clicks
 * land in rows of three slots, and an alert asks before anything is stored. Clicks and button
 * presses are direct calls to the picker's handlers, so apart from the scroll test no message loop
 * runs. Slot numbers follow row * 3 + cell throughout. Answer 1 confirms the question and answer 2
 * declines it; the tests then compare bank names, current program and host values with what they
 * were before.
 */
#include "MobileBrowserSupport.h"

#include "ui/browsers/IphoneProgramListForWrite.h"

namespace mobile_browser_test
{
namespace
{
using zor::test::pixelIs;
using Rect = juce::Rectangle<int>;

struct WritePicker : MobileFixture
{
    // The picker the view's write button opens, with the program `current` current.
    IphoneProgramListForWrite& open (int current)
    {
        // The program must be current before the button is handled, since the picker starts with
        // the current slot selected.
        p().setCurrentProgram (current);
        view().handleButton (view().saveToSlotButton);
        auto* picker = view().getWritePicker();
        EXPECT_NE (picker, nullptr);
        return *picker;
    }

    // Narrower than the list box by the scroll bar, so cell positions have to be worked out from
    // this width and not from the box's bounds.
    int rowWidth (IphoneProgramListForWrite& picker) { return picker.getListBox().getVisibleRowWidth(); }

    void click (IphoneProgramListForWrite& picker, int row, int x)
    {
        // The row is handed over directly, so a row outside the visible part can be clicked
        // without scrolling to it first.
        picker.listBoxItemClicked (row, mouseAt (picker, x, 10));
    }

    // One row painted as the list box paints it.
    juce::Image paintRow (IphoneProgramListForWrite& picker, int row)
    {
        // The image starts fully transparent, so an opaque pixel later on can only come from the
        // picker's own painting.
        juce::Image image (juce::Image::ARGB, rowWidth (picker), 32, true);
        juce::Graphics g (image);
        picker.paintListBoxItem (row, g, image.getWidth(), image.getHeight(), false);
        return image;
    }

    // The cells whose frame is drawn: the left edge of cell k lies at k * width / 3.
    juce::String outlinedCells (IphoneProgramListForWrite& picker, int row)
    {
        const auto image = paintRow (picker, row);
        juce::StringArray cells;
        // Probes one pixel at half the row height on each cell's left edge. For a width of 544 the
        // step is 181, so x is 0, 181 and 362.
        for (int k = 0; k < 3; ++k)
            if (image.getPixelAt (k * (image.getWidth() / 3), 16).getAlpha() > 0x80)
                cells.add (juce::String (k));
        return cells.joinIntoString (",");
    }

    void editCurrentProgram()
    {
        // Jumps to the far side of 0.5, so the value changes wherever it stood: 0.7 becomes 0.1
        // and 0.2 becomes 0.9.
        p().setHostParameterValue (3, p().getHostParameterValue (3) > 0.5f ? 0.1f : 0.9f);
        p().handleDeferredWork();
    }

    juce::String numberShown()
    {
        // Runs the view's pending refresh by hand; the label is then current without a message
        // loop.
        view().handleAsyncUpdate();
        return view().programNumberLabel->getText();
    }

    bool pickerOpen() { return view().programWriteList != nullptr; }
};

TEST_F (WritePicker, OpensOverTheViewOnTheCurrentSlotAndScrollsToIt)
{
    auto& picker = open (100); // row 33, the middle cell
    EXPECT_EQ (picker.getParentComponent(), &view());
    // The last child is painted on top, so this shows that the picker covers the rest of the view.
    EXPECT_EQ (view().getChildComponent (view().getNumChildComponents() - 1), &picker);
    EXPECT_EQ (picker.getBounds(), Rect (0, 0, 568, 320));
    EXPECT_EQ (picker.getListBox().getBounds(), Rect (8, 24, 552, 248));
    EXPECT_EQ (picker.getOverwriteButton().getBounds(), Rect (160, 280, 104, 24));
    EXPECT_EQ (picker.getCancelButton().getBounds(), Rect (304, 280, 104, 24));
    EXPECT_EQ (picker.getInstructionLabel().getBounds(), Rect (8, 8, 552, 16));
    EXPECT_EQ (picker.getInstructionLabel().getText(), "Select a program to overwirte and press OK.");
    EXPECT_EQ (picker.getOverwriteButton().getButtonText(), "Overwrite");
    EXPECT_EQ (picker.getCancelButton().getButtonText(), "Cancel");
    // 128 slots in threes need 43 rows: 42 full ones, and a last one holding 126, 127 and an empty
    // cell.
    EXPECT_EQ (picker.getNumRows(), 43);
    EXPECT_EQ (picker.getListBox().getRowHeight(), 32);

    EXPECT_EQ (picker.getSelectedSlot(), 100);
    EXPECT_EQ (outlinedCells (picker, 33), "1");
    EXPECT_EQ (outlinedCells (picker, 32), "");

    // The scroll waits for the message loop; row 33 then ends the visible rows.
    auto& viewport = *picker.getListBox().getViewport();
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    zor::test::runMessageLoop();
    // Row 33 ends at 34 * 32 = 1088. The whole list is 43 * 32 = 1376 high, so this is not merely
    // the end of the scroll range.
    EXPECT_EQ (viewport.getViewPositionY() + viewport.getViewHeight(), 34 * 32);

    const auto image = zor::test::paint (picker);
    EXPECT_TRUE (pixelIs (image, 3, 300, juce::Colour (0xff801f1f)));
    EXPECT_TRUE (pixelIs (image, 565, 3, juce::Colour (0xff801f1f)));
    EXPECT_TRUE (pixelIs (image, 163, 283, juce::Colour (0xff777777), 16));
    EXPECT_TRUE (pixelIs (image, 307, 283, juce::Colour (0xff777777), 16));
}

TEST_F (WritePicker, AClickChoosesTheCellPaintedUnderIt)
{
    auto& picker = open (0);
    const int w = rowWidth (picker);
    ASSERT_LT (w, 552); // the scroll bar takes its share of the rows
    const int cw = w / 3;
    struct Case
    {
        int row, x, slot;
    };
    // Positions sit just beside the cell borders. Row 20, second cell, gives 20 * 3 + 1 = 61, and
    // row 42 gives 127, the last slot. At x 185 a cell width of 568 / 3 = 189 would pick slot 3,
    // while the row's own width picks 4.
    const Case cases[] = {
        { 0, 0, 0 },  { 0, cw - 1, 0 }, { 0, cw + 1, 1 }, { 0, 2 * cw - 1, 1 }, { 0, 2 * cw + 1, 2 }, { 0, w - 1, 2 },
        { 20, cw + 5, 61 }, { 42, cw + 5, 127 },
        // Where the picker's whole width would have meant the first or the second cell.
        { 1, 185, 4 }, { 1, 2 * cw + 2, 5 },
    };
    for (const auto& c : cases)
    {
        click (picker, c.row, c.x);
        EXPECT_EQ (picker.getSelectedSlot(), c.slot) << "row " << c.row << " x " << c.x;
        EXPECT_EQ (outlinedCells (picker, c.row), juce::String (c.slot % 3)) << "row " << c.row << " x " << c.x;
    }
    // The last click was in row 1, so the frame drawn in row 0 earlier must be gone.
    EXPECT_EQ (outlinedCells (picker, 0), "");
}

TEST_F (WritePicker, TheEmptyCellOfTheLastRowKeepsTheChoice)
{
    auto& picker = open (0);
    click (picker, 1, 10);
    ASSERT_EQ (picker.getSelectedSlot(), 3);
    // This cell would be slot 42 * 3 + 2 = 128, one past the last, so the click must leave slot 3
    // chosen.
    click (picker, 42, rowWidth (picker) - 2);
    EXPECT_EQ (picker.getSelectedSlot(), 3);

    // "Overwrite" asks about the slot chosen before.
    picker.buttonClicked (&picker.getOverwriteButton());
    ASSERT_NE (openAlert(), nullptr);
    EXPECT_TRUE (openAlert()->getMessageLabel().getText().endsWith (" >> 003:Program 3"));
    answer (2);
}

TEST_F (WritePicker, OverwriteAsksAboutTheChosenSlot)
{
    auto& picker = open (12);
    // Renamed after the picker opened: the question has to show the new name, not one taken at
    // opening.
    p().changeProgramName (7, "Seventh Heaven");
    click (picker, 2, rowWidth (picker) / 3 + 4);
    ASSERT_EQ (picker.getSelectedSlot(), 7);

    picker.buttonClicked (&picker.getOverwriteButton());
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getParentComponent(), &view());
    EXPECT_EQ (alert->getTitleLabel().getText(), "Write a program");
    EXPECT_EQ (alert->getMessageLabel().getText(), "Are you sure to overwrite?\n\nProgram 12 >> 007:Seventh Heaven");
    EXPECT_EQ (alert->getNumButtons(), 2);
    answer (2);
}

TEST_F (WritePicker, YesStoresTheEditedProgramSelectsTheSlotAndCloses)
{
    auto& picker = open (12);
    editCurrentProgram();
    // The star marks unsaved edits; a space takes its place once the program is stored.
    ASSERT_EQ (numberShown(), "*012");
    const auto edited = hostValues();

    click (picker, 3, 10); // slot 9
    picker.buttonClicked (&picker.getOverwriteButton());
    answer (1);

    EXPECT_FALSE (pickerOpen());
    EXPECT_EQ (p().getCurrentProgram(), 9);
    // The name travels with the stored program, so slots 9 and 12 now carry the same one.
    EXPECT_EQ (p().getProgramName (9), "Program 12");
    EXPECT_EQ (p().getProgramName (12), "Program 12");
    // Slot 9 is now current and holds the edited sound, so selecting it must not change a single
    // host value.
    EXPECT_EQ (hostValues(), edited);
    EXPECT_EQ (numberShown(), " 009");
}

TEST_F (WritePicker, NoThenCancelLeavesBankAndEdits)
{
    auto& picker = open (12);
    editCurrentProgram();
    const auto bank = bankNames();
    const auto edited = hostValues();

    click (picker, 3, 10);
    picker.buttonClicked (&picker.getOverwriteButton());
    answer (2);
    ASSERT_TRUE (pickerOpen());
    // Declining returns to the picker with the choice intact, so another attempt can start from
    // slot 9.
    EXPECT_EQ (picker.getSelectedSlot(), 9);

    picker.buttonClicked (&picker.getCancelButton());
    EXPECT_FALSE (pickerOpen());
    EXPECT_EQ (bankNames(), bank);
    EXPECT_EQ (p().getCurrentProgram(), 12);
    EXPECT_EQ (hostValues(), edited);
    EXPECT_EQ (numberShown(), "*012");
}

TEST_F (WritePicker, AnAnswerAfterThePickerHasGoneDoesNothing)
{
    auto& picker = open (12);
    const auto bank = bankNames();
    click (picker, 3, 10);
    picker.buttonClicked (&picker.getOverwriteButton());
    ASSERT_NE (openAlert(), nullptr);

    // The picker goes while the question is open (its view replaced it, or closed it).
    view().closePanel (&picker);
    // From here on only the view and the processor are asked, because the picker reference may no
    // longer be used.
    ASSERT_FALSE (pickerOpen());
    answer (1);
    EXPECT_EQ (bankNames(), bank);
    EXPECT_EQ (p().getCurrentProgram(), 12);
}
} // namespace
} // namespace mobile_browser_test
