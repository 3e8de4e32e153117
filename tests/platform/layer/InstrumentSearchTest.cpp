#include "ScopedEnvironment.h"

#include "platform/AudioUnitPluginFormat.h"
#include "platform/ModuleInfoScan.h"

#include <gtest/gtest.h>

using zor::platform::AudioUnitPluginFormat;
using zor::platform::ModuleInfoScan;

namespace
{
constexpr const char* instrumentId = "AudioUnit:Synths/aumu,Zor3,Mox9";
constexpr const char* instrumentClass = "ABCDEF019182FAEB4D6F78395A6F7233"; // 'Mox9', 'Zor3'

juce::String moduleInfoNaming(const juce::String& classId, const juce::String& name)
{
    return "{\n  // written by the plug-in's build\n  \"Name\": \"Module\",\n  \"Classes\": [\n"
           "    { \"CID\": \"00000000000000000000000000000001\", \"Name\": \"Other\", },\n"
           "    { \"CID\": \""
           + classId + "\", \"Category\": \"Audio Module Class\", \"Name\": \"" + name + "\" },\n  ],\n}\n";
}

// A bundle with a module file that is never meant to be opened.
juce::File makeBundle(const juce::File& folder, const juce::String& name, const juce::String& moduleInfo = {})
{
    auto bundle = folder.getChildFile(name + ".vst3");
    bundle.getChildFile("Contents/x86_64-linux").createDirectory();
    bundle.getChildFile("Contents/x86_64-linux/" + name + ".so").replaceWithText("not a module");
    if (moduleInfo.isNotEmpty())
    {
        bundle.getChildFile("Contents/Resources").createDirectory();
        bundle.getChildFile("Contents/Resources/moduleinfo.json").replaceWithText(moduleInfo);
    }
    return bundle;
}
} // namespace

TEST(ModuleInfoScan, FindsTheNameOfTheListedClassAndNothingElse)
{
    struct Case
    {
        const char* what;
        juce::String text;
        juce::String expected;
    };
    const Case cases[] {
        { "listed, JSON5 comments and trailing commas", moduleInfoNaming(instrumentClass, "ZOR3"), "ZOR3" },
        { "listed in lower case", moduleInfoNaming(juce::String(instrumentClass).toLowerCase(), "ZOR3"), "ZOR3" },
        { "another class only", moduleInfoNaming("11111111111111111111111111111111", "ZOR3"), "" },
        { "the id as a name, not a CID", "{\"Classes\":[{\"Name\":\"ABCDEF019182FAEB4D6F78395A6F7233\"}]}", "" },
        { "unterminated", "{\"Classes\":[{\"CID\":\"ABCDEF019182FAEB4D6F78395A6F7233\",\"Name\":\"ZOR3", "" },
        { "unbalanced", "{\"Classes\":[{\"CID\":\"ABCDEF019182FAEB4D6F78395A6F7233\",\"Name\":\"ZOR3\"]}", "" },
        { "too deep", juce::String::repeatedString("[", 100) + moduleInfoNaming(instrumentClass, "ZOR3"), "" },
        { "empty", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto utf8 = c.text.toStdString();
        EXPECT_EQ(ModuleInfoScan::findClassName(utf8.data(), utf8.size(), instrumentClass), c.expected) << c.what;
    }
}

TEST(InstrumentSearch, FindsTheInstrumentByItsBundleOrItsModuleInformationWithoutLoadingAnything)
{
    // Every module here is a text file: loading any of them would fail, so a description
    // can only come from names and module information.
    const auto root = juce::File(ZOR_TEST_BINARY_DIR).getChildFile("instrument-search-test");
    root.deleteRecursively();
    const auto first = root.getChildFile("first");
    const auto second = root.getChildFile("second");
    first.createDirectory();
    second.createDirectory();
    makeBundle(first, "AAA");                                              // sorts first, no module information
    makeBundle(first, "BBB", moduleInfoNaming("22222222222222222222222222222222", "BBB"));
    makeBundle(second, "Renamed", moduleInfoNaming(instrumentClass, "ZOR3"));
    makeBundle(second, "ZOR3");

    ScopedEnvironment environment;
    environment.set(AudioUnitPluginFormat::searchPathVariable,
                    (first.getFullPathName() + ":" + second.getFullPathName()).toRawUTF8());
    environment.set("HOME", root.getFullPathName().toRawUTF8());

    AudioUnitPluginFormat format;
    const auto found = format.findVst3Description(instrumentId);
    ASSERT_TRUE(found.has_value());
    // In the second folder the instrument's own bundle name comes before the one whose
    // module information lists it.
    EXPECT_EQ(found->fileOrIdentifier, second.getChildFile("ZOR3.vst3").getFullPathName());
    EXPECT_EQ(found->name, "ZOR3");
    EXPECT_EQ(found->pluginFormatName, "VST3");
    EXPECT_EQ(found->uniqueId, AudioUnitPluginFormat::vst3UniqueIdFor(*AudioUnitPluginFormat::parseIdentifier(instrumentId)));
    EXPECT_EQ(AudioUnitPluginFormat::classIdFor(*AudioUnitPluginFormat::parseIdentifier(instrumentId)), instrumentClass);

    // Described once per process: a bundle that would now be found first changes nothing
    // while the found one exists ...
    makeBundle(first, "Listed", moduleInfoNaming(instrumentClass, "ZOR3 Listed"));
    EXPECT_EQ(format.findVst3Description(instrumentId)->fileOrIdentifier, found->fileOrIdentifier);

    // ... and when it goes, the search runs again and takes the bundle its module
    // information names, with the class name written there.
    second.getChildFile("ZOR3.vst3").deleteRecursively();
    const auto again = AudioUnitPluginFormat().findVst3Description(instrumentId);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->fileOrIdentifier, first.getChildFile("Listed.vst3").getFullPathName());
    EXPECT_EQ(again->name, "ZOR3 Listed");

    // Nothing that names the instrument: nothing found.
    first.getChildFile("Listed.vst3").deleteRecursively();
    second.getChildFile("Renamed.vst3").deleteRecursively();
    EXPECT_FALSE(AudioUnitPluginFormat().findVst3Description(instrumentId).has_value());
    root.deleteRecursively();
}
