/*
 * Checks the binary chunk in which a host keeps the plug-in's state: four tag bytes, a
 * little-endian length, XML text and a closing zero byte. The first test compares the output of
 * write in detail and reads it back; the others mostly build chunks with stateContainer, which can
 * also store a wrong length. Settings arrive in Contents as optionals, so an absent setting
 * differs from one set to zero, and a refused chunk must leave Contents as it was.
 */
#include "processor/ProcessorStateChunk.h"
#include "readers/SafeXml.h"
#include "support/StateContainer.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace ProcessorStateChunk;
using zor::test::stateContainer;

// The smallest program tree that write needs here. Callers dereference the result directly, so
// this text must stay well formed.
std::unique_ptr<juce::XmlElement> programTree()
{
    return SafeXml::parse (juce::String ("<ZORState><CurrentProgram><ZORProgram><Name>P</Name></ZORProgram>"
                                         "</CurrentProgram></ZORState>")).root;
}

// Puts raw setting elements beside an empty CurrentProgram; what is not listed in `elements` is
// absent from the chunk.
juce::MemoryBlock chunkWith (const juce::String& elements)
{
    return stateContainer ("<ZORState><CurrentProgram/>" + elements + "</ZORState>");
}
}

TEST (StateChunk, WritesTheContainerAndTheEighteenElementsInOrder)
{
    // Some settings are changed and the rest left alone, so the expected text below also fixes
    // defaults such as DesktopEditorSize 5 and GlideCC 5.
    Settings s;
    s.programIndex = 12;
    s.tuning = 442.5;
    s.midiProgramChangeFilter = true;
    s.editorWidth = 1752;
    s.editorHeight = 960;
    s.knobMode = 0;
    s.breathCC = 11;
    s.fxBypass[3] = true;

    const auto chunk = write (*programTree(), s);
    const auto* bytes = static_cast<const char*> (chunk.getData());

    // Eight header bytes and the closing zero make 9; the check must come first, or the
    // subtractions below could wrap around.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The stored length covers the text alone: a chunk of 1009 bytes stores 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (chunk.getSize() - 9));
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const juce::String text (bytes + 8, chunk.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZORState>\r\n  <CurrentProgram>\r\n"));
    // The text after the program is compared as one piece, so a changed order, name or default
    // fails. Switches are written as 1 or 0, and fxBypass[3] is the second delay, in the usual
    // order of effects.
    EXPECT_TRUE (text.endsWith ("  </CurrentProgram>\r\n"
                                "  <ProgramIndex>12</ProgramIndex>\r\n"
                                "  <Tuning>442.5</Tuning>\r\n"
                                "  <MidiProgramChangeFilter>1</MidiProgramChangeFilter>\r\n"
                                "  <MobileEditor>0</MobileEditor>\r\n"
                                "  <MobileEditorSize>1</MobileEditorSize>\r\n"
                                "  <DesktopEditorSize>5</DesktopEditorSize>\r\n"
                                "  <EditorWidth>1752</EditorWidth>\r\n"
                                "  <EditorHeight>960</EditorHeight>\r\n"
                                "  <KnobMode>0</KnobMode>\r\n"
                                "  <BackgroundAudio>0</BackgroundAudio>\r\n"
                                "  <BreathCC>11</BreathCC>\r\n"
                                "  <VibratoCC>1</VibratoCC>\r\n"
                                "  <GlideCC>5</GlideCC>\r\n"
                                "  <FxBypassPhaser>0</FxBypassPhaser>\r\n"
                                "  <FxBypassChorus>0</FxBypassChorus>\r\n"
                                "  <FxBypassDelay1>0</FxBypassDelay1>\r\n"
                                "  <FxBypassDelay2>1</FxBypassDelay2>\r\n"
                                "  <FxBypassReverb>0</FxBypassReverb>\r\n"
                                "</ZORState>\r\n")) << text;

    Contents c;
    ASSERT_TRUE (read (chunk.getData(), chunk.getSize(), c));
    // An empty optional equals no plain value, so these comparisons also prove that the setting
    // was found.
    EXPECT_EQ (c.programIndex, 12);
    EXPECT_EQ (c.tuning, 442.5);
    EXPECT_EQ (c.midiProgramChangeFilter, true);
    EXPECT_EQ (c.editorWidth, 1752);
    EXPECT_EQ (c.knobMode, 0);
    EXPECT_EQ (c.breathCC, 11);
    EXPECT_EQ (c.fxBypass[3], true);
    EXPECT_EQ (c.fxBypass[4], false);
    EXPECT_EQ (c.root->getChildElement (0)->getTagName(), "CurrentProgram");
}

TEST (StateChunk, TuningTexts)
{
    // Needless zeros are dropped, and 435.123456 keeps three decimals.
    EXPECT_EQ (formatTuning (440.0), "440");
    EXPECT_EQ (formatTuning (442.5), "442.5");
    EXPECT_EQ (formatTuning (435.123456), "435.123");
}

TEST (StateChunk, ValuesAreLimitedWhenRead)
{
    // Each case looks at a different field, so it brings its own check.
    struct Case { const char* elements; std::function<void (const Contents&)> check; };
    // Settings differ in how they treat bad values. Tuning and the editor sizes move to the
    // nearest limit, so 430 becomes 435. KnobMode 2 falls back to 0, not to the nearer 1. An
    // unusable width or height becomes -1. ProgramIndex is not limited here and may come out
    // negative. Whole numbers are read from their leading digits, so "1200x" gives 1200.
    const Case cases[] = {
        { "<Tuning>430</Tuning>", [] (const Contents& c) { EXPECT_EQ (c.tuning, 435.0); } },
        { "<Tuning>450</Tuning>", [] (const Contents& c) { EXPECT_EQ (c.tuning, 445.0); } },
        { "<Tuning>text</Tuning>", [] (const Contents& c) { EXPECT_EQ (c.tuning, 435.0); } },
        { "<Tuning>nan</Tuning>", [] (const Contents& c) { EXPECT_EQ (c.tuning, 435.0); } },
        { "<tuning>441</tuning>", [] (const Contents& c) { EXPECT_EQ (c.tuning, 441.0); } },
        { "<MobileEditorSize>0</MobileEditorSize>", [] (const Contents& c) { EXPECT_EQ (c.mobileEditorSize, 1); } },
        { "<MobileEditorSize>7</MobileEditorSize>", [] (const Contents& c) { EXPECT_EQ (c.mobileEditorSize, 2); } },
        { "<DesktopEditorSize>0</DesktopEditorSize>", [] (const Contents& c) { EXPECT_EQ (c.desktopEditorSize, 1); } },
        { "<DesktopEditorSize>9</DesktopEditorSize>", [] (const Contents& c) { EXPECT_EQ (c.desktopEditorSize, 5); } },
        { "<KnobMode>2</KnobMode>", [] (const Contents& c) { EXPECT_EQ (c.knobMode, 0); } },
        { "<KnobMode>1</KnobMode>", [] (const Contents& c) { EXPECT_EQ (c.knobMode, 1); } },
        { "<EditorWidth>5</EditorWidth><EditorHeight>99999999999</EditorHeight>",
          [] (const Contents& c) { EXPECT_EQ (c.editorWidth, -1); EXPECT_EQ (c.editorHeight, -1); } },
        { "<EditorWidth>1200x</EditorWidth>", [] (const Contents& c) { EXPECT_EQ (c.editorWidth, 1200); } },
        { "<ProgramIndex>-3</ProgramIndex>", [] (const Contents& c) { EXPECT_EQ (c.programIndex, -3); } },
        { "<ProgramIndex>abc</ProgramIndex>", [] (const Contents& c) { EXPECT_EQ (c.programIndex, 0); } },
        { "<FxBypassReverb>7</FxBypassReverb>", [] (const Contents& c) { EXPECT_EQ (c.fxBypass[4], true); } },
        { "<Tuning/><KnobMode></KnobMode>", [] (const Contents& c)
          {
              // An empty element counts as absent, just like one that is missing: neither yields a
              // zero.
              EXPECT_FALSE (c.tuning.has_value());
              EXPECT_FALSE (c.knobMode.has_value());
              EXPECT_FALSE (c.programIndex.has_value());
              EXPECT_FALSE (c.fxBypass[0].has_value());
          } },
    };

    for (const auto& testCase : cases)
    {
        Contents c;
        const auto chunk = chunkWith (testCase.elements);
        ASSERT_TRUE (read (chunk.getData(), chunk.getSize(), c)) << testCase.elements;
        SCOPED_TRACE (testCase.elements);
        testCase.check (c);
    }
}

TEST (StateChunk, WhatIsNotAChunkIsIgnoredEntirely)
{
    const auto good = chunkWith ("<ProgramIndex>3</ProgramIndex>");
    auto wrongMagic = good;
    // A single changed byte in the tag is enough for the chunk to be refused.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    struct Case { const char* what; juce::MemoryBlock bytes; };
    // Eight bytes hold a header and no text. The second argument of stateContainer replaces the
    // true length in the header. The last text is refused for its document type declaration and
    // entity.
    const Case cases[] = {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "other magic", wrongMagic },
        { "zero length", stateContainer ("<ZORState/>", 0) },
        { "negative length", stateContainer ("<ZORState/>", -5) },
        { "not XML", stateContainer ("hello there") },
        { "hostile XML", stateContainer ("<!DOCTYPE z [<!ENTITY a \"b\">]><ZORState>&a;</ZORState>") },
    };

    for (const auto& c : cases)
    {
        Contents contents;
        // A marker that must survive: a refused chunk may not reset or partly fill Contents.
        contents.programIndex = 99;
        EXPECT_FALSE (read (c.bytes.getData(), c.bytes.getSize(), contents)) << c.what;
        EXPECT_EQ (contents.programIndex, 99) << c.what;
        EXPECT_EQ (contents.root, nullptr) << c.what;
    }

    Contents none;
    // Null data is refused even when the size claims 100 bytes.
    EXPECT_FALSE (read (nullptr, 100, none));
}

