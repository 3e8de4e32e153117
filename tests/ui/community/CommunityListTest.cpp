// The online patch lists: fetching, searching, sorting, the delete buttons and their alerts,
// auditions, and rows that move under the player's selection.

#include "CommunityTestSupport.h"

#include "ui/browsers/IphoneCommunityListComponent.h"
#include "ui/browsers/MacCommunityListComponent.h"
#include "ui/browsers/ProgramBrowsing.h"

using namespace community_test;

namespace
{
// Runs the online patch lists, desktop and mobile, against a fake server and a clock that the
// tests move by hand. Patches added to the server reach the processor through a fetch; filter text
// and fetched patches live in the processor, so lists opened one after another share them.
// Selecting a row starts a download, and its text is loaded when it arrives, so tests run the
// message loop between an action and its check. Several tests change the rows while a question or
// download is pending, to show that the patch is followed and not its row number.
class CommunityList_ : public CommunityFixture
{
public:
    // Anna's "Bright Brass" and "Dark Pad" (the player's own when the trip key is "mine"), and
    // Ben's "Brushed Bell".
    const Patch three[3] = { { "Bright Brass", "u1", "Anna", "mine", "a brass lead", "2024-03-05T10:00:00Z" },
                             { "Dark Pad", "u2", "Anna", "mine", "slow", "2023-11-20T10:00:00Z" },
                             { "Brushed Bell", "u3", "Ben", "his", "bell BRIGHT", "2024-01-01T10:00:00Z" } };

    // Adds the patches in the order of the array, which is the order an unsorted list shows: rows
    // 0, 1 and 2.
    void addThree()
    {
        for (auto& p : three)
            addPatch (p);
    }

    // Sends the characters one by one and lets the message loop run after each, so the list
    // filters on each intermediate text as it does for a player who types.
    void type (juce::TextEditor& box, const juce::String& text)
    {
        for (auto c : text)
        {
            box.keyPressed (juce::KeyPress (0, 0, c));
            runMessageLoop (5);
        }
    }

    // Selects a row as a click does, and waits for the audition to be loaded.
    void selectAndWait (CommunityList& list, int row)
    {
        // While a backup is held the processor names the backup; wait for the text, then its load.
        list.getTable().selectRow (row);
        // An empty programText means that the download has not arrived. The row must be valid in
        // the filtered list, because it is used there as an index.
        runMessageLoopUntil ([&] { return processor->filteredPatches[row].programText.isNotEmpty(); });
        runMessageLoop (50);
    }
};
} // namespace

TEST_F (CommunityList_, FirstOpeningFetchesAndASecondWithinFiveMinutesDoesNot)
{
    addThree();
    auto& first = openList<MacCommunityListComponent> (3);
    EXPECT_EQ (shownNames (first), juce::StringArray ("Bright Brass", "Dark Pad", "Brushed Bell"));
    EXPECT_EQ (requestsTo ("GET", "/patches"), 1);

    // One millisecond short of five minutes (300000). Neither skin may fetch again, as the time of
    // the last fetch is shared and not kept by each list.
    fakeNow += 299999;
    openList<MacCommunityListComponent>();
    openList<IphoneCommunityListComponent>();
    // Gives a wrongly started request time to reach the server, since a count read at once could
    // miss it.
    runMessageLoop (100);
    EXPECT_EQ (requestsTo ("GET", "/patches"), 1);

    // Exactly 300000 ms after the first fetch, which already counts as due.
    fakeNow += 1;
    openList<MacCommunityListComponent>();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return requestsTo ("GET", "/patches") == 2; }));
}

