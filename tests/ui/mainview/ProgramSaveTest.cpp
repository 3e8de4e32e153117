// Saving the current program to a ".zorprog" file through the file-chooser seam.

#include "MainViewTestSupport.h"

#include "engine/ZorCore.h"
#include "platform/FileChooser.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"

#include <unistd.h>

using namespace mainview_test;

// Each unsafe character is replaced singly, so the length is kept: "A/B*?" becomes "A_B__". Dots
// and spaces stay, and an empty name leaves just the extension.
TEST (ProgramFileName, UnsafeCharactersBecomeUnderscores)
{
    struct Case { const char* name; const char* file; };
    for (const auto& c : { Case { "A/B*?", "A_B__.zorprog" }, Case { "", ".zorprog" },
                           Case { "back\\slash", "back_slash.zorprog" }, Case { "Plain Lead", "Plain Lead.zorprog" },
                           Case { "../up", ".._up.zorprog" } })
        EXPECT_EQ (MainComponentBase::programFileName (juce::String::fromUTF8 (c.name)), c.file) << c.name;
}

namespace
{
// Answers every chooser request with `answer` and remembers the request.
struct StubChooser
{
    // The handler captures this object, so the destructor has to remove it before the object goes.
    // It answers within the request itself, which lets a test check the outcome as soon as
    // saveCurrentProgram() returns.
    explicit StubChooser (juce::File a) : answer (a)
    {
        zor::platform::setFileChooserHandler ([this] (const zor::platform::FileChooserRequest& r,
                                                      zor::platform::FileChooserCallback callback) {
            request = r;
            ++requests;
            callback (answer);
        });
    }
    ~StubChooser() { zor::platform::setFileChooserHandler ({}); }

    juce::File answer;
    zor::platform::FileChooserRequest request;
    int requests = 0;
};

class ProgramSave : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        // createTempFile only picks an unused name; the folder exists after the next call.
        folder = juce::File::createTempFile ("zor-save-test");
        folder.createDirectory();
        savedName = juce::String (proc().engine->program.name);
        // This name needs cleaning for a file name but must stay intact inside the XML, so one
        // save can show both.
        proc().engine->setProgramName ("Lead A/B*?");
    }
    void TearDown() override
    {
        // The engine belongs to the suite's shared processor, so its name is put back for the next
        // test.
        proc().engine->setProgramName (savedName.toStdString());
        folder.deleteRecursively();
        MainViewTest::TearDown();
    }

    juce::File folder;
    juce::String savedName;
};
} // namespace

TEST_F (ProgramSave, WritesTheProgramXmlOverAnExistingFile)
{
    const auto target = folder.getChildFile ("mine.zorprog");
    target.replaceWithText ("old contents");
    StubChooser chooser (target);

    view->saveCurrentProgram();
    // The checks below read the recorded request, which is meaningful only if the chooser was
    // asked.
    ASSERT_EQ (chooser.requests, 1);
    EXPECT_EQ (chooser.request.mode, zor::platform::FileChooserRequest::Mode::save);
    EXPECT_EQ (chooser.request.title, "Choose a file to save...");
    EXPECT_EQ (chooser.request.patterns, "*.zorprog");
    EXPECT_EQ (chooser.request.initialLocation,
               juce::File::getCurrentWorkingDirectory().getChildFile ("Lead A_B__.zorprog"));

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZORState")) << text.substring (0, 80);
    EXPECT_TRUE (text.endsWith ("\r\n"));
    auto tree = juce::parseXML (text);
    ASSERT_NE (tree, nullptr);
    auto* md5 = ProgramXml::findPath (*tree, { "CurrentProgram", "ZORProgram", "PatchMD5" });
    ASSERT_NE (md5, nullptr);
    // The digest is recomputed from the file as parsed back, so it must match what was really
    // written, not just the program in memory.
    EXPECT_EQ (md5->getAllSubText(), computePatchMD5 (*tree));
    EXPECT_EQ (ProgramXml::findPath (*tree, { "CurrentProgram", "ZORProgram", "Name" })->getAllSubText(), "Lead A/B*?");
    EXPECT_EQ (alertOver (*view), nullptr);
    // Nothing is left beside the target.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counted again with hidden files included, so a leftover dot file would be found too.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (ProgramSave, CancellingWritesNothingAtTheChosenPlace)
{
    // An empty File is the chooser's answer for a cancelled dialog. The braces matter: with
    // parentheses the line would declare a function.
    StubChooser chooser { juce::File() };
    view->saveCurrentProgram();
    EXPECT_EQ (chooser.requests, 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    EXPECT_EQ (alertOver (*view), nullptr);
}

TEST_F (ProgramSave, AFailedMoveLeavesTheOldFileAndSaysSo)
{
    const auto target = folder.getChildFile ("mine.zorprog");
    target.replaceWithText ("old contents");

    // The temporary file is gone by the time the chooser answers (a cleaned temporary folder).
    // The program's name is this process's own: other test processes save programs into the
    // same temporary folder meanwhile, and theirs are left alone.
    const auto name = "Lead " + juce::String ((int) ::getpid());
    proc().engine->setProgramName (name.toStdString());
    // The handler captures locals by reference, so it is removed right after the save, before they
    // go out of scope.
    zor::platform::setFileChooserHandler ([&] (const zor::platform::FileChooserRequest& request,
                                               zor::platform::FileChooserCallback callback) {
        juce::ignoreUnused (request);
        // The save writes its temporary file into a folder matching this pattern, under the
        // program's file name. Deleting it before the callback runs means the move to the target
        // has no source.
        auto temporaries = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .findChildFiles (juce::File::findDirectories, false, "temp_*.ZORState");
        for (auto& f : temporaries)
            f.getChildFile (MainComponentBase::programFileName (name)).deleteFile();
        callback (target);
    });
    view->saveCurrentProgram();
    zor::platform::setFileChooserHandler ({});

    // The old contents survive only if the target is not deleted before the move has succeeded.
    EXPECT_EQ (target.loadFileAsString(), "old contents");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    auto* alert = alertOver (*view);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Failed to save file");
    EXPECT_EQ (alert->getMessageLabel().getText(), "Failed to save file. Please choose a different name and retry.");
}

TEST_F (ProgramSave, AChosenFolderIsRefusedAndKept)
{
    // The folder carries a program file's name and has something in it, so replacing whatever lies
    // at the chosen path would lose data and be noticed below.
    const auto target = folder.getChildFile ("a folder.zorprog");
    target.createDirectory();
    target.getChildFile ("inside").replaceWithText ("kept");
    StubChooser chooser (target);
    view->saveCurrentProgram();
    EXPECT_EQ (target.getChildFile ("inside").loadFileAsString(), "kept");
    auto* alert = alertOver (*view);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Failed to save file");
}
