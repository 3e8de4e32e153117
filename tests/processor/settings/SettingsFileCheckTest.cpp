#include "platform/AppGroupContainer.h"
#include "platform/CredentialStore.h"
#include "platform/PlatformServices.h"
#include "platform/SystemLanguage.h"
#include "processor/InstrumentSettings.h"
#include "processor/ProcessorStateChunk.h"
#include "processor/ZorAudioProcessor.h"
#include "readers/SettingsFileCheck.h"
#include "ui/app/StandaloneSettingsValues.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using namespace zor::platform;

namespace
{
// A processing instruction followed by text inside the root: the framework's parser steps
// over the instruction, rolls back to read the text and never comes back.
const char* const hostileSettings = "<PROPERTIES><?x?>y</PROPERTIES>";

juce::String deeplyNested (int depth)
{
    return "<PROPERTIES>" + juce::String::repeatedString ("<VALUE>", depth) + "</PROPERTIES>";
}

// The saved state as the standalone holder keeps it: a block of 110 bytes in all whose
// count makes the framework's decoder ask for 2^64 - 1 bytes.
const char* const bogusBlockSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"filterState\" val=\"-1.AAAA\"/>\n</PROPERTIES>";

juce::String withValue (const juce::String& name, const juce::String& text)
{
    juce::XmlElement properties ("PROPERTIES");
    auto* value = properties.createNewChildElement ("VALUE");
    value->setAttribute ("name", name);
    value->setAttribute ("val", text);
    return properties.toString();
}

// A settings file of `count` values of distinct names, after the given ones.
juce::String withManyNames (int count, const juce::StringPairArray& first = {})
{
    juce::XmlElement properties ("PROPERTIES");
    for (const auto& key : first.getAllKeys())
    {
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", key);
        value->setAttribute ("val", first[key]);
    }
    for (int i = 0; i < count; ++i)
    {
        // Inserted after the given ones: appending walks the whole list each time.
        auto* value = new juce::XmlElement ("VALUE");
        value->setAttribute ("name", "name" + juce::String (count - i));
        value->setAttribute ("val", i);
        properties.insertChildElement (value, first.size());
    }
    return properties.toString();
}

juce::String withAudioSetup (const juce::String& text) { return withValue ("audioSetup", text); }
juce::String withState (const juce::String& text) { return withValue ("filterState", text); }

juce::String problemWith (const juce::String& text, const SettingsFileCheck::DecodedValues& decoded = standaloneSettingsValues())
{
    return SettingsFileCheck::problemWith (text.toRawUTF8(), text.getNumBytesAsUTF8(), decoded);
}

// A state as the processor writes it, as the holder stores it.
juce::String savedState()
{
    juce::XmlElement program ("ZORState");
    program.createNewChildElement ("CurrentProgram")->createNewChildElement ("ZORProgram");
    return ProcessorStateChunk::write (program, {}).toBase64Encoding();
}
} // namespace

