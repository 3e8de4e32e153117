// The bank list in both skins: rows as painted, reordering by drag and drop and by the move
// buttons, the drag autoscroll, and repaints asked for from another thread.

#include "BrowserTestSupport.h"

#include "ui/views/MacCardComponent.h"

#include <thread>

namespace browser_test
{
namespace
{
using DragDetails = juce::DragAndDropTarget::SourceDetails;

constexpr int listWidth = 1752;
constexpr int listHeight = 844; // the browser's area below its button row

// Shared helpers for the tests below. A drag is simulated by calling the list's own drag
// callbacks, so no mouse or drag container is involved and each step can be checked as soon as it
// returns.
struct BankList : BrowserFixture
{
    // The list is given its size here because row hit tests, painting and scrolling all depend on
    // it. It is owned through a pointer so that a test can destroy it at a chosen moment.
    std::unique_ptr<MacPresetListComponent> makeDesktopList (bool writeMode = false)
    {
        auto list = std::make_unique<MacPresetListComponent> (processor.get(), writeMode);
        list->setSize (listWidth, listHeight);
        return list;
    }

    // A point in the middle of `row` (the view scrolled to the top).
    static juce::Point<int> rowCentre (int row)
    {
        // Half a 40-pixel row below its top edge. A drop there counts as "above this row":
        // dropping at rowCentre (0) puts the rows at the very start of the bank.
        return { 300, MacPresetListComponent::headerHeight + row * MacPresetListComponent::rowHeight + 20 };
    }

    DragDetails drag (MacPresetListComponent& list, juce::Point<int> at)
    {
        // These details carry the description, the source table and the point, but not which rows
        // are dragged. The list remembers the rows from getDragSourceDescription, so a test that
        // expects a move must call that before itemDropped.
        return DragDetails (MacPresetListComponent::dragDescription, &list.getTable(), at);
    }

    juce::File bankFile() { return p().getProgramBankLocation(); }

