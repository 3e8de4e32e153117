/*
 * Checks how a sound program and its effect settings are written as XML text and read back. Fixed
 * values pass through createProgramTree and toStandardText and must equal a stored fixture file;
 * the round trip starts from that same file and must produce it again. The remaining tests put
 * small fragments into wrapProgram and give them to one of two separate readers: readEngineProgram
 * fills a ZorCore::Program, while loadEffectPart sets values directly on effect objects. Lists of
 * effects and of default settings share one order: phaser, chorus, first delay, second delay,
 * reverb.
 */
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"

#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Finds a parameter by its exact, case-sensitive id. An unknown id records a failure but still
// returns 0, a valid index, so the calling test runs on and touches the first parameter instead of
// reading outside the table.
int engineIndex (const char* id)
{
    for (int i = 0; i < ZorCore::numParameters; ++i)
        if (juce::String (ZorCore::parameterInfo[i].id) == id)
            return i;

    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

// One set of effects as the writer and the loader take them. The position in the list matters when
// writing: the second delay stands at index 3 and comes out as the element Fx3.
struct Effects
{
    ZorPhaser phaser;
    ZorChorus chorus;
    ZorDelay delay1, delay2;
    ZorReverb reverb;

    Effects()
    {
        // Both delays are of one class, so the name is what tells them apart: settings are matched
        // to an effect by the text of FxName.
        delay1.setName ("ZOR Delay1");
        delay2.setName ("ZOR Delay2");
    }

    // The pointers lead into this object, so a list must not outlive it. Loading needs the mutable
    // list, writing takes the const one.
    std::vector<Q7fxCore*> list() { return { &phaser, &chorus, &delay1, &delay2, &reverb }; }
    std::vector<const Q7fxCore*> constList() { return { &phaser, &chorus, &delay1, &delay2, &reverb }; }
};

ZorCore::Program defaultProgram()
{
    ZorCore::Program p;
    for (int i = 0; i < ZorCore::numParameters; ++i)
        p.values[i] = ZorCore::parameterInfo[i].defaultValue;
    return p;
}

// A program whose every value lies on the two-decimal grid, so that it survives
// the text form exactly.
ZorCore::Program fixedProgram()
{
    // Starting from the defaults keeps every parameter not set below at a known value, which the
    // round trip then compares as well.
    auto p = defaultProgram();
    // Angle brackets, an ampersand and quotes must be escaped when written and restored when read;
    // the line break in the comment must survive too.
    p.name = "Fixture <Lead> & \"Co\"";
    p.author = "VELMAR";
    p.comment = "first line\nsecond line";
    p.patchMD5 = "00112233445566778899aabbccddeeff";
    p.values[engineIndex ("Osc1Sync")] = 1.0f;
    p.values[engineIndex ("Osc1Semi")] = -12.0f;
    p.values[engineIndex ("Osc1SawLevel")] = 7.25f;
    // 3 is a position in the list of filter names: the text "BPF12" is read as this value.
    p.values[engineIndex ("Filter1Type")] = 3.0f;
    p.values[engineIndex ("Filter3Mix")] = -2.5f;
    p.values[engineIndex ("Dummy160")] = 4.0f;
    return p;
}

// Gives each effect at least one chosen value. The two delays get different parameters, so
// settings that reached the wrong delay would show up in the round trip.
void setFixedEffects (Effects& fx)
{
    fx.phaser.setParameterValue (0u, 1.0f);
    fx.phaser.setParameterValue (3u, -7.5f);
    fx.chorus.setParameterValue (1u, 0.5f);
    fx.delay1.setParameterValue (1u, 0.5f);
    fx.delay2.setParameterValue (3u, 890.0f);
    fx.reverb.setParameterValue (1u, 6.0f);
}

// Builds the smallest text that has all the elements the engine reader looks for. Both arguments
// go in as raw markup, not escaped; `extra` lands behind ZORProgram but still inside
// CurrentProgram, which is where the effect settings belong.
juce::String wrapProgram (const juce::String& parameters, const juce::String& extra = {})
{
    return "<ZORState><CurrentProgram><ZORProgram><Name>N</Name><Author>A</Author><Comment>C</Comment>"
           "<PatchMD5>d</PatchMD5><Parameters>" + parameters + "</Parameters></ZORProgram>" + extra
           + "</CurrentProgram></ZORState>";
}

// Parses a text that is expected to be well formed. A failure is recorded with the parser's
// message and null is returned; callers dereference the result at once, so malformed text must not
// be passed here.
std::unique_ptr<juce::XmlElement> tree (const juce::String& text)
{
    auto r = SafeXml::parse (text);
    EXPECT_TRUE (r.root != nullptr) << r.error;
    return std::move (r.root);
}

juce::File fixtureFile()
{
    return juce::File (ZOR_TEST_DATA_DIR).getChildFile ("program/fixed_program.zorprog");
}
}

