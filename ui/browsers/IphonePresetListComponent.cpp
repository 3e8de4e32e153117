/*
 * Presents the bank as a table and keeps selectedIndex at the row last auditioned. Selecting a row
 * loads its XML into the processor, while confirming and cancelling are left to ProgramBrowsing. A
 * move reorders the bank through the processor and then selects the program at its new row, which
 * comes back through selectedRowsChanged and loads it again from there.
 */
#include "ui/browsers/IphonePresetListComponent.h"

#include "ui/browsers/ProgramBrowsing.h"

IphonePresetListComponent::IphonePresetListComponent (ZorAudioProcessor* p)
    : BrowserList (p, rowHeight, rowHeight), selectedIndex (p->getCurrentProgram())
{
    table->setModel (this);

    for (auto [button, text] : { std::pair { &okButton, "OK" }, { &cancelButton, "Cancel" },
                                 { &moveDownButton, "Move Down" }, { &moveUpButton, "Move Up" } })
    {
        *button = std::make_unique<juce::TextButton> (TRANS (text));
        addAndMakeVisible (**button);
        (*button)->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff777777));
        (*button)->addListener (this);
    }

    table->getViewport()->setScrollBarThickness (20);
    BrowserRows::addBankColumns (table->getHeader(), { 40, 150, 150, 208 }, false);

    BrowserRows::selectInitialRow (*table, selectedIndex);

    // Runs resized(), which dereferences all four buttons, so it has to stay below the loop that
    // creates them.
    setSize (568, 296);
    startListening();
}

IphonePresetListComponent::~IphonePresetListComponent()
{
    stopListening();
}

int IphonePresetListComponent::getNumRows()
{
    return processor->getNumPrograms();
}

void IphonePresetListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    BrowserRows::paintRowBackground (g, row, width, height, selected);
}

void IphonePresetListComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    BrowserRows::paintCell (g, BrowserRows::bankCellText (*processor, row, columnId), width, height, selected,
                            BrowserRows::mobileCells);
}

void IphonePresetListComponent::selectedRowsChanged (int lastRowSelected)
{
    // Goes on only when exactly one row is selected and it is the reported one. Clearing the
    // selection therefore leaves both selectedIndex and the loaded program as they are.
    if (table->getNumSelectedRows() != 1 || table->getSelectedRow (0) != lastRowSelected)
        return;
    if (processor->programBank == nullptr)
        return;

    // getChildElement gives null for a row outside the bank; selectedIndex then keeps its earlier
    // value.
    if (auto* program = processor->programBank->getChildElement (lastRowSelected))
    {
        selectedIndex = lastRowSelected;
        processor->loadProgramFromXml (*program, false);
    }
}

void IphonePresetListComponent::returnKeyPressed (int row)
{
    ProgramBrowsing::confirmBankRow (*processor, row);
}

void IphonePresetListComponent::buttonClicked (juce::Button* button)
{
    // OK and Cancel may delete this list: nothing of it is touched afterwards.
    if (button == okButton.get())
        ProgramBrowsing::confirmBankRow (*processor, table->getSelectedRow (0));
    else if (button == cancelButton.get())
        ProgramBrowsing::cancel (*processor);
    else if (button == moveDownButton.get())
    {
        // The insert position is counted with the program still in its old slot. Moving program 5
        // down inserts before row 7, and once slot 5 is closed up the program sits at 6, hence + 2
        // and + 1. The last row cannot move down.
        if (selectedIndex >= 0 && selectedIndex < getNumRows() - 1)
            moveSelected (selectedIndex + 2, selectedIndex + 1);
    }
    else if (button == moveUpButton.get())
    {
        // Going up, no row ahead of the insert position shifts, so both numbers agree: program 5
        // goes to 4. Row 0 stays.
        if (selectedIndex >= 1 && selectedIndex < getNumRows())
            moveSelected (selectedIndex - 1, selectedIndex - 1);
    }
}

void IphonePresetListComponent::moveSelected (int insertIndex, int target)
{
    juce::SparseSet<int> rows;
    // The range excludes its end, so it holds the selected index alone.
    rows.addRange ({ selectedIndex, selectedIndex + 1 });
    bool written = true;
    processor->movePrograms (rows, insertIndex, &written);
    // When the write failed, the selection stays on the old row instead of following the move.
    if (written)
        selectedIndex = target;

    // The table takes in the changed bank before the row is selected and scrolled to. The failure
    // message comes after that, when table and selectedIndex agree again.
    table->updateContent();
    table->selectRow (selectedIndex);
    table->scrollToEnsureRowIsOnscreen (selectedIndex);

    if (! written)
        ProgramBrowsing::showBankNotWritten (*processor, ProgramBrowsing::BankChange::move);
}

void IphonePresetListComponent::resized()
{
    // The list shrinks as the audition keyboard slides in (right after opening, too): a selected
    // row the player could see stays in sight; one scrolled away from stays where it is.
    const int selected = table->getSelectedRow();
    // Has to be measured before setBounds: at the new height a row that was just cut off would
    // already count as out of sight. A partly visible row counts as shown.
    const bool selectionShown = selected >= 0 && table->getViewport()->getBounds().intersects (table->getRowPosition (selected, true));

    table->setBounds (0, 40, getWidth(), getHeight() - 40);
    if (selectionShown)
        table->scrollToEnsureRowIsOnscreen (selected);

    // At a width of 568 the move buttons start at 56 and 160, Cancel at 360 and OK at 464.
    const auto half = getWidth() / 2;
    moveUpButton->setBounds (half - 228, 8, 88, 24);
    moveDownButton->setBounds (half - 124, 8, 88, 24);
    cancelButton->setBounds (half + 76, 8, 88, 24);
    okButton->setBounds (half + 180, 8, 88, 24);
}