    // Marks the bank file as old, so that any later write shows in its time.
    juce::Time ageBankFile()
    {
        // Months count from 0 in juce::Time, so this is the first of January.
        const juce::Time old (2001, 0, 1, 0, 0);
        EXPECT_TRUE (bankFile().setLastModificationTime (old));
        // The time is read back from the file instead of returning `old`, because a file system
        // may store times more coarsely. Tests can then compare for exact equality when nothing
        // should have been written.
        return bankFile().getLastModificationTime();
    }
};

juce::Colour pixelAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
} // namespace

//==============================================================================
TEST_F (BankList, RowsAreDrawnWithTheSharedBackgroundTextsAndTheInsertMarker)
{
    // Set before the list is built, which then shows row 2 as its selected row.
    p().setCurrentProgram (2);
    auto list = makeDesktopList();
    // Entering is enough to set the insert marker; no rows have to be recorded for it.
    list->itemDragEnter (drag (*list, rowCentre (4)));
    ASSERT_EQ (list->getInsertRow(), 4);

    const auto image = zor::test::paint (*list);
    const auto top = [] (int row) { return MacPresetListComponent::headerHeight + row * MacPresetListComponent::rowHeight; };
    // With no glyphs at this x, each sampled pixel is pure background, divider or marker.
    const int x = 1500; // inside the comment column, right of any text

    // Row 1 serves as the untinted base, and the other plain colours are worked out from it by
    // overlaying. The sample at +10 keeps clear of the divider, which is the last pixel line of a
    // row at +39.
    const auto odd = pixelAt (image, x, top (1) + 10);
    const auto even = pixelAt (image, x, top (0) + 10);
    EXPECT_TRUE (zor::test::near (even, odd.overlaidWith (juce::Colour (BrowserRows::evenRowColour))));
    EXPECT_TRUE (zor::test::near (pixelAt (image, x, top (1) + 39), odd.overlaidWith (juce::Colour (BrowserRows::lineColour))));
    // Row 2 is an even row, yet it must show the bare accent colour: selection replaces the tint
    // instead of mixing with it.
    EXPECT_TRUE (zor::test::near (pixelAt (image, x, top (2) + 10), juce::Colour (BrowserRows::accentColour))) << "selected row";
    EXPECT_TRUE (zor::test::near (pixelAt (image, x, top (2) + 39), juce::Colour (BrowserRows::accentColour))) << "no divider on a selected row";

    // The insert marker: 5 rows of accent along the top of row 4, the even tint below it.
    for (int dy = 0; dy < BrowserRows::insertMarkerThickness; ++dy)
        EXPECT_TRUE (zor::test::near (pixelAt (image, x, top (4) + dy), juce::Colour (BrowserRows::accentColour))) << dy;
    // The marker covers offsets 0 to 4, so offset 6 is already past it. Row 4 is even, hence the
    // comparison with the colour sampled in row 0.
    EXPECT_TRUE (zor::test::near (pixelAt (image, x, top (4) + 6), even));

    // Column divider at the right edge of "No." (60 wide).
    EXPECT_TRUE (zor::test::near (pixelAt (image, 59, top (1) + 10), odd.overlaidWith (juce::Colour (BrowserRows::lineColour))));

    // Texts: accent on a plain row, black on the selected one, in the name column.
    auto countNear = [&] (int row, juce::Colour colour) {
        // Counts pixels close to the wanted colour within the name column, leaving out the divider
        // and the row's edges. Antialiased glyph edges are blends and mostly miss the tolerance,
        // so a modest count of more than 20 is enough to prove that text was drawn.
        int n = 0;
        for (int y = top (row) + 4; y < top (row) + 36; ++y)
            for (int px = 68; px < 300; ++px)
                n += zor::test::near (pixelAt (image, px, y), colour, 10) ? 1 : 0;
        return n;
    };
    // The accent text is looked for on row 1 because on the selected row the background itself has
    // that colour and would be counted.
    EXPECT_GT (countNear (1, juce::Colour (BrowserRows::accentColour)), 20);
    EXPECT_GT (countNear (2, juce::Colour (BrowserRows::selectedTextColour)), 20);

    // The strip below the table is the panel colour.
    EXPECT_TRUE (zor::test::near (pixelAt (image, 10, listHeight - 10), juce::Colour (BrowserRows::panelColour)));

    list->itemDragExit (drag (*list, rowCentre (4)));
    EXPECT_EQ (list->getInsertRow(), -1);
}

TEST_F (BankList, CellTextsOfABankRow)
{
    p().changeProgramName (7, "Reed Pad");
    // The number column counts from zero and is padded to three digits: slot 0 gives "000", slot
    // 127 gives "127".
    EXPECT_EQ (BrowserRows::bankCellText (p(), 0, 1), "000");
    EXPECT_EQ (BrowserRows::bankCellText (p(), 127, 1), "127");
    EXPECT_EQ (BrowserRows::bankCellText (p(), 7, 2), "Reed Pad");
    // Author and comment are compared with what the processor reports, so the test doesn't depend
    // on the contents of the bank.
    EXPECT_EQ (BrowserRows::bankCellText (p(), 7, 3), p().getBankProgramAuthor (p().programBank.get(), 7));
    EXPECT_EQ (BrowserRows::bankCellText (p(), 7, 4), p().getBankProgramComment (p().programBank.get(), 7));
    // The nearest rows outside the valid range 0 to 127 on either side give an empty text.
    for (int row : { -1, 128 })
        EXPECT_EQ (BrowserRows::bankCellText (p(), row, 2), juce::String()) << row;
}

//==============================================================================
TEST_F (BankList, DraggedRowsLandAboveTheDropRowInOrderAndStaySelected)
{
    auto list = makeDesktopList();
    auto& table = list->getTable();
    // Selected without a notification, so the selection change itself sets nothing off before the
    // drag.
    table.setSelectedRows (rowSet ({ 3, 4 }), juce::dontSendNotification);
    EXPECT_EQ (list->getDragSourceDescription (rowSet ({ 3, 4 })).toString(), "InternalDragging");

    const auto old = ageBankFile();
    list->itemDragEnter (drag (*list, rowCentre (0)));
    list->itemDropped (drag (*list, rowCentre (0)));

    // Taking out 3 and 4 and putting them above row 0 gives 3, 4, 0, 1, 2, 5. Slots 0 to 4 change,
    // and from slot 5 on everything is where it was.
    const auto names = bankNames();
    EXPECT_EQ (names[0], "Program 3");
    EXPECT_EQ (names[1], "Program 4");
    EXPECT_EQ (names[2], "Program 0");
    EXPECT_EQ (names[5], "Program 5");
    EXPECT_EQ (selectedRows (table), "0,1");
    EXPECT_EQ (list->getInsertRow(), -1);
    EXPECT_GT (bankFile().getLastModificationTime(), old) << "the new order is saved";
    // In the old order "Program 0" comes first in the file, so this also checks the contents,
    // which the newer file time alone wouldn't prove.
    EXPECT_TRUE (bankFile().loadFileAsString().indexOf ("Program 3") < bankFile().loadFileAsString().indexOf ("Program 0"));
}

TEST_F (BankList, ASingleMovedRowIsAuditionedAgain)
{
    auto list = makeDesktopList();
    // Nothing is selected by hand here: the rows given to the drag description decide what moves,
    // and the drop itself selects the row where it landed.
    list->getDragSourceDescription (rowSet ({ 9 }));
    list->itemDropped (drag (*list, rowCentre (2)));
    EXPECT_EQ (p().getProgramName (2), "Program 9");
    EXPECT_EQ (selectedRows (list->getTable()), "2");
    EXPECT_EQ (engineName(), "Program 9");
}

TEST_F (BankList, ADropWhereNoRowLiesChangesNothing)
{
    // One drop to be refused. All but the last fail by their point; the last has a good point but
    // comes from a foreign component.
    struct Drop
    {
        const char* where;
        juce::Point<int> at;
        bool fromThisTable;
    };
    // The first two points are just outside: x runs from 0 to listWidth - 1, so -1 and listWidth
    // are the nearest misses. Their y of 100 is at the height of the rows, which leaves x as the
    // only reason to refuse.
    const Drop drops[] = {
        { "left of the table", { -1, 100 }, true },
        { "right of the table", { listWidth, 100 }, true },
        { "on the header", { 300, 20 }, true },
        { "in the strip below the table", { 300, listHeight - 10 }, true },
        { "from another component", rowCentre (0), false },
    };

    for (const auto& d : drops)
    {
        auto list = makeDesktopList();
        const auto before = bankNames();
        const auto old = ageBankFile();
        // Rows are recorded even for the refused drops. Without them an unchanged bank would prove
        // nothing, since there would be nothing to move.
        list->getDragSourceDescription (rowSet ({ 3, 4 }));

        juce::Component other;
        const DragDetails details (MacPresetListComponent::dragDescription,
                                   d.fromThisTable ? static_cast<juce::Component*> (&list->getTable()) : &other, d.at);
        list->itemDragEnter (details);
        list->itemDropped (details);

        EXPECT_EQ (bankNames(), before) << d.where;
        EXPECT_EQ (bankFile().getLastModificationTime(), old) << d.where;
        EXPECT_EQ (list->getInsertRow(), -1) << d.where;

        // The rows of that drag are forgotten: a later drop moves nothing of them.
        list->itemDropped (drag (*list, rowCentre (0)));
        // This drop has a valid point and source, so only the missing rows can keep the bank
        // unchanged.
        EXPECT_EQ (bankNames(), before) << d.where;
    }
}

TEST_F (BankList, DragNearAnEdgeScrollsOneRowsShareEveryTickAndStopsAtTheEnd)
{
    auto list = makeDesktopList();
    auto* viewport = list->getTable().getViewport();
    ASSERT_EQ (viewport->getViewPositionY(), 0);
    // The largest view position: the height of all rows less the height that is visible.
    const auto range = viewport->getViewedComponent()->getHeight() - viewport->getMaximumVisibleHeight();
    ASSERT_GT (range, 0);
    // One tick scrolls by the range divided by the 128 rows, so a full pass takes about 128 ticks
    // whatever the height of the view.
    const auto share = range / 128.0;

    // Bottom zone: the timer starts, towards the end.
    list->itemDragMove (drag (*list, { 300, list->getTable().getHeight() - 10 }));
    EXPECT_TRUE (list->isTimerRunning());
    EXPECT_TRUE (list->isScrollingDown());
    EXPECT_EQ (list->getTimerInterval(), 100);

    // Counts the ticks that moved the view: the loop breaks on the first one that doesn't, before
    // the increment. The limit of 300 only ends the loop if scrolling never settles.
    int ticks = 0;
    for (int last = 0; ticks < 300; ++ticks)
    {
        // Called directly rather than waiting for the timer, so every step can be measured without
        // real time passing.
        list->timerCallback();
        const auto y = viewport->getViewPositionY();
        if (y == last)
            break;
        // View positions are whole pixels while the share is a fraction, hence the tolerance of
        // one pixel. The last step may be shorter, as it is cut off at the end of the range.
        if (y < range)
            EXPECT_NEAR (y - last, share, 1.0) << ticks;
        else
            EXPECT_LE (y - last, share + 1.0) << "the last step ends at the end";
        last = y;
    }
    EXPECT_EQ (viewport->getViewPositionY(), range);
    EXPECT_NEAR (ticks, 128, 2);

    // Between the zones the timer stops; in the top zone it runs towards the start.
    list->itemDragMove (drag (*list, { 300, 400 }));
    EXPECT_FALSE (list->isTimerRunning());
    list->itemDragMove (drag (*list, { 300, 60 }));
    EXPECT_TRUE (list->isTimerRunning());
    EXPECT_FALSE (list->isScrollingDown());
    list->timerCallback();
    // Scrolling up starts from the very end reached above, so one tick must leave the view one
    // share short of it.
    EXPECT_NEAR (viewport->getViewPositionY(), range - share, 1.0);

    list->itemDragExit (drag (*list, { 300, 60 }));
    EXPECT_FALSE (list->isTimerRunning());
}

//==============================================================================
TEST_F (BankList, MobileMoveButtons)
{
    struct Move
    {
        int row;
        bool up;
        int landsAt; // -1: nothing moves
    };
    // Both ends are tried in both directions: row 0 can't go up and row 127 can't go down, while
    // their other direction works as for a row in the middle.
    const Move moves[] = {
        { 0, true, -1 }, { 0, false, 1 }, { 5, true, 4 }, { 5, false, 6 }, { 127, false, -1 }, { 127, true, 126 },
    };

    for (const auto& m : moves)
    {
        // All cases share one processor, so the names are put back to match their slots before
        // each move; otherwise the expected names would depend on earlier cases.
        for (int i = 0; i < 128; ++i)
            p().changeProgramName (i, "Program " + juce::String (i));

        IphonePresetListComponent list (processor.get());
        list.resized();
        list.getTable().selectRow (m.row);
        ASSERT_EQ (list.getSelectedIndex(), m.row);

        const auto before = bankNames();
        // Aged after the renaming and the selection, right before the click, so that only the move
        // can make the file newer.
        const auto old = ageBankFile();
        auto& button = *dynamic_cast<juce::Button*> (list.getChildComponent (m.up ? 4 : 3));
        // The buttons are found by child index, and this makes sure the index still leads to the
        // right one before it is pressed.
        ASSERT_EQ (button.getButtonText(), m.up ? "Move Up" : "Move Down");
        list.buttonClicked (&button);

        const auto where = juce::String (m.row) + (m.up ? " up" : " down");
        if (m.landsAt < 0)
        {
            EXPECT_EQ (bankNames(), before) << where;
            EXPECT_EQ (bankFile().getLastModificationTime(), old) << where;
            EXPECT_EQ (list.getSelectedIndex(), m.row) << where;
            continue;
        }

        const auto names = bankNames();
        // A move swaps two neighbours. Row 5 moved up leaves "Program 5" in slot 4 and "Program 4"
        // in slot 5.
        EXPECT_EQ (names[m.landsAt], "Program " + juce::String (m.row)) << where;
        EXPECT_EQ (names[m.row], "Program " + juce::String (m.landsAt)) << where;
        EXPECT_EQ (list.getSelectedIndex(), m.landsAt) << where;
        EXPECT_EQ (selectedRows (list.getTable()), juce::String (m.landsAt)) << where;
        EXPECT_EQ (engineName(), "Program " + juce::String (m.row)) << where << ": auditioned again";
        EXPECT_GT (bankFile().getLastModificationTime(), old) << where;
    }
}

// After a reorder the current program is the slot that holds it now: in the processor, in the
// number the view shows, for "next" and for the write slot. Moves by drag and drop while the
// browser holds its backup, then cancelled; the same for the mobile move buttons.
TEST_F (BankList, TheCurrentProgramFollowsItsProgramThroughAReorder)
{
    // One reorder, with the current slot before it and the slot that must be current afterwards.
    struct Move
    {
        const char* what;
        std::vector<int> rows;
        int dropAbove; // -1: the mobile Move Up (the first row's), -2: Move Down
        int current;
        int expected;
    };
    // The drop row is counted before the dragged rows are taken out. Row 5 dropped above 9
    // therefore lands in 8, and the block 4, 5, 6 dropped above 10 fills 7, 8, 9, which puts its
    // middle row in 8. A row that only crosses the current one shifts it by one place.
    const Move moves[] = {
        { "the current row dragged up", { 5 }, 2, 5, 2 },
        { "the current row dragged down", { 5 }, 9, 5, 8 },
        { "a row from above dragged across it", { 3 }, 7, 5, 4 },
        { "a row from below dragged across it", { 8 }, 2, 5, 6 },
        { "a block around it dragged down", { 4, 5, 6 }, 10, 5, 8 },
        { "a block around it dragged to the top", { 4, 5, 6 }, 0, 5, 1 },
        { "rows that do not pass it", { 10, 11 }, 15, 5, 5 },
        { "the current row, Move Up", { 5 }, -1, 5, 4 },
        { "the row above it, Move Down", { 4 }, -2, 5, 4 },
    };

    // The editor stays open through all the cases, so its number label has to follow every move.
    auto& e = openEditor();
    auto* view = e.getDesktopView();
    ASSERT_NE (view, nullptr);

    for (const auto& m : moves)
    {
        SCOPED_TRACE (m.what);
        for (int i = 0; i < 128; ++i)
            p().changeProgramName (i, "Program " + juce::String (i));
        p().setCurrentProgram (m.current);
        const auto currentName = "Program " + juce::String (m.current);
        // Comes after the current program is set, so the backup is taken with that program
        // current. Cancelling later must still end on the slot where it lies now, not on the old
        // number.
        ProgramBrowsing::begin (p()); // as the browser does when it opens

        if (m.dropAbove >= 0)
        {
            auto list = makeDesktopList();
            juce::SparseSet<int> rows;
            // The end of a range is exclusive, so { r, r + 1 } adds just row r.
            for (int r : m.rows)
                rows.addRange ({ r, r + 1 });
            list->getDragSourceDescription (rows);
            list->itemDropped (drag (*list, rowCentre (m.dropAbove)));
        }
        else
        {
            IphonePresetListComponent list (processor.get());
            list.getTable().selectRow (m.rows[0]);
            auto& button = *dynamic_cast<juce::Button*> (list.getChildComponent (m.dropAbove == -1 ? 4 : 3));
            list.buttonClicked (&button);
        }
        ProgramBrowsing::cancel (p());
        // Lets messages posted by the steps above be delivered before the label is read.
        zor::test::runMessageLoop (20);

        EXPECT_EQ (p().getCurrentProgram(), m.expected);
        EXPECT_EQ (p().getProgramName (m.expected), currentName);
        EXPECT_EQ (engineName(), currentName);
        EXPECT_EQ (view->programNumberLabel->getText().trim(), juce::String::formatted ("%03d", m.expected));

        // "Next" goes to the slot after the one that holds it now.
        view->buttonClicked (view->nextButton);
        EXPECT_EQ (p().getCurrentProgram(), m.expected + 1);
        // The neighbour's name is looked up because it depends on the move. With row 5 dragged
        // above row 2 the order becomes 0, 1, 5, 2, so "next" from slot 2 plays "Program 2" in
        // slot 3.
        EXPECT_EQ (engineName(), p().getProgramName (m.expected + 1));
    }
}

// Every list of the browsers listens to the processor from the end of its building to the start
// of its destruction, never while it is half made.
TEST_F (BankList, ListsListenOnlyWhileWhole)
{
    // A minimal list that shows the order a real one has to keep: startListening as the last step
    // of the constructor, stopListening as the first of the destructor. Callbacks then can't
    // arrive while the overrides of the derived class don't exist yet or are already gone.
    struct Probe : BrowserList
    {
        explicit Probe (ZorAudioProcessor* p) : BrowserList (p, 40, 40)
        {
            // Read once the base class is built but before startListening, so a base constructor
            // that registered by itself would show up here as one listener too many.
            listenersWhileBuilding = p->getNumListeners();
            startListening();
        }
        ~Probe() override { stopListening(); }
        int getNumRows() override { return 0; }
        void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
        void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
        int listenersWhileBuilding = -1;
    };

    // Taken as the baseline, since the processor may have other listeners already.
    const int before = p().getNumListeners();
    {
        Probe probe (processor.get());
        EXPECT_EQ (probe.listenersWhileBuilding, before);
        EXPECT_EQ (p().getNumListeners(), before + 1);
    }
    EXPECT_EQ (p().getNumListeners(), before);

    // The lists themselves: one registration while they live, none after.
    const auto listeners = [&] (auto makeList) {
        // The result reads "listeners added while alive, listeners left over after destruction",
        // so "1,0" means registered once and removed again.
        auto list = makeList();
        const int whileLiving = p().getNumListeners();
        list.reset();
        return juce::String (whileLiving - before) + "," + juce::String (p().getNumListeners() - before);
    };
    EXPECT_EQ (listeners ([&] { return makeDesktopList(); }), "1,0");
    EXPECT_EQ (listeners ([&] { return std::make_unique<IphonePresetListComponent> (processor.get()); }), "1,0");
    EXPECT_EQ (listeners ([&] { return std::make_unique<MacUserPresetListComponent> (processor.get()); }), "1,0");
}

TEST_F (BankList, MobileLayoutAndSingleSelection)
{
    IphonePresetListComponent list (processor.get());
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, 568, 296));
    EXPECT_EQ (list.getTable().getBounds(), juce::Rectangle<int> (0, 40, 568, 256));
    EXPECT_FALSE (list.getTable().getModel() == nullptr);

    // In child order starting from index 1, which runs from right to left on screen. The move
    // button tests rely on this order when they fetch Move Down as child 3 and Move Up as child 4.
    const std::pair<const char*, juce::Rectangle<int>> buttons[] = {
        { "OK", { 464, 8, 88, 24 } }, { "Cancel", { 360, 8, 88, 24 } },
        { "Move Down", { 160, 8, 88, 24 } }, { "Move Up", { 56, 8, 88, 24 } },
    };
    for (int i = 0; i < 4; ++i)
    {
        auto* button = dynamic_cast<juce::TextButton*> (list.getChildComponent (i + 1));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), buttons[i].first);
        EXPECT_EQ (button->getBounds(), buttons[i].second) << buttons[i].first;
    }

    list.getTable().selectRow (3);
    // The last argument asks to keep the earlier selection. A table that allowed several rows
    // would end with "3,4"; this one must still drop row 3.
    list.getTable().selectRow (4, false, false);
    EXPECT_EQ (selectedRows (list.getTable()), "4");
}

TEST_F (BankList, SelectingTwoDesktopRowsAuditionsOnlyTheFirst)
{
    auto list = makeDesktopList();
    list->getTable().selectRow (6);
    EXPECT_EQ (engineName(), "Program 6");
    // The range includes both ends and contains row 6, which is playing already; extending the
    // selection must not switch the engine to row 7 or 8.
    list->getTable().selectRangeOfRows (6, 8);
    EXPECT_EQ (selectedRows (list->getTable()), "6,7,8");
    EXPECT_EQ (engineName(), "Program 6");
}

TEST_F (BankList, ARepaintPostedFromAnotherThreadOutlivesNoList)
{
    auto list = makeDesktopList();
    std::thread renamer ([&list] { list->programNameChanged (3); });
    // Joining first means the call is over, and its repaint posted, while the list is still alive.
    // The message is delivered only after the list has been destroyed below.
    renamer.join();
    list.reset();
    zor::test::runMessageLoop(); // the posted repaint finds the table gone and does nothing
    // There is no state left to compare: the test passes by getting through the message loop
    // without touching the destroyed list.
    SUCCEED();
}
} // namespace browser_test
