/*
 * Draws the rows and cells of the browser tables and provides the bank rows' texts, columns, first
 * selection and repaints. Painting keeps no state and works from its arguments alone. Work on a
 * table that is posted to the message loop goes through a weak reference, because the table can be
 * deleted before the call runs.
 */
#include "ui/browsers/BrowserRows.h"

#include "processor/ZorAudioProcessor.h"

namespace BrowserRows
{
void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected, bool insertMarker)
{
    if (selected)
    {
        g.fillAll (juce::Colour (accentColour));
    }
    else
    {
        // Odd rows are left unfilled, so the panel colour behind the table shows through.
        if (row % 2 == 0)
            g.fillAll (juce::Colour (evenRowColour));
        g.setColour (juce::Colour (lineColour));
        g.fillRect (0, height - 1, width, 1);
    }

    if (insertMarker)
    {
        g.setColour (juce::Colour (accentColour));
        g.fillRect (0, 0, width, insertMarkerThickness);
    }
}

void paintCell (juce::Graphics& g, const juce::String& text, int width, int height, bool selected, CellStyle style)
{
    g.setColour (juce::Colour (lineColour));
    g.fillRect (width - 1, 0, 1, height);

    g.setColour (juce::Colour (selected ? selectedTextColour : accentColour));
    // With desktopCells, a cell 40 high and 200 wide gets a font height of 24 and a text box 184
    // wide.
    g.setFont ((float) (height - style.fontShrink));
    g.drawText (text, style.inset, 0, width - 2 * style.inset, height, juce::Justification::centredLeft, true);
}

juce::String bankCellText (ZorAudioProcessor& processor, int row, int columnId)
{
    if (row < 0 || row >= processor.getNumPrograms())
        return {};

    switch (columnId)
    {
        case 1: return juce::String::formatted ("%03d", row);
        case 2: return processor.getProgramName (row);
        case 3: return processor.getBankProgramAuthor (processor.programBank.get(), row);
        case 4: return processor.getBankProgramComment (processor.programBank.get(), row);
        default: return {};
    }
}

void addBankColumns (juce::TableHeaderComponent& header, const int (&widths)[4], bool fixedWidths)
{
    static const char* const titles[] = { "No.", "Name", "Author", "Comment" };
    // Ids start at 1 because a table header does not accept 0 as a column id, and they match the
    // cases in bankCellText.
    for (int i = 0; i < 4; ++i)
        header.addColumn (titles[i], i + 1, widths[i], fixedWidths ? widths[i] : 30, fixedWidths ? widths[i] : -1);
}

void selectInitialRow (juce::TableListBox& table, int row)
{
    juce::SparseSet<int> rows;
    // The end of the range is exclusive, so this holds one row; a negative row leaves the set
    // empty and clears the selection.
    if (row >= 0)
        rows.addRange ({ row, row + 1 });
    table.setSelectedRows (rows, juce::dontSendNotification);

    juce::Component::SafePointer<juce::TableListBox> alive (&table);
    juce::MessageManager::callAsync ([alive, row] {
        if (alive != nullptr)
            alive->scrollToEnsureRowIsOnscreen (row);
    });
}

void repaintRow (const TableRef& table, int row)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (table != nullptr)
            table->repaintRow (row);
        return;
    }

    juce::MessageManager::callAsync ([alive = table, row] {
        if (alive != nullptr)
            alive->repaintRow (row);
    });
}
} // namespace BrowserRows