TEST_F (CommunityList_, TypingFiltersAtEveryKeystrokeIgnoringOuterSpacesAndXShowsAll)
{
    addThree();
    auto& list = openList<MacCommunityListComponent> (3);
    auto& box = list.getSearchBox();

    struct Step { juce::String keys; juce::StringArray rows; };
    const Step steps[] = {
        { " ", { "Bright Brass", "Dark Pad", "Brushed Bell" } },
        { "b", { "Bright Brass", "Brushed Bell" } },        // names, authors and comments, any case
        { "r", { "Bright Brass", "Brushed Bell" } },
        { "i", { "Bright Brass", "Brushed Bell" } },        // "bell BRIGHT"
        { "g", { "Bright Brass", "Brushed Bell" } },
        { "  ", { "Bright Brass", "Brushed Bell" } },
        { "x", {} },
    };
    // The box is not emptied between steps, so the texts add up: " ", " b", " br" and so on up to
    // " brig  x". From "bri" on, "Brushed Bell" stays only because its comment contains "BRIGHT".
    for (auto& step : steps)
    {
        type (box, step.keys);
        EXPECT_EQ (shownNames (list), step.rows) << "after typing \"" << box.getText() << "\"";
    }
    // Only the outer space is cut off. The two spaces typed after "brig" became inner ones once
    // "x" followed, so they are kept.
    EXPECT_EQ (processor->patchSearchText, "brig  x");

    list.getClearButton().triggerClick();
    runMessageLoop (20);
    EXPECT_TRUE (box.isEmpty());
    EXPECT_EQ (shownNames (list).size(), 3);
    EXPECT_EQ (processor->patchSearchText, "");
}

TEST_F (CommunityList_, AReopenedListShowsTheFilterInUse)
{
    addThree();
    auto& list = openList<MacCommunityListComponent> (3);
    type (list.getSearchBox(), "pad");
    ASSERT_EQ (shownNames (list), juce::StringArray ("Dark Pad"));

    // The second list is of the other skin and was never typed into, so its text and its rows can
    // only come from the filter stored in the processor.
    auto& again = openList<IphoneCommunityListComponent>();
    EXPECT_EQ (again.getSearchBox().getText(), "pad");
    EXPECT_EQ (shownNames (again), juce::StringArray ("Dark Pad"));
}

TEST_F (CommunityList_, AHeaderClickedTwiceSortsUpThenDownAndTheEmptyHeaderSortsNothing)
{
    addThree();
    auto& list = openList<MacCommunityListComponent> (3);
    auto& header = list.getTable().getHeader();

    struct Click { int column; juce::StringArray rows; };
    const Click clicks[] = {
        { 1, { "Bright Brass", "Brushed Bell", "Dark Pad" } },
        { 1, { "Dark Pad", "Brushed Bell", "Bright Brass" } },
        { 4, { "Dark Pad", "Brushed Bell", "Bright Brass" } },   // 2023-11, 2024-01, 2024-03
        { 4, { "Bright Brass", "Brushed Bell", "Dark Pad" } },
        { 5, { "Bright Brass", "Brushed Bell", "Dark Pad" } },
        { 2, { "Bright Brass", "Dark Pad", "Brushed Bell" } },   // Anna, Anna, Ben
    };
    // The clicks build on one another. Column 1 ends descending, yet the first click on column 4
    // sorts upwards, so a new column starts ascending. Column 5 leaves the order alone. In column
    // 2 the two rows by Anna tie and keep the order they had.
    for (auto& click : clicks)
    {
        header.columnClicked (click.column, {});
        runMessageLoop (30);
        EXPECT_EQ (shownNames (list), click.rows) << "column " << click.column;
    }
}

TEST_F (CommunityList_, CellsShowAuthorWithDigestAndTheLocalDate)
{
    const auto digest = digestOf ("mine");
    ServerPatchInfo record;
    record.programName = "Name";
    record.authorName = "Anna";
    record.tripKeyMD5 = digest;
    record.comment = "c";
    record.uploadDate = "2024-03-05T10:00:00Z";
    // Only the first 12 characters of the digest are shown, enough to tell apart two authors who
    // use the same name.
    EXPECT_EQ (CommunityList::cellText (record, 2), "Anna (" + digest.substring (0, 12) + ")");
    // The expected date goes through the same conversion to local time, so the test holds in any
    // time zone, even one where this moment falls on another day.
    EXPECT_EQ (CommunityList::cellText (record, 4),
               juce::Time::fromISO8601 ("2024-03-05T10:00:00Z").formatted ("%Y/%m/%d"));
    EXPECT_EQ (CommunityList::cellText (record, 5), "");
    // Without a digest the brackets stay and are empty, and a date that cannot be read gives an
    // empty cell instead of a made-up day.
    record.tripKeyMD5 = {};
    record.uploadDate = "not a date";
    EXPECT_EQ (CommunityList::cellText (record, 2), "Anna ()");
    EXPECT_EQ (CommunityList::cellText (record, 4), "");
}