//==============================================================================
TEST (ProgramXml, WritesTheStandardLayoutByteForByte)
{
    Effects fx;
    setFixedEffects (fx);
    const auto text = ProgramXml::toStandardText (*ProgramXml::createProgramTree (fixedProgram(), fx.constList()));

    // With this variable set, even to an empty text, the fixture is rewritten before it is
    // compared, so the comparison below then says nothing about the old layout. Leave it unset in
    // ordinary runs and look through the changed file after using it.
    if (std::getenv ("ZOR_REGENERATE_FIXTURES") != nullptr)
        fixtureFile().replaceWithText (text, false, false, nullptr);

    juce::MemoryBlock expected;
    ASSERT_TRUE (fixtureFile().loadFileAsData (expected));
    EXPECT_EQ (text, expected.toString());

    // These checks state the layout without the fixture, so they still hold it in place when the
    // fixture has just been regenerated: header, blank line, CRLF line ends, indentation, switches
    // as words and escaped text.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZORState>\r\n  <CurrentProgram>\r\n"));
    EXPECT_TRUE (text.endsWith ("</ZORState>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n        <Osc1Sync>On</Osc1Sync>\r\n"));
    EXPECT_TRUE (text.contains ("<Name>Fixture &lt;Lead&gt; &amp; &quot;Co&quot;</Name>"));
    // A parameter left at its default is written too.
    EXPECT_TRUE (text.contains ("<Dummy199>0.00</Dummy199>"));
    EXPECT_TRUE (text.contains ("<Fx3>\r\n        <FxName>ZOR Delay2</FxName>"));
}

TEST (ProgramXml, RoundTripGivesTheSameProgramAndTheSameText)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (fixtureFile().loadFileAsData (bytes));
    // The raw bytes are parsed, as they lie in the file; the tree then serves both readers.
    auto loadedTree = SafeXml::parse (bytes.getData(), bytes.getSize()).root;
    ASSERT_TRUE (loadedTree != nullptr);

    ZorCore::Program program;
    ASSERT_TRUE (ProgramXml::readEngineProgram (*loadedTree, program));

    const auto expected = fixedProgram();
    EXPECT_EQ (program.name, expected.name);
    EXPECT_EQ (program.author, expected.author);
    EXPECT_EQ (program.comment, expected.comment);
    EXPECT_EQ (program.patchMD5, expected.patchMD5);
    // Exact comparison of floats works here because the chosen values lose nothing in two
    // decimals: 7.25 is written and read as 7.25.
    for (int i = 0; i < ZorCore::numParameters; ++i)
        EXPECT_EQ (program.values[i], expected.values[i]) << ZorCore::parameterInfo[i].id;

    // Both sets start from the same constructor values, and only `reference` gets its values by
    // direct calls. Where they agree on a changed value, it came from the file.
    Effects loaded, reference;
    setFixedEffects (reference);
    // The fixture carries its own effect settings, so no defaults and no bypass callback are
    // passed.
    ProgramXml::loadEffectPart (*loadedTree, loaded.list(), {}, nullptr);

    for (size_t e = 0; e < 5; ++e)
        for (unsigned k = 0; k < loaded.list()[e]->getNumberOfParameters(); ++k)
            EXPECT_EQ (loaded.list()[e]->getParameterValue (k), reference.list()[e]->getParameterValue (k)) << e << "," << k;

    // Writes what was loaded, not the original fixture values, so anything lost on the way in
    // shows as a difference in the text.
    const auto again = ProgramXml::toStandardText (*ProgramXml::createProgramTree (program, loaded.constList()));
    EXPECT_EQ (again, bytes.toString());
}

