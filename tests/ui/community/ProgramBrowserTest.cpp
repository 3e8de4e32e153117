// The desktop program browser: its two modes, the close button, Overwrite and program changes
// by MIDI while it is open.

#include "CommunityTestSupport.h"

#include "ui/browsers/MacCommunityListComponent.h"
#include "ui/browsers/MacPresetListComponent.h"
#include "ui/browsers/MacProgramListComponent.h"

using namespace community_test;

namespace
{
// Adds the browser's two entry points to the shared fixture: opening it in either mode through the
// editor, and feeding the processor a program change as a host would.
class ProgramBrowser : public CommunityFixture
{
public:
    // The reference is to the browser that the editor currently shows, so it may be used only
    // until the browser closes, whether by showProgramList (false, ...), X, Escape or a confirmed
    // choice. The null check is an EXPECT because ASSERT can't be used in a function that returns
    // a value.
    MacProgramListComponent& open (bool writeMode)
    {
        editor->showProgramList (true, writeMode);
        auto* browser = editor->getDesktopProgramList();
        EXPECT_NE (browser, nullptr);
        return *browser;
    }

    // `program` must be a MIDI data byte, 0 to 127. The call to handleDeferredWork follows the
    // audio block directly, so a test can check the current program straight afterwards without
    // running the message loop.
    void sendProgramChange (int program)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Status 0xc0 is a program change on channel 1 and has just one data byte, hence the event
        // length of 2: program 20 is sent as c0 14, at the first sample of the block.
        const juce::uint8 bytes[] = { 0xc0, static_cast<juce::uint8> (program) };
        midi.addEvent (bytes, 2, 0);
        processor->processBlock (buffer, midi);
        processor->handleDeferredWork();
    }
};
} // namespace

TEST_F (ProgramBrowser, TheTwoModes)
{
    // What differs between the modes. Write mode has no Folder tab, so Community is index 1 there
    // and index 2 in browse mode; only browse mode holds a backup of the program.
    struct Case
    {
        bool writeMode;
        juce::StringArray tabs;
        juce::String title;
        bool overwriteVisible;
        bool backup;
    };
    const Case cases[] = {
        { false, { "Preset", "Folder", "Community" }, "Select a program", false, true },
        { true, { "Preset", "Community" }, "Write a program", true, false },
    };
    for (auto& c : cases)
    {
        auto& browser = open (c.writeMode);
        // The heights must add up: a 48-high title strip and 840 for the tabs make the full 888.
        EXPECT_EQ (browser.getBounds(), juce::Rectangle<int> (0, 0, 1752, 888));
        EXPECT_EQ (browser.getTabs().getTabNames(), c.tabs);
        EXPECT_EQ (browser.getTabs().getTabBarDepth(), 48);
        EXPECT_EQ (browser.getTabs().getBounds(), juce::Rectangle<int> (0, 48, 1752, 840));
        EXPECT_EQ (browser.getTabs().getCurrentTabIndex(), 0);
        EXPECT_EQ (browser.getTabs().getTabBackgroundColour (0), juce::Colour (0xffd3d3d3));
        EXPECT_EQ (browser.getTitleLabel().getText(), c.title);
        EXPECT_EQ (browser.getTitleLabel().getBounds(), juce::Rectangle<int> (48, 8, 1528, 32));
        EXPECT_EQ (browser.getCloseButton().getButtonText(), "X");
        EXPECT_EQ (browser.getCloseButton().getBounds(), juce::Rectangle<int> (8, 8, 32, 32));
        EXPECT_EQ (browser.getCloseButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff5c71a4));
        EXPECT_EQ (browser.getOverwriteButton().isVisible(), c.overwriteVisible);
        EXPECT_EQ (browser.getOverwriteButton().getBounds(), juce::Rectangle<int> (1584, 8, 120, 32));
        EXPECT_EQ (browser.getOverwriteButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff950101));
        EXPECT_EQ (processor->browsingBackupActive.load(), c.backup);
        EXPECT_NE (browser.getCommunityList(), nullptr);

        // Painted: the panel colour around the title, the close button's colour.
        const auto image = browser.createComponentSnapshot ({ 0, 0, 1752, 48 }, true, 1.0f);
        // The title label starts at y 8, so y 4 is bare panel above it.
        EXPECT_EQ (image.getPixelAt (1000, 4), juce::Colour (0xff323e44));
        // The close button covers 8 to 40 both ways, which puts (24, 24) at its centre. Comparing
        // the hue alone leaves room for shading of the button's colour.
        EXPECT_NEAR (image.getPixelAt (24, 24).getHue(), juce::Colour (0xff5c71a4).getHue(), 0.02f);
        editor->showProgramList (false, false);
    }
}

