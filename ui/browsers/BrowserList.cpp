/*
 * Builds the table the browser lists share, registers the list with the processor when the derived
 * class asks for it, and turns double-click and Escape into confirming and cancelling.
 */
#include "ui/browsers/BrowserList.h"

#include "ui/browsers/ProgramBrowsing.h"

BrowserList::BrowserList (ZorAudioProcessor* p, int headerHeight, int rowHeight)
    : processor (p), table (std::make_unique<juce::TableListBox>())
{
    addAndMakeVisible (*table);
    table->setHeaderHeight (headerHeight);
    table->setRowHeight (rowHeight);
    tableRef = table.get();
}

BrowserList::~BrowserList()
{
    stopListening();
    // The list's own part is gone by now: the table must not ask it for anything more.
    table->setModel (nullptr);
}

void BrowserList::startListening()
{
    processor->addListener (this);
}

void BrowserList::stopListening()
{
    processor->removeListener (this);
}

void BrowserList::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    // Dispatches virtually, so the derived list's own Return handling runs for a double-click too.
    returnKeyPressed (row);
}

void BrowserList::programNameChanged (int32_t index)
{
    BrowserRows::repaintRow (tableRef, index);
}

bool BrowserList::keyPressed (const juce::KeyPress& key)
{
    // Returning false hands the key on to the parent component.
    if (key != juce::KeyPress::escapeKey)
        return false;

    ProgramBrowsing::cancel (*processor);
    return true;
}

void BrowserList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (BrowserRows::panelColour));
}
