/*
 * Shows the processor's filtered patches in a table and turns selection, confirmation, search,
 * sorting and deletion into processor calls. Selecting a row requests its program; the answer
 * comes back through the listener callbacks, which audition the patch or complete a waiting
 * confirmation. Three identifiers carry the state between request and answer: the selected, the
 * downloading and the confirmed patch. Row numbers are turned into identifiers before anything
 * waits, and back into rows with rowOf afterwards. Each change of the list has to pass through
 * refreshRows, which brings table, selection and pending confirmation back in line.
 */
#include "ui/browsers/CommunityList.h"

#include "ui/ZorImages.h"
#include "ui/browsers/ProgramBrowsing.h"
#include "widgets/Q7AlertComponent.h"

namespace
{
constexpr int digestCharactersShown = 12;

// Maps a column to the record field to sort by; the null result tells sortOrderChanged to leave
// the order alone.
const char* sortKeyOf (int columnId)
{
    switch (columnId)
    {
        case CommunityList::nameColumn:    return "programName";
        case CommunityList::authorColumn:  return "authorName";
        case CommunityList::commentColumn: return "comment";
        case CommunityList::dateColumn:    return "uploadDate";
        default:                           return nullptr;
    }
}

std::unique_ptr<juce::ImageButton> makeDeleteButton()
{
    auto button = std::make_unique<juce::ImageButton> ("DeleteButton");
    const auto image = zor::images::trashCan();
    button->setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
    // A click on the button leaves the keyboard focus where it was, so the list's keys go on
    // working.
    button->setWantsKeyboardFocus (false);
    button->setMouseClickGrabsKeyboardFocus (false);
    return button;
}
} // namespace

CommunityList::CommunityList (ZorAudioProcessor& p, const Skin& s, std::unique_ptr<juce::TextEditor> box)
    : BrowserList (&p, s.headerAndRowHeight, s.headerAndRowHeight), searchBox (std::move (box)), skin (s)
{
    table->setModel (this);

    searchBox->setMultiLine (false);
    searchBox->setReadOnly (false);
    // The filter the processor keeps between openings is the one in use: show it.
    searchBox->setText (processor->patchSearchText, juce::dontSendNotification);
    addAndMakeVisible (*searchBox);

    searchLabel.setText (TRANS ("Search"), juce::dontSendNotification);
    searchLabel.setFont (juce::Font (skin.searchLabelFontHeight));
    searchLabel.setJustificationType (juce::Justification::centredLeft);
    searchLabel.setEditable (false);
    searchLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    searchLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    searchLabel.setBounds (skin.searchLabelBounds);
    addAndMakeVisible (searchLabel);

    clearButton.setButtonText (TRANS ("x"));
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    static const char* const titles[] = { "Name", "Author", "Comment", "Date", "" };
    // The ids run from 1 to 5 in the order of ColumnIds, so titles, widths and enum must be
    // changed together.
    for (int column = 0; column < 5; ++column)
        table->getHeader().addColumn (titles[column], column + 1, skin.columnWidths[column], 30, -1,
                                      juce::TableHeaderComponent::defaultFlags);

    searchBox->setFont (juce::Font (24.0f));
    searchBox->onTextChange = [this] { applySearchFilter(); };

    loadingLabel.setText (TRANS ("Loading..."), juce::dontSendNotification);
    loadingLabel.setFont (juce::Font (skin.searchLabelFontHeight));
    loadingLabel.setJustificationType (juce::Justification::centred);
    loadingLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xe0000000));
    loadingLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    // Added hidden; waitForConfirmedPatch places it and makes it visible.
    addChildComponent (loadingLabel);

    setSize (skin.size.x, skin.size.y);
    processor->fetchPatchListIfDue();
}

juce::String CommunityList::cellText (const ServerPatchInfo& record, int columnId)
{
    switch (columnId)
    {
        case nameColumn:    return record.programName;
        case authorColumn:  return record.authorName + " (" + record.tripKeyMD5.substring (0, digestCharactersShown) + ")";
        case commentColumn: return record.comment;
        case dateColumn:
        {
            const auto time = juce::Time::fromISO8601 (record.uploadDate);
            // An unreadable date reads as the epoch: show nothing rather than 1970.
            if (time.toMilliseconds() == 0 && ! record.uploadDate.startsWith ("1970"))
                return {};
            return time.formatted ("%Y/%m/%d");
        }
        default:            return {};
    }
}

void CommunityList::applySearchFilter()
{
    // Trimming makes " bass " filter like "bass", and a box holding just spaces count as empty.
    processor->setPatchFilter (searchBox->getText().trim());
    refreshRows();
}

