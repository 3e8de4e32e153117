/*
 * Shows the bank as a list of three-cell rows and makes the clicked cell's program current.
 * Painting and clicking both number the cells as row * 3 + column, so the two have to be changed
 * together. The static helpers take the list, the processor or the bank size as arguments and keep
 * no state, which lets another list with its own outlined program use them.
 */
#include "ui/browsers/IphoneMiniProgramList.h"

namespace
{
const juce::Colour groundColour (0xff323e44);
const juce::Colour cellColour (0xc0ffffff);
constexpr float cellFontHeight = 15.0f;
} // namespace

IphoneMiniProgramList::IphoneMiniProgramList (ZorAudioProcessor* p)
    : processor (p)
{
    listBox = std::make_unique<juce::ListBox> (juce::String(), this);
    addAndMakeVisible (*listBox);
    listBox->setRowHeight (rowHeight);
    listBox->updateContent();
    // Must follow the creation of the list: setSize runs resized(), which dereferences listBox.
    setSize (568, 143);

    // The standalone application deletes the list right after building it: the scroll checks
    // that the list still exists.
    scrollToRowLater (*listBox, processor->getCurrentProgram() / programsPerRow);
}

IphoneMiniProgramList::~IphoneMiniProgramList()
{
    // The list points back to this object as its model, so it goes while the object is still
    // complete.
    listBox.reset();
}

void IphoneMiniProgramList::paint (juce::Graphics& g)
{
    g.fillAll (groundColour);
}

void IphoneMiniProgramList::resized()
{
    // The height of 128 shows four whole rows of 32.
    listBox->setBounds (getWidth() / 2 - 276, 8, 520, 128);
}

int IphoneMiniProgramList::getNumRows()
{
    // Rounds up so that a partly filled last row counts: 128 programs give 130 / 3 = 43 rows, the
    // last with two cells, and an empty bank gives 2 / 3 = 0.
    return (processor->getNumPrograms() + programsPerRow - 1) / programsPerRow;
}

juce::String IphoneMiniProgramList::cellText (int programIndex, const juce::String& name)
{
    return juce::String::formatted ("%03d: ", programIndex) + name;
}

void IphoneMiniProgramList::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool)
{
    paintCells (g, *processor, rowNumber, width, height, processor->getCurrentProgram());
}

void IphoneMiniProgramList::paintCells (juce::Graphics& g, ZorAudioProcessor& processor, int row, int width, int height,
                                        int outlined)
{
    // Whole pixels only: a width of 520 gives cells of 173 and leaves one pixel unused at the
    // right.
    const int cellWidth = width / programsPerRow;
    const int numPrograms = processor.getNumPrograms();
    g.setColour (cellColour);
    g.setFont (cellFontHeight);
    for (int k = 0; k < programsPerRow; ++k)
    {
        const int index = row * programsPerRow + k;
        if (index >= numPrograms)
            break;
        g.drawText (cellText (index, processor.getProgramName (index)),
                    k * cellWidth + 4, 0, cellWidth - 4, height, juce::Justification::centredLeft, true);
        if (index == outlined)
            g.drawRect (k * cellWidth, 0, cellWidth, height, 1);
    }
}

void IphoneMiniProgramList::scrollToRowLater (juce::ListBox& list, int row)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::ListBox> (&list), row] {
        if (safe != nullptr)
            safe->scrollToEnsureRowIsOnscreen (row);
    });
}

int IphoneMiniProgramList::programAt (int row, int x, int rowWidth, int numPrograms)
{
    if (row < 0 || rowWidth <= 0 || x < 0 || x >= rowWidth)
        return -1;
    // Multiplies before dividing, as x / rowWidth alone would be 0 for an x inside the row. Row 2,
    // x 200 and width 510 give 6 + 600 / 510 = 7. The check above keeps the column between 0 and
    // 2.
    const int index = row * programsPerRow + x * programsPerRow / rowWidth;
    return index < numPrograms ? index : -1;
}

int IphoneMiniProgramList::programClicked (juce::ListBox& list, int row, const juce::MouseEvent& e, int numPrograms)
{
    const int rowWidth = list.getVisibleRowWidth();
    // Rounding can push a click at 509.6 in a row of 510 to 510, which programAt rejects; the
    // limit keeps it in the last cell. With a row width of 0, x is at most -1 and the result is
    // -1.
    const int x = juce::jmin (juce::roundToInt (e.position.x), rowWidth - 1);
    return programAt (row, x, rowWidth, numPrograms);
}

void IphoneMiniProgramList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // A touch always picks the program drawn under it.
    const int index = programClicked (*listBox, row, e, processor->getNumPrograms());
    if (index < 0)
        return;
    processor->setCurrentProgram (index);
    // Repaints the whole list because the old and the new outline may lie in different rows.
    listBox->repaint();
}
