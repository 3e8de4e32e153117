// The folder list: its rows follow the user-preset folder from one opening to the next,
// selecting auditions, confirming loads fully without touching the program number, and rows
// outside the list do nothing.

#include "BrowserTestSupport.h"

namespace browser_test
{
namespace
{
// Checks the list of user presets against real files that each test writes into the user-preset
// folder. Tests write their presets first and build the list afterwards, because the rows are
// collected when the list is constructed. They then read the rows back through
// getProcessorPresets, or select and confirm rows and look at the engine's program name, the host
// values and the recorded listener calls. The folder is state shared between tests, so it is
// removed before and after each one.
struct FolderList : BrowserFixture
{
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Presets left by an earlier run would add rows and break the exact row counts, so a test
        // starts with no folder.
        UserPresets::getFolder().deleteRecursively();
    }

    void TearDown() override
    {
        UserPresets::getFolder().deleteRecursively();
        BrowserFixture::TearDown();
    }

    static juce::StringArray rowNames (MacUserPresetListComponent& list)
    {
        juce::StringArray names;
        for (int i = 0; i < list.getNumRows(); ++i)
            names.add (ZorAudioProcessor::getProgramElementText (*list.getProcessorPresets()->getChildElement (i), "Name"));
        // Sorted here with case taken into account, so tests that ask only which presets are
        // listed do not depend on the order of the rows.
        names.sort (false);
        return names;
    }
};

// Accent-coloured text pixels in the name cell of `row`.
int textPixels (const juce::Image& image, int row)
{
    int n = 0;
    // 40 pixels lie above row 0 and each row is 40 high; 4 pixels are left out at the top and
    // bottom of the row. Row 1 is scanned from y = 84 to 115.
    for (int y = 40 + row * 40 + 4; y < 40 + row * 40 + 36; ++y)
        for (int x = 8; x < 480; ++x)
            n += zor::test::near (image.getPixelAt (x, y), juce::Colour (BrowserRows::accentColour), 10) ? 1 : 0;
    return n;
}
} // namespace

TEST_F (FolderList, RowsAreSortedByNameIgnoringCaseWhateverTheFilesOrder)
{
    // File names in another order than the program names, one in a sub-folder.
    writeUserPreset (p(), "1.xml", "delta");
    writeUserPreset (p(), "2.xml", "Bravo");
    writeUserPreset (p(), "3.xml", "alpha");
    UserPresets::getFolder().getChildFile ("sub").createDirectory();
    writeUserPreset (p(), "sub/0.xml", "Charlie");
    // Equal to "Bravo" when case is ignored. A case-sensitive sort would put "BRAVO" first, ahead
    // even of "alpha", so the expected order tells the two apart.
    writeUserPreset (p(), "4.xml", "BRAVO");

    MacUserPresetListComponent list (processor.get());
    juce::StringArray shown; // top to bottom, as the rows show them
    for (int row = 0; row < list.getNumRows(); ++row)
        shown.add (ZorAudioProcessor::getProgramElementText (*list.getProcessorPresets()->getChildElement (row), "Name"));
    EXPECT_EQ (shown.joinIntoString (","), "alpha,Bravo,BRAVO,Charlie,delta");
}

TEST_F (FolderList, RowsAreThePresetsFoundWhenTheListIsBuilt)
{
    auto a = writeUserPreset (p(), "A.xml", "Alpha");
    writeUserPreset (p(), "B.xml", "Bravo");
    {
        MacUserPresetListComponent list (processor.get());
        EXPECT_EQ (list.getTable().getNumRows(), 2);
        EXPECT_EQ (rowNames (list).joinIntoString (","), "Alpha,Bravo");
    }

    a.deleteFile();
    writeUserPreset (p(), "C.xml", "Charlie");
    // A file that is not a preset must not add a row: the count stays at 2, for Bravo and Charlie.
    UserPresets::getFolder().getChildFile ("notes.txt").replaceWithText ("not a program");
    MacUserPresetListComponent list (processor.get());
    EXPECT_EQ (list.getTable().getNumRows(), 2);
    EXPECT_EQ (rowNames (list).joinIntoString (","), "Bravo,Charlie");
}

TEST_F (FolderList, SelectingAuditionsAndReturnLoadsWithoutChangingTheProgramNumber)
{
    writeUserPreset (p(), "Solo.xml", "Solo Preset");
    p().setCurrentProgram (6);
    const auto host = hostValues();

    MacUserPresetListComponent list (processor.get());
    ASSERT_EQ (list.getNumRows(), 1);
    RecordingListener listener;
    p().addListener (&listener);

    list.getTable().selectRow (0);
    EXPECT_EQ (engineName(), "Solo Preset");
    EXPECT_EQ (hostValues(), host) << "an audition leaves the host parameters";
    EXPECT_TRUE (listener.calls.isEmpty());

    list.returnKeyPressed (0); // no editor: nothing to close
    EXPECT_EQ (engineName(), "Solo Preset");
    EXPECT_EQ (p().getCurrentProgram(), 6);
    EXPECT_TRUE (listener.calls.contains ("currentProgramDataChanged"));
    EXPECT_FALSE (listener.calls.contains ("currentProgramChanged 6"));
    p().removeListener (&listener);
}

TEST_F (FolderList, RowsOutsideTheListDoNothing)
{
    writeUserPreset (p(), "One.xml", "One");
    MacUserPresetListComponent list (processor.get());
    const auto name = engineName();
    RecordingListener listener;
    p().addListener (&listener);

    // With one preset the only valid row is 0, so 1 is the first index past the end.
    for (int bad : { -1, 1, 40 })
    {
        list.selectedRowsChanged (bad);
        list.returnKeyPressed (bad);
        list.cellDoubleClicked (bad, 1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &list, &list, {}, {}, {}, 2, false));
    }
    // A deselection reports -1 too.
    list.getTable().selectRow (0);
    list.getTable().deselectAllRows();

    EXPECT_EQ (listener.calls.joinIntoString ("|"), "") << "only the audition of row 0 loads, and it calls no listener";
    EXPECT_EQ (engineName(), "One");
    // Shows that the audition really replaced the engine's program, so the check above is not met
    // by the starting one.
    EXPECT_NE (name, "One");
    p().removeListener (&listener);
}

TEST_F (FolderList, APresetWithoutANameShowsAnEmptyRow)
{
    writeUserPreset (p(), "Named.xml", "Named");
    writeUserPreset (p(), "Nameless.xml", {});
    MacUserPresetListComponent list (processor.get());
    list.setSize (600, 400);
    ASSERT_EQ (list.getNumRows(), 2);

    // Where an empty name sorts is not assumed: the row is looked up, and with two rows 1 -
    // nameless is the other one.
    const int nameless = ZorAudioProcessor::getProgramElementText (*list.getProcessorPresets()->getChildElement (0), "Name").isEmpty() ? 0 : 1;
    const auto image = zor::test::paint (list);
    EXPECT_EQ (textPixels (image, nameless), 0);
    EXPECT_GT (textPixels (image, 1 - nameless), 20);
}
} // namespace browser_test