TEST_F (ProgramBrowser, OverwriteTakesTheBankRowWhileTheCommunityTabIsShown)
{
    // A known name in slot 5 lets the alert's whole text be checked, including the slot number
    // padded to three digits: "005:Slot Five".
    processor->changeProgramName (5, "Slot Five");
    auto& browser = open (true);
    auto& bank = browser.getPresetList()->getTable();
    bank.selectRow (5);
    // The bank row was selected before the tab change and must survive it, since Overwrite takes
    // its target from the bank table even when that table is hidden.
    browser.getTabs().setCurrentTabIndex (1);
    ASSERT_EQ (browser.getTabs().getCurrentTabName(), "Community");

    browser.buttonClicked (&browser.getOverwriteButton());
    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Write a program");
    EXPECT_EQ (alert->getMessageLabel().getText(),
               "Are you sure to overwrite?\n\n" + processor->getCurrentProgramName() + " >> 005:Slot Five");
    // Read before the answer, because confirming makes slot 5 the current program and the name has
    // to be compared with the one written there.
    const auto current = processor->getCurrentProgramName();
    answer (*alert, 1);
    EXPECT_EQ (processor->getProgramName (5), current);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
}

TEST_F (ProgramBrowser, OverwriteWithoutABankRowDoesNothing)
{
    auto& browser = open (true);
    browser.getPresetList()->getTable().deselectAllRows();
    browser.buttonClicked (&browser.getOverwriteButton());
    // Gives a late alert time to appear; without this the null check below could pass too early.
    runMessageLoop (50);
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_NE (editor->getDesktopProgramList(), nullptr);
}

TEST_F (ProgramBrowser, XAfterOnlineAuditionsBringsBackTheProgramAndItsHostValues)
{
    auto* parameter = processor->getParameters()[3];
    const float valueBefore = parameter->getValue();
    const auto nameBefore = processor->getCurrentProgramName();
    // The uploaded program is made from the processor's state, so the parameter is moved before
    // addPatch and put back after it. The two settings lie at least 0.4 apart (0.5 becomes 0.9,
    // 0.6 becomes 0.1), well over the 0.1 that the wait below looks for.
    parameter->setValueNotifyingHost (valueBefore > 0.5f ? 0.1f : 0.9f);
    addPatch ({ "Online One", "u1" });
    parameter->setValueNotifyingHost (valueBefore);

    auto& browser = open (false);
    auto* list = browser.getCommunityList();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list->getNumRows() == 1; }));
    browser.getTabs().setCurrentTabIndex (2);
    list->getTable().selectRow (0);
    // Selecting the row is enough to load the online program; the moved parameter shows that the
    // audition has really taken place before X is pressed.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (parameter->getValue() - valueBefore) > 0.1f; }));

    browser.buttonClicked (&browser.getCloseButton());
    EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
    EXPECT_FALSE (processor->browsingBackupActive.load());
    EXPECT_NEAR (parameter->getValue(), valueBefore, 1e-6);
    EXPECT_EQ (processor->getCurrentProgramName(), nameBefore);
}

TEST_F (ProgramBrowser, MidiProgramChangesWaitInBrowseModeAndWorkInWriteMode)
{
    ASSERT_TRUE (processor_test::waitForWaveTables (*processor));
    processor->setPlayConfigDetails (0, 2, 44100.0, 256);
    processor->prepareToPlay (44100.0, 256);
    // Set alike for both cases, so that the browser's mode is the only difference between them.
    processor->midiProgramChangeFilter.store (false);

    struct Case { bool writeMode; int expected; };
    for (auto c : { Case { false, 0 }, Case { true, 20 } })
    {
        // Starting from program 0 gives the results their meaning: 0 says the change to 20 was not
        // carried out while browsing, 20 says it was.
        processor->setCurrentProgram (0);
        open (c.writeMode);
        sendProgramChange (20);
        EXPECT_EQ (processor->getCurrentProgram(), c.expected) << (c.writeMode ? "write" : "browse");
        editor->showProgramList (false, false);
    }
}

