/*
 * Checks which texts of a program tree go into its patch digest, in which order, and where the
 * refreshed digest is put. program() assembles the XML as text, tree() parses it, and the tests
 * vary one part at a time. computePatchMD5() returns the digest, while refreshPatchMD5() also
 * writes it into the tree and has stricter needs.
 */
#include "processor/PatchMD5.h"
#include "readers/SafeXml.h"

#include <gtest/gtest.h>

namespace
{
const char* const emptyTextMD5 = "d41d8cd98f00b204e9800998ecf8427e";

std::unique_ptr<juce::XmlElement> tree (const juce::String& text)
{
    auto r = SafeXml::parse (text);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE (r.root != nullptr) << r.error;
    // The root is a member of r and not a local itself, so it is not moved implicitly, and a
    // unique_ptr cannot be copied.
    return std::move (r.root);
}

// A small program: two counted engine texts, a placeholder and one effect.
juce::String program (const juce::String& name = "Lead", const juce::String& parameters = "<Osc1Sync>On</Osc1Sync><Osc1SawLevel>10.00</Osc1SawLevel>",
                      const juce::String& fx = "<FXProgram><Fx0><FxName>ZOR Phaser</FxName><Parameters><Bypass>Off</Bypass></Parameters></Fx0></FXProgram>")
{
    // The effects stand beside ZORProgram, not inside it. The digest 0123 is no real one, so a
    // test can tell whether it was replaced.
    return "<ZORState><CurrentProgram><ZORProgram><Name>" + name + "</Name><Author>A</Author><Comment>C</Comment>"
           "<PatchMD5>0123</PatchMD5><Parameters>" + parameters + "<Dummy160>3.00</Dummy160></Parameters></ZORProgram>"
           + fx + "</CurrentProgram></ZORState>";
}
}

// The texts are joined without separators. The effect's name counts along with its parameter
// texts, but the program's name, author, comment and the Dummy160 placeholder do not.
TEST (PatchMD5, IsTheMD5OfTheSoundingTextsInOrder)
{
    // md5 ("On10.00ZOR PhaserOff"), computed independently.
    EXPECT_EQ (computePatchMD5 (*tree (program())), "152c8424bd1150839df446bf147d2531");
    // Without effect settings only the engine texts count: md5 ("On10.00").
    EXPECT_EQ (computePatchMD5 (*tree (program ("Lead", "<Osc1Sync>On</Osc1Sync><Osc1SawLevel>10.00</Osc1SawLevel>", ""))),
               "de700c0ba6f61107f51f44478e89c4f8");
}

TEST (PatchMD5, AProgramWithNothingToCountHasTheMD5OfTheEmptyText)
{
    // Parameters is there but empty, so the program still gets a digest; a tree without any
    // program gives an empty string instead.
    auto empty = tree ("<ZORState><CurrentProgram><ZORProgram><Name>x</Name><Comment/><Parameters/>"
                       "</ZORProgram></CurrentProgram></ZORState>");
    EXPECT_EQ (computePatchMD5 (*empty), emptyTextMD5);
    EXPECT_EQ (refreshPatchMD5 (*empty), emptyTextMD5);
    EXPECT_EQ (md5Hex ({}), emptyTextMD5);
}