// Searches from the top and returns the first match, or -1 for an empty identifier or a patch that
// the current filter leaves out.
int CommunityList::rowOf (const ZorAudioProcessor& p, const juce::String& patchId)
{
    if (patchId.isEmpty())
        return -1;
    for (int row = 0; row < p.filteredPatches.size(); ++row)
        if (p.filteredPatches.getReference (row).uuid == patchId)
            return row;
    return -1;
}

void CommunityList::refreshRows()
{
    // Updating the table can report a changed selection when rows disappear. While this flag is
    // set selectedRowsChanged ignores such reports, which would otherwise overwrite
    // selectedPatchId and start a download.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    table->updateContent();
    // A patch that a sort moves from row 5 to row 2 is selected again at row 2. If it is filtered
    // out, nothing is selected, but its identifier is kept, so it is selected again once a later
    // filter brings it back.
    const int row = rowOf (*processor, selectedPatchId);
    juce::SparseSet<int> rows;
    if (row >= 0)
        rows.addRange ({ row, row + 1 });
    table->setSelectedRows (rows, juce::dontSendNotification);
    table->repaint();

    // A download the new rows left out is dropped by the processor: ask again when needed.
    downloadingPatchId.clear();
    if (confirmingPatchId.isNotEmpty())
    {
        // Row 0 is a valid position, hence the comparison with 0 instead of a plain truth test.
        if (const int confirmed = rowOf (*processor, confirmingPatchId); confirmed >= 0)
            download (confirmed);
        else
            waitForConfirmedPatch ({}); // gone from the list: nothing left to confirm
    }
}

//==============================================================================
int CommunityList::getNumRows()
{
    return processor->filteredPatches.size();
}

void CommunityList::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    BrowserRows::paintRowBackground (g, row, width, height, selected);
}

void CommunityList::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto& patches = processor->filteredPatches;
    // The table may still ask for a row that the filtered list has just lost; such a cell is drawn
    // without text.
    const auto text = juce::isPositiveAndBelow (row, patches.size()) ? cellText (patches.getReference (row), columnId)
                                                                     : juce::String();
    BrowserRows::paintCell (g, text, width, height, selected, skin.cells);
}

juce::Component* CommunityList::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != deleteColumn)
        return existing;

    // The table hands over the old component and expects it back or deleted. It is rebuilt, not
    // reused, because its click handler holds the identifier of the patch it was made for, and the
    // row may now show another.
    delete existing;
    const auto& patches = processor->filteredPatches;
    const auto& ownDigest = processor->getTripKeyDigest();
    // Without a trip key the player owns nothing: an empty digest would match every patch
    // uploaded without one.
    if (! juce::isPositiveAndBelow (row, patches.size()) || ownDigest.isEmpty()
        || patches.getReference (row).tripKeyMD5 != ownDigest)
        return nullptr;

    auto button = makeDeleteButton();
    button->onClick = [this, patchId = patches.getReference (row).uuid] { askToDelete (patchId); };
    // Ownership passes to the table, which gives the button back as `existing` at the next
    // refresh.
    return button.release();
}

void CommunityList::askToDelete (const juce::String& patchId)
{
    q7juce::Q7AlertComponent::showYesNoAlert (
        ProgramBrowsing::alertParent (*processor), TRANS ("Confirmation"), TRANS ("Do you want to delete this item?"),
        [list = juce::Component::SafePointer<CommunityList> (this), patchId] (int result) {
            // Result 1 is the Yes answer; the weak pointer is null when the browser was closed
            // before the question was answered.
            if (result != 1 || list == nullptr)
                return;
            // The list may have changed while the question was open: delete this patch or nothing.
            const int row = rowOf (*list->processor, patchId);
            if (row >= 0)
                list->processor->deleteServerPatch (row);
        });
}

void CommunityList::selectedRowsChanged (int lastRowSelected)
{
    if (refreshing)
        return;
    const auto& patches = processor->filteredPatches;
    // With nothing selected the table reports -1, which empties the identifier, ends a pending
    // confirmation and makes download return at its range check.
    selectedPatchId = juce::isPositiveAndBelow (lastRowSelected, patches.size())
                          ? patches.getReference (lastRowSelected).uuid
                          : juce::String();
    // Another row chosen while a confirmed one is loading: the player has moved on.
    if (confirmingPatchId.isNotEmpty() && confirmingPatchId != selectedPatchId)
        waitForConfirmedPatch ({});
    download (lastRowSelected);
}

void CommunityList::download (int row)
{
    const auto& patches = processor->filteredPatches;
    if (! juce::isPositiveAndBelow (row, patches.size()))
        return;
    const auto& record = patches.getReference (row);
    // A record that already has its program text is passed on without being marked, so selecting
    // it again later still reaches the processor.
    if (record.programText.isEmpty())
    {
        // Selecting a row and then pressing Return calls this twice for one patch; the second call
        // stops here, so one request is sent.
        if (record.uuid == downloadingPatchId)
            return;
        downloadingPatchId = record.uuid;
    }
    processor->downloadServerPatchData (row);
}

