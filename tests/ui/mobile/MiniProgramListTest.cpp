#include "MobileTestSupport.h"

#include "ui/browsers/IphoneMiniProgramList.h"

namespace mobile_test
{
namespace
{
class MiniProgramListTest : public MobileTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (proc().getNumPrograms(), 128);
        proc().setCurrentProgram (0);
        list = std::make_unique<IphoneMiniProgramList> (&proc());
        runMessageLoop (10); // the deferred scroll
    }

    int rowWidth() { return list->getListBox().getVisibleRowWidth(); }

    // One row painted as the list box paints it.
    juce::Image paintRow (int row)
    {
        juce::Image image (juce::Image::ARGB, rowWidth(), IphoneMiniProgramList::rowHeight, true);
        juce::Graphics g (image);
        list->paintListBoxItem (row, g, image.getWidth(), image.getHeight(), false);
        return image;
    }

    // The outline's left edge of cell k is drawn at x = k * width / 3, in the middle of the row.
    bool outlined (const juce::Image& row, int cell)
    {
        const int x = cell * (row.getWidth() / 3);
        return row.getPixelAt (x, IphoneMiniProgramList::rowHeight / 2).getAlpha() > 0x80;
    }

    void click (int row, int x)
    {
        list->listBoxItemClicked (row, mouseAt (*list, (float) x, 10.0f));
    }

    std::unique_ptr<IphoneMiniProgramList> list;
};

TEST_F (MiniProgramListTest, ShowsTheBankThreeProgramsARowOnItsGround)
{
    EXPECT_EQ (list->getNumRows(), 43);
    EXPECT_EQ (list->getWidth(), 568);
    EXPECT_EQ (list->getHeight(), 143);
    EXPECT_EQ (list->getListBox().getBounds(), juce::Rectangle<int> (8, 8, 520, 128));
    EXPECT_EQ (list->getListBox().getRowHeight(), 32);
    EXPECT_EQ (IphoneMiniProgramList::cellText (0, proc().getProgramName (0)), "000: " + proc().getProgramName (0));
    EXPECT_EQ (IphoneMiniProgramList::cellText (127, "X"), "127: X");

    const auto image = snapshot (*list);
    EXPECT_TRUE (near (image.getPixelAt (2, 2), juce::Colour (0xff323e44)));
    EXPECT_TRUE (near (image.getPixelAt (565, 140), juce::Colour (0xff323e44)));

    // The last row holds programs 126 and 127 and an empty third cell.
    const auto last = paintRow (42);
    int inked = 0;
    for (int x = 2 * (last.getWidth() / 3) + 1; x < last.getWidth(); ++x)
        for (int y = 0; y < last.getHeight(); ++y)
            inked += last.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (inked, 0);
    int firstCellInk = 0;
    for (int x = 4; x < last.getWidth() / 3; ++x)
        firstCellInk += last.getPixelAt (x, 16).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (firstCellInk, 0);
}

TEST_F (MiniProgramListTest, AClickPicksTheCellPaintedUnderIt)
{
    const int w = rowWidth();
    ASSERT_GT (w, 400);
    ASSERT_LT (w, 568); // the rows are narrower than the list: the scroll bar takes its share
    const int cw = w / 3;
    struct Case { int row, x, program; };
    const Case cases[] = {
        { 0, 0, 0 },        { 0, cw - 1, 0 },      { 0, cw + 1, 1 },     { 0, 2 * cw - 1, 1 },
        { 0, 2 * cw + 1, 2 }, { 0, w - 1, 2 },       { 5, 2 * cw + 1, 17 }, { 42, cw + 1, 127 },
        // Where the whole component's width would have picked the first cell.
        { 1, 185, 4 },
    };
    for (const auto& c : cases)
    {
        proc().setCurrentProgram (c.row == 1 ? 0 : 64);
        click (c.row, c.x);
        EXPECT_EQ (proc().getCurrentProgram(), c.program) << "row " << c.row << " x " << c.x;
        EXPECT_EQ (IphoneMiniProgramList::programAt (c.row, c.x, w, 128), c.program);
    }
}

TEST_F (MiniProgramListTest, AClickOnNoProgramChangesNothing)
{
    proc().setCurrentProgram (7);
    const int w = rowWidth();
    click (42, w - 2); // the empty third cell of the last row
    click (43, 10);
    click (-1, 10);
    EXPECT_EQ (proc().getCurrentProgram(), 7);
    EXPECT_EQ (IphoneMiniProgramList::programAt (0, -1, w, 128), -1);
    EXPECT_EQ (IphoneMiniProgramList::programAt (0, w, w, 128), -1);
    EXPECT_EQ (IphoneMiniProgramList::programAt (0, 5, 0, 128), -1);
}

TEST_F (MiniProgramListTest, TheOutlineFollowsTheListsOwnClicks)
{
    auto row0 = paintRow (0);
    EXPECT_TRUE (outlined (row0, 0));
    EXPECT_FALSE (outlined (row0, 1));

    click (0, rowWidth() / 3 + 10);
    ASSERT_EQ (proc().getCurrentProgram(), 1);
    row0 = paintRow (0);
    EXPECT_FALSE (outlined (row0, 0));
    EXPECT_TRUE (outlined (row0, 1));
    EXPECT_FALSE (outlined (row0, 2));
}

TEST_F (MiniProgramListTest, ScrollsOnceToTheCurrentProgram)
{
    proc().setCurrentProgram (100); // row 33
    IphoneMiniProgramList scrolled (&proc());
    EXPECT_EQ (scrolled.getListBox().getViewport()->getViewPositionY(), 0);
    runMessageLoop (20);
    const int top = scrolled.getListBox().getViewport()->getViewPositionY();
    const int visibleRows = scrolled.getListBox().getViewport()->getViewHeight() / IphoneMiniProgramList::rowHeight;
    EXPECT_EQ (top / IphoneMiniProgramList::rowHeight, 33 - visibleRows + 1);

    // Later program changes never scroll it.
    proc().setCurrentProgram (0);
    runMessageLoop (20);
    EXPECT_EQ (scrolled.getListBox().getViewport()->getViewPositionY(), top);
}

TEST_F (MiniProgramListTest, TheDeferredScrollOfADeletedListDoesNothing)
{
    proc().setCurrentProgram (100);
    auto doomed = std::make_unique<IphoneMiniProgramList> (&proc());
    doomed.reset(); // as the standalone application removes the tab at once
    ASSERT_TRUE (zor::test::deliverPostedMessages()); // the posted scroll finds no list

    // The list the player opens next still scrolls to the current program.
    IphoneMiniProgramList next (&proc());
    ASSERT_TRUE (zor::test::deliverPostedMessages());
    const int visibleRows = next.getListBox().getViewport()->getViewHeight() / IphoneMiniProgramList::rowHeight;
    EXPECT_EQ (next.getListBox().getViewport()->getViewPositionY() / IphoneMiniProgramList::rowHeight,
               33 - visibleRows + 1);
}
} // namespace
} // namespace mobile_test