TEST (PatchMD5, WhatCountsAndWhatDoesNot)
{
    const auto reference = computePatchMD5 (*tree (program()));

    // The last member tells whether the digest must equal the reference. The order of the rows
    // matters too: cases[6], the Fx5 row, is used again after the loop.
    struct Case { const char* what; juce::String text; bool same; };
    const Case cases[] = {
        { "another name", program ("Other"), true },
        { "placeholder text changed", program().replace ("<Dummy160>3.00", "<Dummy160>9.00"), true },
        { "author, comment, digest", program().replace ("<Author>A", "<Author>B").replace ("<Comment>C", "<Comment>D")
                                                  .replace ("0123", "ffff"), true },
        { "a parameter text", program ("Lead", "<Osc1Sync>Off</Osc1Sync><Osc1SawLevel>10.00</Osc1SawLevel>"), false },
        { "order of the elements", program ("Lead", "<Osc1SawLevel>10.00</Osc1SawLevel><Osc1Sync>On</Osc1Sync>"), false },
        { "effect value", program().replace ("<Bypass>Off", "<Bypass>On"), false },
        { "effect slot named Fx5 does not count", program ("Lead", "<Osc1Sync>On</Osc1Sync><Osc1SawLevel>10.00</Osc1SawLevel>",
              "<FXProgram><Fx5><FxName>ZOR Phaser</FxName><Parameters><Bypass>Off</Bypass></Parameters></Fx5></FXProgram>"), false },
        { "tags of the path in another case", program().replace ("<Parameters>", "<parameters>").replace ("</Parameters>", "</parameters>")
                                                       .replace ("FxName>", "FXNAME>"), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (computePatchMD5 (*tree (c.text)) == reference, c.same) << c.what;

    // A slot that is not Fx0..Fx4 contributes nothing: same as no effects.
    EXPECT_EQ (computePatchMD5 (*tree (cases[6].text)), "de700c0ba6f61107f51f44478e89c4f8");
}

TEST (PatchMD5, RefreshPutsTheDigestDirectlyAfterComment)
{
    auto t = tree ("<ZORState><CurrentProgram><ZORProgram><PatchMD5>old1</PatchMD5><PatchMD5>old2</PatchMD5>"
                   "<Name>n</Name><Comment>c</Comment><Parameters><Osc1Sync>On</Osc1Sync></Parameters>"
                   "</ZORProgram></CurrentProgram></ZORState>");
    const auto digest = refreshPatchMD5 (*t);
    // "On" is the only text that counts here; neither old digest goes into the new one.
    EXPECT_EQ (digest, md5Hex ("On"));

    // The root's first child is CurrentProgram, whose first child is ZORProgram.
    auto* p = t->getChildElement (0)->getChildElement (0);
    juce::StringArray tags;
    for (auto* c : p->getChildIterator())
        tags.add (c->getTagName() + "=" + c->getAllSubText());

    // Only the first earlier digest is removed.
    EXPECT_EQ (tags.joinIntoString (","), "PatchMD5=old2,Name=n,Comment=c,PatchMD5=" + digest + ",Parameters=On");
}

TEST (PatchMD5, RefreshNeedsCommentAndParametersComputeDoesNot)
{
    const auto text = program().replace ("<Comment>C</Comment>", "");
    auto t = tree (text);
    // Without a Comment there is no place to put the digest: the call returns an empty string and
    // the old 0123 stays. Computing still works, as the comment is not among the texts that count.
    EXPECT_EQ (refreshPatchMD5 (*t), juce::String());
    EXPECT_EQ (t->getChildElement (0)->getChildElement (0)->getChildByName ("PatchMD5")->getAllSubText(), "0123");
    EXPECT_EQ (computePatchMD5 (*t), "152c8424bd1150839df446bf147d2531");

    EXPECT_EQ (computePatchMD5 (*tree ("<ZORState><CurrentProgram/></ZORState>")), juce::String());
    EXPECT_EQ (computePatchMD5 (*tree ("<Programs/>")), juce::String());
}

TEST (PatchMD5, ComputeTrimsParameterTextsRefreshDoesNot)
{
    // The spaces around On are dropped by computePatchMD5(), which gives the digest of the plain
    // program, but are hashed by refreshPatchMD5(). For such a text the two functions disagree.
    auto t = tree (program ("Lead", "<Osc1Sync> On </Osc1Sync><Osc1SawLevel>10.00</Osc1SawLevel>"));
    EXPECT_EQ (computePatchMD5 (*t), "152c8424bd1150839df446bf147d2531");
    EXPECT_NE (refreshPatchMD5 (*t), "152c8424bd1150839df446bf147d2531");
}