TEST (SettingsFileCheck, RefusesWhatTheFrameworkCannotReadSafelyAndAcceptsItsOwnFiles)
{
    EXPECT_EQ (juce::String (hostileSettings).length(), 31);

    struct Row { const char* name; juce::String text; };
    const Row refused[] = {
        { "processing instruction inside the root", hostileSettings },
        { "deep nesting", deeplyNested (5000) },
        { "entity declaration", "<!DOCTYPE PROPERTIES [<!ENTITY a \"aaaa\">]><PROPERTIES>&a;</PROPERTIES>" },
        { "truncated", "<PROPERTIES><VALUE name=\"UserName\" val=\"Ann\"/>" },
        { "another root", "<Programs/>" },
        { "the framework's binary form", juce::String ("PROP") + juce::String::repeatedString ("x", 10) },
        { "an empty file", "" },
        { "audio set-up text with an instruction inside", withAudioSetup ("<DEVICESETUP><?x?>y</DEVICESETUP>") },
        { "audio set-up text nested too deep", withAudioSetup (juce::String::repeatedString ("<a>", 100)) },
        // The saved state is decoded trusting the byte count before the text.
        { "a state block of -1 bytes", bogusBlockSettings },
        { "a state block of two gigabytes", withState ("2000000000.A") },
        { "a count that disagrees with the characters", withState ("4.AAAA") },
        { "a character outside the block's alphabet", withState ("3.AA=A") },
        { "standard base64 in place of a block", withState ("VkMyIQ==") },
        { "a block given as the value's text", "<PROPERTIES><VALUE name=\"filterState\">-1.AAAA</VALUE></PROPERTIES>" },
        { "a second value of the same name", withState (savedState()).replace ("</PROPERTIES>",
                                                 "<VALUE name=\"filterState\" val=\"-1.AAAA\"/></PROPERTIES>") },
        { "the name in another case", withValue ("FilterState", "-1.AAAA") },
        // The framework looks each name up among the earlier ones.
        { "more values than the settings hold", withManyNames (SettingsFileCheck::maxNodes - 1) },
        { "one name repeated as often", "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"UserName\" val=\"Ann\"/>", SettingsFileCheck::maxNodes) + "</PROPERTIES>" },
        { "fewer values and comments between them", "<PROPERTIES>" + juce::String::repeatedString ("<!-- --><VALUE name=\"UserName\" val=\"Ann\"/>", SettingsFileCheck::maxNodes / 2) + "</PROPERTIES>" },
        { "a name longer than names are", withValue (juce::String::repeatedString ("n", SettingsFileCheck::maxNameLength + 1), "1") },
        { "audio set-up text of more elements than the settings hold",
          withAudioSetup ("<DEVICESETUP>" + juce::String::repeatedString ("<MIDIINPUT/>", SettingsFileCheck::maxNodes) + "</DEVICESETUP>") },
    };
    EXPECT_EQ (juce::String (bogusBlockSettings).length(), 110);
    for (const auto& row : refused)
        EXPECT_NE (problemWith (row.text), juce::String()) << row.name;

    // A user name that merely looks like markup is a name: only values read back as XML are
    // parsed. Values the framework wrote as elements were checked with the file.
    juce::XmlElement own ("PROPERTIES");
    auto* name = own.createNewChildElement ("VALUE");
    name->setAttribute ("name", "UserName");
    name->setAttribute ("val", "<3 <Ann>");
    auto* setup = own.createNewChildElement ("VALUE");
    setup->setAttribute ("name", "audioSetup");
    setup->addChildElement (new juce::XmlElement ("DEVICESETUP"));
    EXPECT_EQ (problemWith (own.toString()), juce::String());
    EXPECT_EQ (problemWith (withAudioSetup ("<DEVICESETUP deviceType=\"ALSA\"/>")), juce::String());
    EXPECT_EQ (problemWith ("<PROPERTIES/>"), juce::String());

    // The holder's own blocks: a saved state, an empty one, none; and a block only where a
    // block is decoded.
    const auto state = own.toString().replace ("</PROPERTIES>", "<VALUE name=\"filterState\" val=\"" + savedState() + "\"/></PROPERTIES>");
    EXPECT_EQ (problemWith (state), juce::String());
    EXPECT_EQ (problemWith (withState (juce::MemoryBlock().toBase64Encoding())), juce::String());
    EXPECT_EQ (problemWith (withState ("")), juce::String());
    EXPECT_EQ (problemWith (withValue ("lastStateFile", "-1.AAAA")), juce::String());
    EXPECT_EQ (problemWith (bogusBlockSettings, {}), juce::String()) << "nothing is decoded from it";

    // Up to the bounds: as many nodes as allowed, the declaration and the root included,
    // names of the longest length, and audio set-up text of as many elements.
    EXPECT_EQ (problemWith (withManyNames (SettingsFileCheck::maxNodes - 2)), juce::String());
    EXPECT_EQ (problemWith (withValue (juce::String::repeatedString ("n", SettingsFileCheck::maxNameLength), "1")), juce::String());
    EXPECT_EQ (problemWith (withAudioSetup ("<DEVICESETUP>" + juce::String::repeatedString ("<MIDIINPUT/>", SettingsFileCheck::maxNodes - 1)
                                            + "</DEVICESETUP>")), juce::String());

    // The limit is the one given: a state of exactly that many bytes passes, one more does not.
    auto decoded = standaloneSettingsValues();
    juce::MemoryBlock bytes;
    bytes.setSize (300, true);
    decoded.maxBlockBytes = 300;
    EXPECT_EQ (problemWith (withState (bytes.toBase64Encoding()), decoded), juce::String());
    decoded.maxBlockBytes = 299;
    EXPECT_NE (problemWith (withState (bytes.toBase64Encoding()), decoded), juce::String());
}

TEST (SettingsFileCheck, AHostileInstrumentSettingsFileIsKeptBesideAndTheDefaultsUsed)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile root;
    FakeAppGroupContainer container;
    container.container = root.getFile().getChildFile ("group");
    MemoryCredentialStore credentials;
    FixedSystemLanguage systemLanguage { "ja" };
    SettingsFileCheck::takeNotices();

    const auto file = container.container.getChildFile ("Library/Application Support/ZOR_Settings.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (hostileSettings));

    {
        InstrumentSettings settings (container, credentials, systemLanguage);
        settings.open(); // returns: the framework never saw the text
        EXPECT_EQ (settings.getUserName(), "");
        EXPECT_EQ (settings.getLanguage(), "ja") << "the system's language, as with no file";
        EXPECT_TRUE (settings.isIcloudSyncEnabled());
        settings.setUserName ("Ann");
    }

    // The text is kept beside, byte for byte; the settings file holds the new settings.
    const auto kept = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "ZOR_Settings.xml.unreadable-*");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), hostileSettings);
    auto saved = juce::parseXML (file);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "PROPERTIES");

    // The player is told once, with both places named.
    const auto notices = SettingsFileCheck::takeNotices();
    ASSERT_EQ (notices.size(), 1);
    EXPECT_TRUE (notices[0].startsWith ("The instrument settings")) << notices[0];
    EXPECT_TRUE (notices[0].contains (kept[0].getFullPathName())) << notices[0];
    EXPECT_TRUE (SettingsFileCheck::takeNotices().isEmpty());

    // The next start reads the new file and tells nothing.
    InstrumentSettings again (container, credentials, systemLanguage);
    again.open();
    EXPECT_EQ (again.getUserName(), "Ann");
    EXPECT_TRUE (SettingsFileCheck::takeNotices().isEmpty());
}