TEST_F (CommunityList_, TrashButtonsOnThePlayersOwnRowsOnly)
{
    addPatch ({ "Mine", "u1", "Me", "mine" });
    addPatch ({ "Theirs", "u2", "Ben", "his" });
    // Its empty key equals the player's empty key in the second case below. The two must still not
    // count as a match, or a player without a key could delete it.
    addPatch ({ "No Key", "u3", "Cy", "" });

    struct Case { juce::String tripKey; bool buttons[3]; };
    const Case cases[] = {
        { "mine", { true, false, false } },
        { "", { false, false, false } },   // without a trip key the player owns nothing
        { "his", { false, true, false } },
    };
    for (auto& c : cases)
    {
        // The key is set before the list is opened, and the list is dropped after each case, so
        // the buttons are built anew for each key.
        processor->setTripKey (c.tripKey);
        auto& list = openList<MacCommunityListComponent> (3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ (deleteButtonAt (list, row) != nullptr, c.buttons[row]) << "key \"" << c.tripKey << "\" row " << row;
        lists.clear();
    }
}

TEST_F (CommunityList_, DeleteAsksThenDeletesOnYesOnlyAndReportsTheOutcome)
{
    processor->setTripKey ("mine");
    addThree();
    auto& list = openList<MacCommunityListComponent> (3);
    // Row 1 is "Dark Pad", which was uploaded with the player's key "mine", so it has a button.
    auto* button = dynamic_cast<juce::Button*> (deleteButtonAt (list, 1));
    ASSERT_NE (button, nullptr);

    // No: nothing is sent.
    button->triggerClick();
    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Confirmation");
    EXPECT_EQ (alert->getMessageLabel().getText(), "Do you want to delete this item?");
    answer (*alert, 2);
    runMessageLoop (100);
    // Asking must not send anything by itself; the request may go out only after Yes.
    EXPECT_EQ (requestsTo ("DELETE", "/delete/"), 0);
    EXPECT_EQ (shownNames (list).size(), 3);

    // Yes, and the service fails: the row stays.
    server.addRule ({ { "path", "/delete/" }, { "status", 500 }, { "body", "{\"error\": \"Not today\"}" } });
    button->triggerClick();
    answer (*waitForAlert(), 1);
    // Waits for the title and not just for an alert, because the question may still be on top
    // while the reply is on its way.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return topAlert() != nullptr && topAlert()->getTitleLabel().getText() == "Failed to delete patch"; }));
    // Only the beginning is compared: the service's own error text must come first, whatever
    // follows it.
    EXPECT_TRUE (topAlert()->getMessageLabel().getText().startsWith ("Not today"));
    answer (*topAlert(), 1);
    EXPECT_EQ (shownNames (list).size(), 3);

    // Yes, and it succeeds: the row is gone.
    server.clearRules();
    // With the rule gone the server answers normally. The same button still serves, as the failed
    // attempt left its row in place.
    button->triggerClick();
    answer (*waitForAlert(), 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return topAlert() != nullptr && topAlert()->getTitleLabel().getText() == "Patch deleted"; }));
    EXPECT_EQ (topAlert()->getMessageLabel().getText(), "The patch has been successfully deleted.");
    EXPECT_EQ (shownNames (list), juce::StringArray ("Bright Brass", "Brushed Bell"));
}

