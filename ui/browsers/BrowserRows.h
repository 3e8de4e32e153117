#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZorAudioProcessor;

// What every table of the program browsers draws alike: the row background, the cell's
// divider and text, and the texts of a bank row.
namespace BrowserRows
{
constexpr juce::uint32 accentColour = 0xff00ffbf;     // selected rows, texts, insert marker
constexpr juce::uint32 evenRowColour = 0x1000ffbf;
constexpr juce::uint32 lineColour = 0x4000ffbf;        // row and column dividers
constexpr juce::uint32 selectedTextColour = 0xff000000;
constexpr juce::uint32 panelColour = 0xff323e44;       // behind the tables
constexpr int insertMarkerThickness = 5;

// A selected row is filled with the accent; otherwise even rows are tinted and a divider runs
// along the bottom. With `insertMarker` a thick accent line runs along the top.
void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected,
                         bool insertMarker = false);

// How a skin sets the text in a cell: font height = cell height - fontShrink, text box
// inset by `inset` on the left and right.
struct CellStyle
{
    int fontShrink;
    int inset;
};

constexpr CellStyle desktopCells { 16, 8 };
constexpr CellStyle mobileCells { 10, 5 };

// The right-hand divider, then the text centred-left (shortened with an ellipsis), black on
// a selected row, accent otherwise.
void paintCell (juce::Graphics& g, const juce::String& text, int width, int height, bool selected,
                CellStyle style);

// The texts of a bank row: 1 number ("%03d"), 2 name, 3 author, 4 comment; empty for a row
// outside the bank or an unknown column.
juce::String bankCellText (ZorAudioProcessor& processor, int row, int columnId);

// Adds the four bank columns with fixed widths (desktop: minimum = maximum = width) or with
// a minimum of 30 and no maximum (mobile).
void addBankColumns (juce::TableHeaderComponent& header, const int (&widths)[4], bool fixedWidths);

// Selects `row` without telling the model and scrolls it into view once the table is laid
// out (later, through the message loop; nothing when the table has gone by then).
void selectInitialRow (juce::TableListBox& table, int row);

// Repaints `row` of the table on the message thread: at once there, else through a posted
// call that does nothing once the table has gone. The weak reference is made by the list on
// the message thread (its member), so another thread only copies it.
using TableRef = juce::Component::SafePointer<juce::TableListBox>;
void repaintRow (const TableRef& table, int row);
} // namespace BrowserRows
