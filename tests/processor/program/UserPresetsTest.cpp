#include "processor/core/ProcessorTestSupport.h"

#include "processor/UserPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct PresetFolder
{
    juce::File root = juce::File::createTempFile ("presets");

    PresetFolder() { root.createDirectory(); }
    ~PresetFolder() { root.deleteRecursively(); }

    void write (const juce::String& path, const juce::String& text) const
    {
        auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText (text, false, false, nullptr));
    }

    void link (const juce::String& path, const juce::File& target) const
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), root.getChildFile (path).getFullPathName().toRawUTF8()), 0);
    }
};

juce::String preset (const juce::String& name, const juce::String& rootTag = "ZORState", const juce::String& current = "CurrentProgram")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + rootTag + "><" + current + "><ZORProgram><Name>" + name
           + "</Name></ZORProgram></" + current + "></" + rootTag + ">\r\n";
}

// A preset of exactly `bytes` bytes: `name`, then `filler` repeated in its comment, then
// spaces to make up the size.
juce::String presetOfSize (const juce::String& name, juce::int64 bytes, const std::string& filler = " ")
{
    const std::string head = "<ZORState><CurrentProgram><ZORProgram><Name>" + name.toStdString() + "</Name><Comment>";
    const std::string tail = "</Comment></ZORProgram></CurrentProgram></ZORState>";
    std::string text = head;
    while ((juce::int64) (text.size() + filler.size() + tail.size()) <= bytes)
        text += filler;
    text += tail;
    text.append ((size_t) (bytes - (juce::int64) text.size()), ' ');
    return juce::String (text);
}

// Bytes this thread has read from files and pipes so far.
juce::int64 bytesReadByThisThread()
{
    std::ifstream io ("/proc/thread-self/io");
    std::string key;
    juce::int64 value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

int countLines (const std::string& text)
{
    return (int) std::count (text.begin(), text.end(), '\n');
}

juce::StringArray names (const juce::XmlElement& presets)
{
    juce::StringArray result;
    for (auto* p : presets.getChildIterator())
        result.add (p->getChildElement (0)->getChildElement (0)->getChildElement (0)->getAllSubText());
    result.sort (false);
    return result;
}
}

TEST (UserPresets, FoundAtAnyDepthAndOnlyProgramRootsCount)
{
    PresetFolder folder;
    folder.write ("Top.xml", preset ("Top"));
    folder.write ("Brass/Trumpets/Deep.xml", preset ("Deep"));
    folder.write ("Upper/CASE.XML", preset ("Upper"));
    folder.write (".hidden.xml", preset ("Hidden"));
    folder.write ("Other/case.xml", preset ("OtherCase", "ZORState", "currentPROGRAM"));
    folder.write ("Bank.xml", "<Programs>" + preset ("InBank").fromFirstOccurrenceOf ("\r\n\r\n", false, false) + "</Programs>");
    folder.write ("lower.xml", preset ("Lower", "zorstate"));
    folder.write ("Incomplete.xml", "<ZORState><CurrentProgram/></ZORState>");
    folder.write ("NotXml.xml", "this is not xml");
    folder.write ("Program.zorprog", preset ("NotAnXmlName"));
    folder.write ("Evil.xml", "<!DOCTYPE ZORState [<!ENTITY x SYSTEM \"/etc/passwd\">]>" + preset ("Evil"));

    juce::XmlElement presets ("UserPresets");
    presets.createNewChildElement ("Stale");
    testing::internal::CaptureStderr();
    UserPresets::scan (folder.root, presets);
    const auto printed = testing::internal::GetCapturedStderr();

    // ".XML" counts where the file system ignores case, as it would on a Mac.
    EXPECT_EQ (names (presets).joinIntoString (","),
               juce::File::areFileNamesCaseSensitive() ? "Deep,Hidden,OtherCase,Top" : "Deep,Hidden,OtherCase,Top,Upper");
    // Only the refused file is reported; ordinary non-presets are skipped silently.
    EXPECT_NE (printed.find ("Evil.xml"), std::string::npos);
    EXPECT_EQ (printed.find ("NotXml"), std::string::npos);
}

