#include "processor/UserPresets.h"

#include <gtest/gtest.h>

#include <chrono>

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
    EXPECT_LT (seconds, 5.0);
}

TEST (UserPresets, AMissingFolderFindsNothing)
{
    juce::XmlElement presets ("UserPresets");
    presets.createNewChildElement ("Stale");
    UserPresets::scan (juce::File ("/nonexistent/zor/sounds"), presets);
    EXPECT_EQ (presets.getNumChildElements(), 0);
}
