/*
 * Shows the processor's program bank as table rows and turns selection, Return and row drags into
 * processor calls. No copy of the bank is kept: the row count, the cell texts and the XML to
 * audition are read from the processor when needed. A drag records its rows when it starts, moves
 * the insert mark while it hovers and hands rows and target to the processor when dropped.
 * Meanwhile a timer scrolls the table as long as the pointer stays near the top or bottom edge.
 */
#include "ui/browsers/MacPresetListComponent.h"

#include "ui/browsers/ProgramBrowsing.h"

MacPresetListComponent::MacPresetListComponent (ZorAudioProcessor* p, bool write)
    : BrowserList (p, headerHeight, rowHeight), writeMode (write)
{
    table->setModel (this);
    BrowserRows::addBankColumns (table->getHeader(), { 60, 400, 400, 858 }, true);

    BrowserRows::selectInitialRow (*table, processor->getCurrentProgram());
    if (! writeMode)
        table->setMultipleSelectionEnabled (true);

    setSize (600, 400);
    startListening();
}

MacPresetListComponent::~MacPresetListComponent()
{
    stopListening();
    stopTimer();
}

int MacPresetListComponent::getNumRows()
{
    return processor->getNumPrograms();
}

void MacPresetListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    BrowserRows::paintRowBackground (g, row, width, height, selected, row == insertRow);
}

void MacPresetListComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    BrowserRows::paintCell (g, BrowserRows::bankCellText (*processor, row, columnId), width, height, selected,
                            BrowserRows::desktopCells);
}

void MacPresetListComponent::selectedRowsChanged (int lastRowSelected)
{
    // Only a lone selected row is auditioned. Extending the selection to a second row makes the
    // count 2 and leaves the sounding program alone; a deselection has a count of 0 and is dropped
    // as well.
    if (writeMode || table->getNumSelectedRows() != 1 || table->getSelectedRow (0) != lastRowSelected)
        return;

    if (processor->programBank != nullptr)
        if (auto* program = processor->programBank->getChildElement (lastRowSelected))
            processor->loadProgramFromXml (*program, false);
}

void MacPresetListComponent::returnKeyPressed (int row)
{
    // Either path may delete this list: nothing of it is touched afterwards.
    if (writeMode)
        ProgramBrowsing::confirmWrite (*processor, row, "\n", *this);
    else
        ProgramBrowsing::confirmBankRow (*processor, row);
}

juce::var MacPresetListComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // The description is the same text for every drag of this table, so the rows themselves travel
    // in dragRows, where itemDropped picks them up.
    dragRows = rows;
    return dragDescription;
}

//==============================================================================
int MacPresetListComponent::insertRowAt (juce::Point<int> position)
{
    // Only a point over the table's rows counts: not its header, not the strip below it.
    const auto inTable = table->getLocalPoint (this, position);
    if (position.x < 0 || position.x >= table->getWidth() || ! table->getViewport()->getBounds().contains (inTable))
        return -1;

    const auto row = table->getRowContainingPosition (inTable.x, inTable.y);
    // The table counts its rows only when its content is updated, so the row is also checked
    // against the bank's present size.
    return row >= 0 && row < getNumRows() ? row : -1;
}

void MacPresetListComponent::setInsertRow (int row)
{
    // Each drag move ends up here; the early return limits repaints to moves that reach another
    // row.
    if (row == insertRow)
        return;
    insertRow = row;
    table->repaint();
}

void MacPresetListComponent::itemDragEnter (const SourceDetails& details)
{
    setInsertRow (insertRowAt (details.localPosition));
}

void MacPresetListComponent::itemDragMove (const SourceDetails& details)
{
    itemDragEnter (details);

    const auto y = details.localPosition.y;
    // With a header and rows of 40 the top zone reaches down to y = 80, the header plus one row.
    // In a table 360 high the bottom zone starts at y = 320.
    const bool inTopZone = y <= table->getHeaderHeight() + rowHeight;
    const bool inBottomZone = y >= table->getHeight() - rowHeight;

    if (inTopZone || inBottomZone)
    {
        // Both zones can hold at once only in a table at most 120 high; the top one wins then.
        scrollDown = inBottomZone && ! inTopZone;
        // Starting a running timer again would reset its countdown, and a steady stream of moves
        // could then hold back the scroll step.
        if (! isTimerRunning())
            startTimer (autoscrollIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void MacPresetListComponent::itemDragExit (const SourceDetails&)
{
    stopTimer();
    // dragRows is kept, because a drag that has left may come back and still be dropped here.
    insertRow = -1;
    table->repaint();
}

void MacPresetListComponent::itemDropped (const SourceDetails& details)
{
    stopTimer();

    const auto target = insertRowAt (details.localPosition);
    // isInterestedInDragSource accepts every drag, so those from other components are sorted out
    // here.
    const bool fromThisTable = details.sourceComponent.get() == table.get()
                               && details.description.toString() == dragDescription;

    // A drop where no row lies leaves the bank as it is (no reorder, no write).
    if (fromThisTable && target >= 0 && ! dragRows.isEmpty())
    {
        bool written = true;
        const auto moved = processor->movePrograms (dragRows, target, &written);
        dragRows.clear();
        insertRow = -1;
        // The table is refreshed before the returned rows are selected. The notification leads to
        // selectedRowsChanged, so in browse mode a single moved row is auditioned again.
        table->updateContent();
        table->setSelectedRows (moved, juce::sendNotification);
        table->repaint();
        if (! written)
            ProgramBrowsing::showBankNotWritten (*processor, ProgramBrowsing::BankChange::move);
        return;
    }

    dragRows.clear();
    insertRow = -1;
    table->repaint();
}

void MacPresetListComponent::timerCallback()
{
    auto* viewport = table->getViewport();
    auto* content = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    const auto rows = getNumRows();
    if (content == nullptr || rows <= 0)
        return;

    // Example: 128 rows of 40 make 5120 pixels, and with 320 visible the range is 4800. One step
    // is 1/128 of that, 37.5 pixels, so the first tick down from the top lands on 38. Content that
    // fits entirely has no positive range and stays at 0.
    const auto range = content->getHeight() - viewport->getMaximumVisibleHeight();
    auto position = range > 0 ? (double) viewport->getViewPositionY() / range : 0.0;
    const auto step = 1.0 / rows;
    position = scrollDown ? juce::jmin (position + step, 1.0) : juce::jmax (position - step, 0.0);

    viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, juce::roundToInt (position * range)));
}

void MacPresetListComponent::resized()
{
    // The 40 pixels left free below the table belong to no row: insertRowAt gives -1 there, so a
    // drop on them moves nothing.
    table->setBounds (0, 0, getWidth(), getHeight() - 40);
}