TEST (StateChunk, ALengthBeyondTheDataIsCutAndAnyLayoutIsRead)
{
    const juce::String text = "<ZORState><ProgramIndex>4</ProgramIndex></ZORState>"; // single line
    // The header claims 100 bytes for a text of 51, so the reader has to stop at the end of the
    // data.
    auto chunk = stateContainer (text, 100);
    Contents c;
    ASSERT_TRUE (read (chunk.getData(), chunk.getSize(), c));
    EXPECT_EQ (c.programIndex, 4);

    // Without the closing zero byte too.
    chunk.setSize (chunk.getSize() - 1);
    // A fresh Contents, so the 4 cannot be left over from the first read.
    Contents d;
    ASSERT_TRUE (read (chunk.getData(), chunk.getSize(), d));
    EXPECT_EQ (d.programIndex, 4);
}

TEST (StateChunk, MangledChunksNeverCrashTheReader)
{
    Settings s;
    const auto good = write (*programTree(), s);
    // The fixed seed makes each run use the same sequence, so a failing round can be repeated.
    std::mt19937 random (1234);

    for (int round = 0; round < 3000; ++round)
    {
        // Every round starts from the intact chunk; damage does not build up from one round to the
        // next.
        juce::MemoryBlock bytes (good);
        auto* data = static_cast<unsigned char*> (bytes.getData());
        const int edits = 1 + (int) (random() % 8);

        for (int e = 0; e < edits; ++e)
            data[random() % bytes.getSize()] = (unsigned char) random();

        // About one round in four also cuts the chunk, to any size from zero to one byte less than
        // the whole.
        if (random() % 4 == 0)
            bytes.setSize (random() % bytes.getSize());

        Contents c;
        // Either answer is acceptable for damaged data, but success must come with a tree.
        if (read (bytes.getData(), bytes.getSize(), c))
            EXPECT_NE (c.root, nullptr);
    }
}