// Confirming an online row before its program has arrived (the reply comes late): the browser
// shows "Loading...", keeps the backup and still cancels; it confirms when the program arrives,
// and a failed download is reported with the browser left open and the backup kept.
TEST_F (ProgramBrowser, AConfirmationBeforeTheDownloadArrivedEndsWithThatProgramOrTheError)
{
    enum Ending { arrives, fails, cancelledMeanwhile };
    struct Case
    {
        const char* what;
        Ending ending;
    };
    const Case cases[] = { { "the program arrives", arrives },
                           { "the download fails", fails },
                           { "Escape while it loads", cancelledMeanwhile } };

    // Reads the name out of a newly made program XML, and so tells which program is loaded apart
    // from what getCurrentProgramName reports.
    const auto enginePlays = [this] {
        return ZorAudioProcessor::getProgramElementText (*processor->createCurrentProgramXml(), "Name");
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.reset();
        addPatch ({ "Bright Brass", "u1" });
        addPatch ({ "Dark Pad", "u2" });
        // Only the second patch's file is held back, which leaves time to confirm before it
        // arrives. An empty body stands for the failed download.
        server.addRule ({ { "path", "/files/patches/u2" }, { "delay", 0.4 },
                          { "body", c.ending == fails ? juce::String() : programText ("Dark Pad") } });
        fakeNow += 300000;
        const auto before = enginePlays();

        auto& browser = open (false);
        auto* list = browser.getCommunityList();
        // A fresh list each time: no program of an earlier round is kept in it.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return requestsTo ("GET", "/patches") == 1 && list->getNumRows() == 2; }));
        runMessageLoop (50);
        browser.getTabs().setCurrentTabIndex (2);

        list->getTable().selectRow (1);
        list->returnKeyPressed (1); // at once: the reply is still on its way
        EXPECT_TRUE (processor->browsingBackupActive.load());
        EXPECT_EQ (enginePlays(), before);
        EXPECT_EQ (editor->getDesktopProgramList(), &browser);
        EXPECT_TRUE (list->isWaitingForConfirmedPatch());
        EXPECT_TRUE (list->getLoadingLabel().isVisible());
        EXPECT_EQ (list->getLoadingLabel().getText(), "Loading...");

        if (c.ending == cancelledMeanwhile)
        {
            EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
            ASSERT_TRUE (settleOnline()); // the late reply finds no list
            EXPECT_FALSE (processor->browsingBackupActive.load());
            EXPECT_EQ (enginePlays(), before);
            continue;
        }

        // Either outcome ends the wait: a closed browser means success, an alert means the
        // download failed.
        runMessageLoopUntil ([&] { return editor->getDesktopProgramList() == nullptr || topAlert() != nullptr; });
        // Selecting the row asked for the file and Return must not ask again, so one request
        // serves both.
        EXPECT_EQ (requestsTo ("GET", "/files/"), 1) << "the confirmation waits for the download already asked for";
        if (c.ending == arrives)
        {
            EXPECT_EQ (editor->getDesktopProgramList(), nullptr);
            EXPECT_FALSE (processor->browsingBackupActive.load());
            EXPECT_EQ (enginePlays(), "Dark Pad");
            EXPECT_EQ (processor->getCurrentProgramName(), "Dark Pad");
        }
        else
        {
            auto* alert = topAlert();
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->getTitleLabel().getText(), "Download Error");
            answer (*alert, 1);
            EXPECT_EQ (editor->getDesktopProgramList(), &browser);
            EXPECT_TRUE (processor->browsingBackupActive.load());
            EXPECT_EQ (enginePlays(), before);
            EXPECT_FALSE (list->isWaitingForConfirmedPatch());
            EXPECT_FALSE (list->getLoadingLabel().isVisible());
            // The failure left the browser open; it is closed here so that the next round starts
            // with a new one.
            browser.buttonClicked (&browser.getCloseButton());
        }
    }
}