TEST_F (CommunityList_, ADeleteAfterTheListChangedDeletesTheAskedPatchOrNothing)
{
    processor->setTripKey ("mine");
    addThree();
    auto& list = openList<MacCommunityListComponent> (3);

    // Sorted while the question is open: "Dark Pad" moved from row 1 to row 2.
    dynamic_cast<juce::Button*> (deleteButtonAt (list, 1))->triggerClick();
    auto* alert = waitForAlert();
    // The question was asked about row 1. After this sort that row holds "Brushed Bell", so a
    // delete that had kept the row number would take the wrong patch.
    list.getTable().getHeader().columnClicked (1, {});
    runMessageLoop (30);
    ASSERT_EQ (shownNames (list), juce::StringArray ("Bright Brass", "Brushed Bell", "Dark Pad"));
    answer (*alert, 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shownNames (list).size() == 2; }));
    EXPECT_EQ (shownNames (list), juce::StringArray ("Bright Brass", "Brushed Bell"));
    // Closes the alert that reports the outcome, so that the next waitForAlert finds the new
    // question.
    answer (*waitForAlert(), 1);

    // Filtered out while the question is open: nothing is deleted.
    dynamic_cast<juce::Button*> (deleteButtonAt (list, 0))->triggerClick();
    alert = waitForAlert();
    // "Bright Brass" does not contain "bell" in its name, author or comment, so the patch asked
    // about is no longer among the rows when Yes is pressed.
    type (list.getSearchBox(), "bell");
    answer (*alert, 1);
    runMessageLoop (200);
    list.getClearButton().triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (shownNames (list), juce::StringArray ("Bright Brass", "Brushed Bell"));
    // The single request is the one for "Dark Pad". The second Yes sent none, which the unchanged
    // rows alone would not prove.
    EXPECT_EQ (requestsTo ("DELETE", "/delete/"), 1);
}

TEST_F (CommunityList_, AFailedDownloadShowsItsErrorAndLoadsNothing)
{
    addThree();
    // The server replies with an empty body for "Dark Pad", so the request itself succeeds and the
    // missing content has to be noticed by its size.
    server.addRule ({ { "path", "/files/patches/u2" }, { "body", "" } });
    auto& list = openList<MacCommunityListComponent> (3);
    const auto before = processor->getCurrentProgramName();
    list.getTable().selectRow (1);
    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Download Error");
    EXPECT_EQ (alert->getMessageLabel().getText(), "Downloaded size was 0.");
    EXPECT_EQ (processor->getCurrentProgramName(), before);
}

TEST_F (CommunityList_, EscapeAfterAuditionsRestoresTheProgramAndItsHostValues)
{
    addThree();
    auto& list = openList<MacCommunityListComponent> (3);
    auto* parameter = processor->getParameters()[3];
    const auto nameBefore = processor->getProgramName (processor->getCurrentProgram());
    const float valueBefore = parameter->getValue();
    // No browser opened by an editor takes the backup here, so the test takes it itself. This
    // comes before the parameter is moved below, so the backup holds the value that Escape must
    // bring back.
    ProgramBrowsing::begin (*processor);

    // The auditioned patches carry another value for the parameter.
    server.reset();
    // Picks a value far from the old one: above 0.5 it becomes 0.1, otherwise 0.9. The patches are
    // then added again while it is set, and the old value is put back before the auditions.
    parameter->setValueNotifyingHost (valueBefore > 0.5f ? 0.1f : 0.9f);
    addThree();
    parameter->setValueNotifyingHost (valueBefore);

    selectAndWait (list, 0);
    selectAndWait (list, 2);
    // Proves that the auditions moved the parameter. Without this, the check after Escape would
    // also pass if nothing had ever been changed.
    EXPECT_NE (parameter->getValue(), valueBefore);

    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (processor->browsingBackupActive.load());
    EXPECT_NEAR (parameter->getValue(), valueBefore, 1e-6);
    EXPECT_EQ (processor->getCurrentProgramName(), nameBefore);
}