// The instrument is built over a settings file of 50,000 names, which the framework would read
// looking each name up among the earlier ones: the file is kept beside, the player is told
// and the instrument starts from the default settings.
TEST (SettingsFileCheck, TheInstrumentIsBuiltOverASettingsFileOfManyNamesFromTheDefaults)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The wave cache goes below the build folder, never into a real home.
    const auto dataHome = juce::File (ZOR_TEST_BINARY_DIR).getChildFile ("processor-test-home");
    ASSERT_TRUE (dataHome.createDirectory());
    ::setenv ("ZOR_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    juce::TemporaryFile root;
    const auto group = root.getFile().getChildFile ("group");
    const auto file = group.getChildFile ("Library/Application Support/ZOR_Settings.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    juce::StringPairArray own;
    own.set ("UserName", "Ann");
    own.set ("Language", "ja");
    const auto text = withManyNames (50000, own);
    ASSERT_TRUE (file.replaceWithText (text));

    zor::platform::setPlatformServicesFactory ([group] {
        zor::platform::PlatformServices services;
        services.appGroup = std::make_unique<FakeAppGroupContainer> (group, juce::File());
        services.icloud = std::make_unique<zor::platform::FakeIcloudContainer>();
        services.credentials = std::make_unique<MemoryCredentialStore>();
        services.systemLanguage = std::make_unique<FixedSystemLanguage> ("en");
        return services;
    });
    SettingsFileCheck::takeNotices();

    {
        ZorAudioProcessor processor;
        EXPECT_EQ (processor.userName, "");
        EXPECT_EQ (processor.language, "en") << "the system's language, as with no file";
    }
    zor::platform::setPlatformServicesFactory ({});

    const auto kept = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "ZOR_Settings.xml.unreadable-*");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), text);

    const auto notices = SettingsFileCheck::takeNotices();
    ASSERT_EQ (notices.size(), 1);
    EXPECT_EQ (notices[0], "The instrument settings (" + file.getFullPathName() + ") could not be read (the text holds more than "
                               + juce::String (SettingsFileCheck::maxNodes) + " elements, comments and other nodes); the file was kept as "
                               + kept[0].getFullPathName() + " and the default settings are used.");
}

// The framework writes each character of a value outside ASCII as a reference ("&#12354;"),
// and the user name took any length: a Japanese name of 2,100 characters (17 KB) failed the
// check for values dense with references, and the name, language and cloud choice were set
// aside with the file. Such a file is read with the name cut; and the largest file the
// program writes now (the longest name it keeps, of the widest references) passes.
TEST (SettingsFileCheck, InstrumentSettingsWithALongUserNameAreReadWithTheNameCut)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeAppGroupContainer container;
    MemoryCredentialStore credentials;
    FixedSystemLanguage systemLanguage { "en" };

    const auto repeated = [] (juce::juce_wchar first, int range, int length) {
        juce::String name;
        for (int i = 0; i < length; ++i)
            name += juce::String::charToString (first + (juce::juce_wchar) (i % range));
        return name;
    };
    struct Row { const char* what; juce::String name; bool throughTheProgram; };
    const Row rows[] = {
        { "a Japanese name an earlier version saved", repeated (0x3042, 80, 2100), false },
        { "the widest name the program writes", repeated (0x10ffff, 1, 2100), true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::TemporaryFile root;
        container.container = root.getFile().getChildFile ("group");
        const auto file = container.container.getChildFile ("Library/Application Support/ZOR_Settings.xml");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        if (row.throughTheProgram)
        {
            InstrumentSettings settings (container, credentials, systemLanguage);
            settings.open();
            settings.setUserName (row.name);
            settings.setLanguage ("ja", true);
            settings.setIcloudSyncEnabled (false);
            settings.writeAtShutdown();
        }
        else
        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile properties (file, options);
            properties.setValue (InstrumentSettings::userNameKey, row.name);
            properties.setValue (InstrumentSettings::languageKey, "ja");
            properties.setValue (InstrumentSettings::icloudKey, "false");
            ASSERT_TRUE (properties.save());
            ASSERT_GT (file.getSize(), 16800);
        }
        SettingsFileCheck::takeNotices();

        InstrumentSettings settings (container, credentials, systemLanguage);
        settings.open();
        EXPECT_EQ (settings.getUserName(), row.name.substring (0, 256));
        EXPECT_EQ (settings.getLanguage(), "ja");
        EXPECT_FALSE (settings.isIcloudSyncEnabled());
        EXPECT_TRUE (SettingsFileCheck::takeNotices().isEmpty());
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "nothing set aside";
    }
}
