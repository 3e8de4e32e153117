#include "platform/AppGroupContainer.h"
#include "platform/CredentialStore.h"
#include "platform/SystemLanguage.h"
#include "processor/InstrumentSettings.h"
#include "processor/ProcessorStateChunk.h"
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