// The framework keeps every element and attribute name it reads for the whole process, so a
// folder of presets of ever new names held the instrument's construction for half a minute:
// names the program does not know are left out as a preset is read.
TEST (UserPresets, APresetIsReadWithTheNamesTheProgramKnowsOnly)
{
    PresetFolder folder;
    folder.write ("Odd.xml", "<ZORState><CurrentProgram><ZORProgram kind=\"x\"><Name>Odd</Name><Unknown1><Name>No</Name></Unknown1>"
                             "<Parameters><Osc1SawLevel>1.00</Osc1SawLevel><Unknown2/></Parameters></ZORProgram>"
                             "<FXPROGRAM><Mine><FxName>ZOR Chorus</FxName></Mine></FXPROGRAM></CurrentProgram></ZORState>");

    juce::XmlElement presets ("UserPresets");
    UserPresets::scan (folder.root, presets);

    ASSERT_EQ (presets.getNumChildElements(), 1);
    EXPECT_EQ (presets.getChildElement (0)->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<ZORState><CurrentProgram><ZORProgram><Name>Odd</Name><Parameters><Osc1SawLevel>1.00</Osc1SawLevel>"
               "</Parameters></ZORProgram><fxprogram><Fx><FxName>ZOR Chorus</FxName></Fx></fxprogram>"
               "</CurrentProgram></ZORState>");
}

TEST (UserPresets, LinkCyclesDoNotHangTheScan)
{
    PresetFolder folder;
    folder.write ("A/One.xml", preset ("One"));
    folder.write ("A/B/Two.xml", preset ("Two"));
    folder.link ("A/B/BackToA", folder.root.getChildFile ("A"));
    folder.link ("A/B/BackToRoot", folder.root);
    folder.link ("Self", folder.root.getChildFile ("Self")); // dangling self-link

    const auto start = std::chrono::steady_clock::now();
    juce::XmlElement presets ("UserPresets");
    UserPresets::scan (folder.root, presets);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ (names (presets).joinIntoString (","), "One,Two");
    // A walk that followed the links would never end; no loaded machine takes a minute here.
    EXPECT_LT (seconds, 60.0);
}

TEST (UserPresets, AMissingFolderFindsNothing)
{
    juce::XmlElement presets ("UserPresets");
    presets.createNewChildElement ("Stale");
    UserPresets::scan (juce::File ("/nonexistent/zor/sounds"), presets);
    EXPECT_EQ (presets.getNumChildElements(), 0);
}