TEST_F (CommunityList_, TheSelectedPatchOrNothingWhenRowsMoveBeforeItsDownloadArrives)
{
    struct Case
    {
        const char* what;
        // Runs after the row is selected and before its file arrives. It receives the fixture too,
        // as typing and a new fetch need more than the list.
        std::function<void (CommunityList_&, CommunityList&)> change;
        juce::String loaded;    // "" = nothing loaded
        juce::String selected;
    };
    // Where the patch stays listed, it must be loaded and remain selected at its new row. Where
    // the filter drops it, the late download must be ignored and no other row may take over the
    // selection.
    const Case cases[] = {
        { "sort", [] (CommunityList_&, CommunityList& l) { l.getTable().getHeader().columnClicked (1, {}); },
          "Dark Pad", "Dark Pad" },
        { "filter keeps it", [] (CommunityList_& t, CommunityList& l) { t.type (l.getSearchBox(), "a"); },
          "Dark Pad", "Dark Pad" },
        { "filter drops it", [] (CommunityList_& t, CommunityList& l) { t.type (l.getSearchBox(), "bell"); },
          "", "<none>" },
        { "fetch", [] (CommunityList_& t, CommunityList&) {
              // The new list has a patch in front and "Dark Pad" last.
              juce::Array<juce::var> records { record ({ "New One", "u9" }), record (t.three[0]), record (t.three[2]),
                                               record (t.three[1]) };
              t.server.addRule ({ { "path", "/patches" }, { "body", juce::JSON::toString (juce::var (records)) } });
              // Moves the clock on by the full five minutes, as fetchPatchListIfDue would
              // otherwise not fetch and the new list would never come in.
              t.fakeNow += 300000;
              t.processor->fetchPatchListIfDue();
          },
          "Dark Pad", "Dark Pad" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.reset();
        addThree();
        // An earlier case leaves its text in the processor's filter, which would hide rows from
        // the next one.
        processor->setPatchFilter ({});
        fakeNow += 300000;
        // The file's reply is held back until the change is complete (a new list in).
        server.addRule ({ { "path", "/files/patches/u2" }, { "hold", "u2" }, { "body", programText ("Dark Pad") } });
        auto& list = openList<MacCommunityListComponent> (3);
        const auto before = processor->getCurrentProgramName();

        list.getTable().selectRow (1);   // "Dark Pad"
        c.change (*this, list);
        // First the fetch thread has to finish, then its posted messages have to be delivered.
        // Only after both are the new rows in place, and only then may the held file go out.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! processor->fetchThread.isThreadRunning(); }));
        ASSERT_TRUE (zor::test::deliverPostedMessages());
        server.release ("u2");
        ASSERT_TRUE (settleOnline());
        // Following the patch to its new row must not download it again, although the selection is
        // set anew there.
        EXPECT_EQ (requestsTo ("GET", "/files/"), 1);

        // No backup is held in this test, so the processor gives the name of the loaded program
        // and not that of a backup.
        EXPECT_EQ (processor->getCurrentProgramName(), c.loaded.isEmpty() ? before : c.loaded);
        EXPECT_EQ (selectedName (list), c.selected);
        lists.clear();
    }
}

TEST_F (CommunityList_, MobileButtonsConfirmAndCancel)
{
    addThree();
    const auto nameBefore = processor->getCurrentProgramName();
    ProgramBrowsing::begin (*processor);
    auto& list = openList<IphoneCommunityListComponent> (3, { 0, 24, 568, 296 });
    EXPECT_EQ (list.getOkButton().getButtonText(), "OK");
    EXPECT_EQ (list.getCancelButton().getButtonText(), "Cancel");
    // The bounds are relative to the list, not to the place given above. 284 is half the width of
    // 568, and the button ends at 480 + 72 = 552, which leaves 16 pixels to the right edge.
    EXPECT_EQ (list.getOkButton().getBounds(), juce::Rectangle<int> (284 + 196, 8, 72, 24));

    selectAndWait (list, 0);
    // The handler is called directly, so its effect is complete on return and no message loop is
    // needed.
    list.buttonClicked (&list.getCancelButton());
    EXPECT_EQ (processor->getCurrentProgramName(), nameBefore);
    EXPECT_FALSE (processor->browsingBackupActive.load());

    // Cancel used up the first backup, so a new one is needed before OK can be tried.
    ProgramBrowsing::begin (*processor);
    selectAndWait (list, 2);
    list.buttonClicked (&list.getOkButton());
    EXPECT_FALSE (processor->browsingBackupActive.load());
    // With the backup gone the processor names the program itself, so this shows that OK kept the
    // auditioned patch from row 2.
    EXPECT_EQ (processor->getCurrentProgramName(), "Brushed Bell");
}