// Starts the wait for a patch, or ends it and hides the label when given an empty identifier.
void CommunityList::waitForConfirmedPatch (const juce::String& patchId)
{
    confirmingPatchId = patchId;
    if (patchId.isNotEmpty())
    {
        // Centred on the table and at most 240 wide: a table 600 wide gives 240, one 200 wide
        // gives 200.
        loadingLabel.setBounds (table->getBounds().withSizeKeepingCentre (juce::jmin (table->getWidth(), 240), 48));
        // Raised without taking the keyboard focus, so Escape still reaches the list during the
        // wait.
        loadingLabel.toFront (false);
    }
    loadingLabel.setVisible (patchId.isNotEmpty());
}

void CommunityList::sortOrderChanged (int columnId, bool isForwards)
{
    if (const auto* key = sortKeyOf (columnId))
    {
        processor->sortPatchList (key, isForwards);
        refreshRows();
    }
}

void CommunityList::returnKeyPressed (int row)
{
    confirmRow (row);
}

void CommunityList::confirmRow (int row)
{
    auto& p = *processor;
    // Confirmed before its program arrived: the confirmation completes when it does, so the
    // backup is kept until there is a program to keep instead.
    if (juce::isPositiveAndBelow (row, p.filteredPatches.size()) && p.filteredPatches.getReference (row).programText.isEmpty())
    {
        // Recorded before the request, so patchDownloaded can recognise the patch as confirmed
        // when it arrives.
        waitForConfirmedPatch (p.filteredPatches.getReference (row).uuid);
        download (row);
        return;
    }

    // Closing comes last because the list may not outlive it; the processor is reached through the
    // local reference, not through the member.
    ProgramBrowsing::finish (p);
    p.loadServerPatch (row);
    ProgramBrowsing::close (p);
}

//==============================================================================
void CommunityList::patchListFetched()
{
    refreshRows();
}

void CommunityList::patchDownloaded (int32_t index)
{
    const auto& patches = processor->filteredPatches;
    if (! juce::isPositiveAndBelow (index, patches.size()))
        return;
    // The index is turned into an identifier at once, since the pending requests are remembered by
    // identifier.
    const auto patchId = patches.getReference (index).uuid;
    if (patchId == downloadingPatchId)
        downloadingPatchId.clear();

    // Tested before the audition below, because a confirmed patch is usually the selected one as
    // well and would otherwise just be auditioned, with the browser left open.
    if (confirmingPatchId.isNotEmpty() && patchId == confirmingPatchId)
    {
        // The wait has to end before confirmRow, as clearing it afterwards would touch a list that
        // may be gone.
        waitForConfirmedPatch ({});
        confirmRow (index); // closes the browser: nothing of this list is touched afterwards
        return;
    }

    // Audition only the patch the player selected last, wherever it stands now.
    if (selectedPatchId.isNotEmpty() && patchId == selectedPatchId)
        processor->loadServerPatch (index);
}

void CommunityList::patchDownloadFailed (int32_t index, const juce::String& message)
{
    // The failed patch, when the list still holds the row; else it cannot be told apart.
    const auto& patches = processor->filteredPatches;
    const auto patchId = juce::isPositiveAndBelow (index, patches.size()) ? patches.getReference (index).uuid : juce::String();
    // When the row is out of range both pending identifiers are dropped, so the player can ask
    // again; a failure known to belong to another patch leaves them in place.
    if (patchId.isEmpty() || patchId == downloadingPatchId)
        downloadingPatchId.clear();
    if (confirmingPatchId.isNotEmpty() && (patchId.isEmpty() || patchId == confirmingPatchId))
        waitForConfirmedPatch ({});

    q7juce::Q7AlertComponent::showOkAlert (ProgramBrowsing::alertParent (*processor), TRANS ("Download Error"), message, {});
}

void CommunityList::patchDeleted (const juce::String&)
{
    q7juce::Q7AlertComponent::showOkAlert (ProgramBrowsing::alertParent (*processor), TRANS ("Patch deleted"),
                                           TRANS (skin.deletedMessage), {});
    refreshRows();
}

void CommunityList::patchDeleteFailed (const juce::String&, const juce::String& message)
{
    q7juce::Q7AlertComponent::showOkAlert (ProgramBrowsing::alertParent (*processor), TRANS ("Failed to delete patch"),
                                           message, {});
}

//==============================================================================
void CommunityList::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
    {
        // Clearing the editor sends no text-change notification, so the empty filter is applied
        // explicitly.
        searchBox->clear();
        applySearchFilter();
    }
}