//==============================================================================
TEST (ProgramXml, StrictDecimals)
{
    // `value` counts only where `ok` is true.
    struct Case { const char* text; bool ok; float value; };
    // The whole text must be one finite decimal number. Outer spaces, a sign, a missing digit on
    // one side of the point and an exponent are allowed, so "2.5E-1" gives 0.25. A unit, a comma,
    // hexadecimal, a second number or a value too large such as "1e999" is refused.
    const Case cases[] = {
        { "10.00", true, 10.0f }, { "-2.5", true, -2.5f }, { "+3", true, 3.0f }, { " 7 ", true, 7.0f },
        { ".5", true, 0.5f }, { "5.", true, 5.0f }, { "1e3", true, 1000.0f }, { "2.5E-1", true, 0.25f },
        { "nan", false, 0 }, { "NaN", false, 0 }, { "inf", false, 0 }, { "-Infinity", false, 0 },
        { "3.5kHz", false, 0 }, { "1,5", false, 0 }, { "", false, 0 }, { "-", false, 0 }, { ".", false, 0 },
        { "1e", false, 0 }, { "0x10", false, 0 }, { "1e999", false, 0 }, { "1 2", false, 0 },
    };

    for (const auto& c : cases)
    {
        // No case expects -99, so a call that reports success without storing a result fails the
        // comparison.
        float value = -99.0f;
        EXPECT_EQ (ProgramXml::parseDecimal (c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_FLOAT_EQ (value, c.value) << c.text;
    }
}

TEST (ProgramXml, EngineTextsAreConvertedByKind)
{
    struct Case { const char* id; const char* text; float value; };
    // The kind of parameter decides how its text is read. A switch is on for "on" in any case or
    // for "1", and off for other words such as "yes". A named list gives the position of the name,
    // with 0 for an unknown one. A number that cannot be read becomes 0, not the parameter's
    // default: "nan" for Osc1SawLevel gives 0 although its default is 10.
    const Case cases[] = {
        { "Osc1Sync", "on", 1.0f }, { "Osc1Sync", "OFF", 0.0f }, { "Osc1Sync", "1", 1.0f }, { "Osc1Sync", "yes", 0.0f },
        { "Filter1Type", "lpf12", 1.0f }, { "Filter1Type", "BPF12", 3.0f }, { "Filter1Type", "notch", 0.0f },
        { "Filter1Type", "2", 0.0f }, // a list with names takes names only
        { "Osc1Semi", "-12", -12.0f }, { "Osc1Tune", "5.00", 5.0f },
        { "Osc1SawLevel", "7.25", 7.25f }, { "Osc1SawLevel", "nan", 0.0f }, { "Osc1SawLevel", "inf", 0.0f },
        { "Osc1SawLevel", "3.5kHz", 0.0f }, { "Osc1SawLevel", "99", 99.0f }, // the engine clamps, not the loader
    };

    for (const auto& c : cases)
        EXPECT_EQ (ProgramXml::engineValueFromText ((unsigned) engineIndex (c.id), c.text), c.value) << c.id << " " << c.text;
}

TEST (ProgramXml, EnginePartLoadsWhatIsThereAndDefaultsTheRest)
{
    ZorCore::Program p;
    // Standard error is captured to show that unknown, repeated, empty and wrongly cased elements
    // are passed over without a message.
    testing::internal::CaptureStderr();
    ASSERT_TRUE (ProgramXml::readEngineProgram (
        juce::String (wrapProgram ("<Osc1Sync>on</Osc1Sync><Filter1Type>lpf12</Filter1Type><Osc1Semi>3</Osc1Semi>"
                                   "<Osc1Semi>5</Osc1Semi><Unknown>1</Unknown><Osc2Semi/><osc2tune>9</osc2tune>")),
        p));
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ (p.name, "N");
    EXPECT_EQ (p.patchMD5, "d");
    EXPECT_EQ (p.values[engineIndex ("Osc1Sync")], 1.0f);
    EXPECT_EQ (p.values[engineIndex ("Filter1Type")], 1.0f);
    EXPECT_EQ (p.values[engineIndex ("Osc1Semi")], 5.0f); // the later element wins
    EXPECT_EQ (p.values[engineIndex ("Osc1SawLevel")], 10.0f); // missing: default
    EXPECT_EQ (p.values[engineIndex ("Osc2Tune")], 5.0f); // tags are exact: default
}

TEST (ProgramXml, EnginePartFailuresLeaveTheProgramAndSayWhy)
{
    // `message` is the start of what must be printed; `loads` tells whether the program is
    // accepted all the same.
    struct Case { const char* what; juce::String text; bool loads; const char* message; };
    // Each case from wrapProgram spoils one element and leaves the text well formed; replacing
    // "CurrentProgram>" changes the opening and the closing tag together. PatchMD5 is the one
    // element here whose absence is reported but does not stop the load.
    const Case cases[] = {
        { "not XML", "<ZORState><Name>", false, "Failed to parse XML: " },
        { "other root", "<Programs/>", false, "Root element not found!\n" },
        { "lower-case CurrentProgram", wrapProgram ("").replace ("CurrentProgram>", "currentprogram>"), false, "CurrentProgram element not found!\n" },
        { "no ZORProgram", "<ZORState><CurrentProgram/></ZORState>", false, "ZORProgram element not found!\n" },
        { "no Name", wrapProgram ("").replace ("<Name>N</Name>", ""), false, "Name element not found!\n" },
        { "no Author", wrapProgram ("").replace ("<Author>A</Author>", ""), false, "Author element not found!\n" },
        { "no Comment", wrapProgram ("").replace ("<Comment>C</Comment>", ""), false, "Comment element not found!\n" },
        { "no Parameters", wrapProgram ("").replace ("<Parameters></Parameters>", ""), false, "Parameters element not found!\n" },
        { "no PatchMD5", wrapProgram ("").replace ("<PatchMD5>d</PatchMD5>", ""), true, "PatchMD5 element not found!\n" },
    };

    for (const auto& c : cases)
    {
        ZorCore::Program p;
        // Marker texts that show whether a failed read changed the program.
        p.name = "before";
        p.patchMD5 = "before";
        testing::internal::CaptureStderr();
        EXPECT_EQ (ProgramXml::readEngineProgram (c.text, p), c.loads) << c.what;
        const auto printed = testing::internal::GetCapturedStderr();
        // A search backwards from position 0 can only match at the start, so this tests a prefix.
        // The XML parser's own detail may follow the message.
        EXPECT_EQ (printed.rfind (c.message, 0), 0u) << c.what << ": " << printed;
        EXPECT_EQ (p.name, c.loads ? "N" : "before") << c.what;
        if (c.loads)
            EXPECT_EQ (p.patchMD5, "") << c.what;
    }
}

//==============================================================================
TEST (ProgramXml, EffectSettingsFindTheirEffectByName)
{
    Effects fx;
    // The element's tag plays no part: "Delay" reaches the second delay through its FxName. A name
    // that matches no effect exactly, such as "ZOR Flanger" or "zor chorus", changes nothing. The
    // tag "parameters" is accepted in lower case, while the parameter tags inside are exact, so
    // "time" does not replace the 1.5 from "Time".
    auto t = tree (wrapProgram ("", "<fxprogram>"
                                    "<Delay><FxName>ZOR Delay2</FxName><Parameters><Time>1.5</Time><time>0.3</time></Parameters></Delay>"
                                    "<Fx0><FxName>ZOR Flanger</FxName><Parameters><Speed>9</Speed></Parameters></Fx0>"
                                    "<Fx1><FxName>zor chorus</FxName><Parameters><Rate>9</Rate></Parameters></Fx1>"
                                    "<Fx4><FxName>ZOR Reverb</FxName><parameters><Width>1.5</Width><Unknown>3</Unknown></parameters></Fx4>"
                                    "</fxprogram>"));
    // Effects without settings of their own are not bypassed as long as the program has an
    // fxprogram element.
    bool bypassCalled = false;
    ProgramXml::loadEffectPart (*t, fx.list(), {}, [&] (const juce::String&) { bypassCalled = true; });

    EXPECT_FLOAT_EQ (fx.delay2.getParameterValue ("Time"), 1.5f); // tags of effect parameters are exact
    EXPECT_FLOAT_EQ (fx.delay1.getParameterValue ("Time"), 0.25f);
    EXPECT_FLOAT_EQ (fx.phaser.getParameterValue ("Speed"), 1.0f);
    EXPECT_FLOAT_EQ (fx.chorus.getParameterValue ("Rate"), 1.0f); // names are exact
    EXPECT_FLOAT_EQ (fx.reverb.getParameterValue ("Width"), 1.5f);
    EXPECT_FALSE (bypassCalled);
}

TEST (ProgramXml, EffectValuesAreLimitedAndStrict)
{
    Effects fx;
    struct Case { Q7fxCore* effect; const char* id; const char* text; float value; };
    // Unlike engine values, effect values are brought into the parameter's range on loading: a
    // Time of 99 becomes 2, a Speed of 0 becomes 0.02. Text that is no number also ends inside the
    // range, as "nan" does for Lowpass with 10.
    const Case cases[] = {
        { &fx.delay1, "Time", "99", 2.0f }, { &fx.delay1, "Depth", "-5", 0.0f }, { &fx.delay1, "Lowpass", "nan", 10.0f },
        { &fx.phaser, "Feedback", "inf", 0.0f }, { &fx.phaser, "Stereo", "3.5kHz", 0.0f }, { &fx.phaser, "Speed", "0", 0.02f },
        { &fx.phaser, "Bypass", "ON", 1.0f }, { &fx.phaser, "Bypass", "yes", 0.0f }, { &fx.chorus, "Mix", " 4.5 ", 4.5f },
    };

    for (const auto& c : cases)
    {
        const int k = c.effect->findParameterIndex (c.id);
        // The index is negative for an unknown id and must be checked before the cast to unsigned.
        ASSERT_GE (k, 0);
        EXPECT_EQ (ProgramXml::effectValueFromText (*c.effect, (unsigned) k, c.text), c.value) << c.id << " " << c.text;
    }
}

TEST (ProgramXml, WithoutEffectSettingsTheDefaultsApplyAndEveryEffectIsBypassed)
{
    Effects fx;
    // Two values set beforehand: Time must be replaced by its default setting, Size must stay
    // because the default text does not reach it.
    fx.reverb.setParameterValue ("Size", 8.0f);
    fx.delay1.setParameterValue ("Time", 1.0f);

    auto defaults = ProgramXml::createDefaultEffectSettings();
    // Plain pointers borrowed from `defaults`, which has to live until the last loadEffectPart
    // call below.
    std::vector<const juce::XmlElement*> defaultList;
    for (auto& d : defaults)
    {
        ASSERT_TRUE (d != nullptr);
        defaultList.push_back (d.get());
    }

    juce::StringArray bypassed;
    ProgramXml::loadEffectPart (*tree (wrapProgram ("")), fx.list(), defaultList,
                                [&] (const juce::String& name) { bypassed.add (name); });

    // One joined text checks the names, their number and the order of the calls together.
    EXPECT_EQ (bypassed.joinIntoString ("|"), "ZOR Phaser|ZOR Chorus|ZOR Delay1|ZOR Delay2|ZOR Reverb");
    EXPECT_FLOAT_EQ (fx.phaser.getParameterValue ("Lowpass"), 4.0f);
    EXPECT_FLOAT_EQ (fx.chorus.getParameterValue ("Rate"), 0.3f);
    EXPECT_FLOAT_EQ (fx.delay1.getParameterValue ("Time"), 0.04f);
    EXPECT_FLOAT_EQ (fx.delay2.getParameterValue ("Lowpass"), 890.0f);
    EXPECT_FLOAT_EQ (fx.reverb.getParameterValue ("Width"), 7.5f);
    EXPECT_FLOAT_EQ (fx.reverb.getParameterValue ("HighDamp"), 3.0f);
    // "RoomSize" names no reverb parameter: the size stays where it was.
    EXPECT_FLOAT_EQ (fx.reverb.getParameterValue ("Size"), 8.0f);

    // No CurrentProgram: the effects are left alone.
    bypassed.clear();
    ProgramXml::loadEffectPart (*tree ("<ZORState/>"), fx.list(), defaultList, [&] (const juce::String& n) { bypassed.add (n); });
    EXPECT_TRUE (bypassed.isEmpty());
}

TEST (ProgramXml, DefaultEffectSettingsTexts)
{
    // Index 4 is the reverb, last in the common order of effects.
    const juce::String text (ProgramXml::defaultEffectSettingsText[4]);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Reverb>\r\n    <FxName>ZOR Reverb</FxName>\r\n"));
    EXPECT_TRUE (text.contains ("<RoomSize>7</RoomSize>"));

    auto defaults = ProgramXml::createDefaultEffectSettings();
    // Both delays have the same root tag, so only FxName, compared below, separates them.
    const char* roots[] = { "Phaser", "Chorus", "Delay", "Delay", "Reverb" };
    for (int e = 0; e < 5; ++e)
    {
        ASSERT_TRUE (defaults[(size_t) e] != nullptr);
        EXPECT_EQ (defaults[(size_t) e]->getTagName(), roots[e]);
        EXPECT_EQ (ProgramXml::findChild (*defaults[(size_t) e], "FxName")->getAllSubText(), ProgramXml::effectInstanceNames[e]);
    }
}

TEST (ProgramXml, UnicodeAndControlCharactersSurviveTheRoundTrip)
{
    Effects fx;
    auto program = defaultProgram();
    // Characters of three and four UTF-8 bytes, the last outside the basic plane, so a conversion
    // limited to 16-bit units would damage it.
    program.name = "Sax \xE2\x99\xAA \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"; // note, kanji, emoji
    program.author = "tab\there";
    program.comment = "a < b && c > d";

    const auto text = ProgramXml::toStandardText (*ProgramXml::createProgramTree (program, fx.constList()));
    ZorCore::Program loaded;
    ASSERT_TRUE (ProgramXml::readEngineProgram (text, loaded));
    EXPECT_EQ (loaded.name, program.name);
    EXPECT_EQ (loaded.author, program.author);
    EXPECT_EQ (loaded.comment, program.comment);

    // The same text through the safe reader gives the same tree.
    auto tree = SafeXml::parse (text).root;
    ASSERT_NE (tree, nullptr);
    // The path begins below the root, so ZORState is not part of it.
    EXPECT_EQ (ProgramXml::findPath (*tree, { "CurrentProgram", "ZORProgram", "Name" })->getAllSubText().toStdString(), program.name);
}