// A folder no scan may read whole: each case fills it, and the scan must skip what lies
// beyond a limit with one line for all of it, keep what lies within, and read no more
// than the limits allow.
TEST (UserPresets, WhatLiesBeyondALimitIsSkippedWithOneLine)
{
    const UserPresets::Limits limits;
    const auto size = [] (const juce::String& text) { return (juce::int64) text.getNumBytesAsUTF8(); };
    const auto small = [&] (int i) { return preset ("Small " + juce::String (i).paddedLeft ('0', 4)); };
    // The scan counts every '<' and '=' it reads, wherever it stands: marks in a comment's text
    // reach its limit in files of no more nodes than a program may hold.
    const auto tagged = presetOfSize ("Tagged", 200 * 1024, "=");
    const auto tags = (juce::int64) tagged.length() - tagged.removeCharacters ("<=").length();
    const auto large = presetOfSize ("Large", 250000);

    struct Case
    {
        const char* what;
        std::function<void (const PresetFolder&)> fill;
        int loaded, refused, leftUnread;
        bool walkCut;
        juce::int64 bytesRead;
        const char* reported; // a part of the one line
    };
    const Case cases[] {
        { "files too large or not regular",
          [&] (const PresetFolder& f) {
              f.write ("A.xml", preset ("A"));
              f.write ("Sub/B.xml", preset ("B"));
              f.write ("AtTheLimit.xml", presetOfSize ("AtTheLimit", limits.fileBytes));
              f.write ("JustOver.xml", presetOfSize ("JustOver", limits.fileBytes + 1));
              std::ofstream huge (f.root.getChildFile ("Huge.xml").getFullPathName().toStdString(), std::ios::binary);
              huge << preset ("Huge");
              huge.seekp (50 * 1024 * 1024); // sparse: no time or disk to write
              huge << "<!-- end -->";
              ASSERT_EQ (::mkfifo (f.root.getChildFile ("Pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);
          },
          3, 3, 0, false, 2 * size (preset ("A")) + limits.fileBytes, "3 files refused" },
        { "more files than a scan reads",
          [&] (const PresetFolder& f) {
              for (int i = 0; i < limits.files + 150; ++i)
                  f.write ((i % 2 == 0 ? "" : "Pack/") + juce::String (i) + ".xml", small (i));
          },
          limits.files, 0, 150, false, limits.files * size (small (0)), "150 files left unread" },
        { "more bytes than a scan reads",
          [&] (const PresetFolder& f) {
              for (int i = 0; i < 70; ++i)
                  f.write (juce::String (i) + ".xml", large);
          },
          (int) (limits.bytes / size (large)), 0, 70 - (int) (limits.bytes / size (large)), false,
          limits.bytes / size (large) * size (large), "left unread" },
        { "more marks than a scan parses",
          [&] (const PresetFolder& f) {
              for (int i = 0; i < 15; ++i)
                  f.write (juce::String (i) + ".xml", tagged);
          },
          (int) (limits.marks / tags), 0, 15 - (int) (limits.marks / tags), false, 15 * size (tagged), "left unread" },
        { "more folder entries than the walk looks at",
          [&] (const PresetFolder& f) {
              f.write ("Junk/first.txt", "");
              for (int i = 0; i < limits.entries; ++i)
                  std::ofstream (f.root.getChildFile ("Junk/" + juce::String (i) + ".txt").getFullPathName().toStdString());
          },
          0, 0, 0, true, 0, "the folder not searched to its end" },
        { "folders deeper than the walk goes",
          [&] (const PresetFolder& f) {
              f.write ("Top.xml", preset ("Top"));
              f.write (juce::String::repeatedString ("d/", 40) + "Deep.xml", preset ("Deep"));
          },
          1, 0, 0, true, size (preset ("Top")), "the folder not searched to its end" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresetFolder folder;
        c.fill (folder);

        juce::XmlElement presets ("UserPresets");
        testing::internal::CaptureStderr();
        const auto summary = UserPresets::scan (folder.root, presets);
        const auto printed = testing::internal::GetCapturedStderr();

        EXPECT_EQ (summary.loaded, c.loaded);
        EXPECT_EQ (presets.getNumChildElements(), c.loaded);
        EXPECT_EQ (summary.refused, c.refused);
        EXPECT_EQ (summary.leftUnread, c.leftUnread);
        EXPECT_EQ (summary.walkCut, c.walkCut);
        EXPECT_EQ (summary.bytesRead, c.bytesRead);
        EXPECT_LE (summary.bytesRead, limits.bytes);
        EXPECT_EQ (countLines (printed), 1) << printed;
        EXPECT_NE (printed.find (c.reported), std::string::npos) << printed;
    }
}

// The plug-in scans the folder while it is being built, on the host's thread: a folder of
// large files and more presets than a scan reads gives it the presets a scan allows, one
// line, and no more reading than the limits allow.
TEST (UserPresets, ConstructionReadsTheFolderWithinTheLimits)
{
    const UserPresets::Limits limits;
    const auto sounds = UserPresets::getFolder();
    const auto threadBytes = [] (const std::function<void()>& work) {
        const auto before = bytesReadByThisThread();
        work();
        return bytesReadByThisThread() - before;
    };

    // The first plug-in of a fresh home also writes the bank and settings that later ones
    // read: the baseline is the second.
    testing::internal::CaptureStderr();
    { ZorAudioProcessor first; }
    const auto baseline = threadBytes ([] { ZorAudioProcessor p; });
    EXPECT_EQ (testing::internal::GetCapturedStderr().find ("User presets"), std::string::npos);
    ASSERT_GE (baseline, 0);

    const auto many = [] (int i) { return preset ("Many " + juce::String (i).paddedLeft ('0', 4)); };
    ASSERT_TRUE (sounds.getChildFile ("Many").createDirectory());
    for (int i = 0; i < limits.files + 50; ++i)
        ASSERT_TRUE (sounds.getChildFile ("Many/" + juce::String (i) + ".xml").replaceWithText (many (i)));
    const auto presetBytes = (juce::int64) many (0).getNumBytesAsUTF8();
    for (int i = 0; i < 6; ++i)
    {
        std::ofstream huge (sounds.getChildFile ("Huge " + juce::String (i) + ".xml").getFullPathName().toStdString(), std::ios::binary);
        huge << preset ("Huge");
        huge.seekp ((std::streamoff) (15.8 * 1024 * 1024));
        huge << "<!-- end -->";
    }
    ASSERT_TRUE (sounds.getChildFile ("Just Over.xml").replaceWithText (presetOfSize ("Just Over", limits.fileBytes + 1)));

    testing::internal::CaptureStderr();
    juce::StringArray loaded;
    const auto withFolder = threadBytes ([&] {
        ZorAudioProcessor p;
        loaded = names (*p.userPresets);
    });
    const auto printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ (loaded.size(), limits.files);
    for (const auto& name : loaded)
        ASSERT_TRUE (name.startsWith ("Many ")) << name;
    ASSERT_NE (printed.find ("User presets"), std::string::npos) << printed;
    EXPECT_EQ (countLines (printed.substr (printed.find ("User presets"))), 1) << printed;
    EXPECT_NE (printed.find ("7 files refused"), std::string::npos) << printed;
    EXPECT_NE (printed.find ("50 files left unread"), std::string::npos) << printed;
    // The presets a scan reads, and nothing of the six large files (a few bytes of slack
    // for what else a plug-in may read).
    EXPECT_GE (withFolder - baseline, limits.files * presetBytes);
    EXPECT_LE (withFolder - baseline, limits.files * presetBytes + 4096);

    sounds.deleteRecursively();
}
