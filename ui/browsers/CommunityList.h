#pragma once

#include "ui/browsers/BrowserList.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The online patch library as a table of name, author, comment and upload date, with a search
// box, sorting by column header and a delete button on the player's own patches. Selecting a
// row downloads the patch and auditions it; Return or a double-click keeps it, Escape brings
// back the program that was current when browsing began.
//
// Rows are positions in the processor's filtered list, which a keystroke, a sort, a fetch or a
// delete re-orders at any time; so the list remembers the selected patch by its identifier,
// loads a finished download only when it is still that patch, and deletes by identifier.
// A patch confirmed before its program has arrived is kept when it arrives: until then the
// list shows "Loading..." and still cancels; a failed download is reported and the list stays
// open with the earlier program kept for a cancel.
// The desktop and mobile skins (MacCommunityListComponent, IphoneCommunityListComponent) differ
// only in measurements, their search box and the mobile OK and Cancel buttons.
class CommunityList : public BrowserList,
                      public juce::Button::Listener
{
public:

    enum ColumnIds
    {
        nameColumn = 1,
        authorColumn,
        commentColumn,
        dateColumn,
        deleteColumn
    };

    // The text a cell shows for a record: name, author + " (" + first 12 characters of the
    // trip-key digest + ")", comment, upload date as "%Y/%m/%d" in local time (empty when it is
    // not a date), nothing in the delete column.
    static juce::String cellText (const ServerPatchInfo& record, int columnId);

    // What the desktop and mobile lists set apart.
    struct Skin
    {
        int headerAndRowHeight;
        int columnWidths[5];
        BrowserRows::CellStyle cells;
        const char* deletedMessage;
        juce::Rectangle<int> searchLabelBounds;
        float searchLabelFontHeight;
        juce::Point<int> size;
    };

    juce::TextEditor& getSearchBox() { return *searchBox; }
    juce::TextButton& getClearButton() { return clearButton; }
    // True while a confirmed patch waits for its download ("Loading..." is shown).
    bool isWaitingForConfirmedPatch() const { return confirmingPatchId.isNotEmpty(); }
    const juce::Label& getLoadingLabel() const { return loadingLabel; }

    // The search box's text, trimmed, becomes the processor's filter; the table follows.
    void applySearchFilter();

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void sortOrderChanged (int columnId, bool isForwards) override;
    void returnKeyPressed (int row) override;

    // ZorAudioProcessor::Listener
    void patchListFetched() override;
    void patchDownloaded (int32_t index) override;
    void patchDownloadFailed (int32_t index, const juce::String& message) override;
    void patchDeleted (const juce::String& patchId) override;
    void patchDeleteFailed (const juce::String& patchId, const juce::String& message) override;

    void buttonClicked (juce::Button*) override;

protected:

    // Builds the table, the search box, label, clear button and columns and starts the
    // patch-list fetch when it is due (its result arrives on the message thread, after the
    // skin has finished building and started listening).
    CommunityList (ZorAudioProcessor& processor, const Skin& skin, std::unique_ptr<juce::TextEditor> searchBox);

    // The row the player's confirmation acts on: Return, double-click, the mobile OK.
    void confirmRow (int row);

    std::unique_ptr<juce::TextEditor> searchBox;
    juce::Label searchLabel;
    juce::TextButton clearButton;

private:
    // After the filtered list changed: the table's rows follow it, and the selected patch is
    // selected again where it stands now (without auditioning it anew), or nothing is.
    void refreshRows();
    void askToDelete (const juce::String& patchId);
    // Asks for the row's program unless that download is already on its way.
    void download (int row);
    void waitForConfirmedPatch (const juce::String& patchId);
    static int rowOf (const ZorAudioProcessor& processor, const juce::String& patchId);

    const Skin skin;
    juce::String selectedPatchId;
    juce::String downloadingPatchId; // asked for, neither arrived nor failed yet
    juce::String confirmingPatchId;  // confirmed before its program arrived
    juce::Label loadingLabel;
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommunityList)
};
