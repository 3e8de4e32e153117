/*
 * Checks the factory bank that is built into the program: its shape, its fingerprints, its
 * completeness and the controllers its sounds answer to. Each test parses the embedded text again,
 * so none depends on another's changes. The last test ties three forms of the bank together: the
 * committed file, the embedded text and what buildFactoryBank makes from the sound designs.
 */
#include "BankFixture.h"

#include "FactorySounds.h"

#include <set>

namespace
{
juce::String text (const juce::XmlElement& program, const char* element)
{
    return ProgramBank::getProgramElementText (program, element);
}
} // namespace

TEST (FactoryBank, HoldsTheFactoryProgramsAsTheyAreDescribed)
{
    auto factory = ProgramBank::parseFactoryPrograms();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory->getTagName(), "Programs");
    // Fatal on purpose: the loops below fetch children by index and dereference them.
    ASSERT_EQ (factory->getNumChildElements(), 128);

    const auto& first = *factory->getChildElement (0);
    EXPECT_EQ (text (first, "Name"), "ZOR Power Saw");

    int emptyComments = 0;
    for (int i = 0; i < 128; ++i)
    {
        const auto& program = *factory->getChildElement (i);
        SCOPED_TRACE (i);
        EXPECT_EQ (text (program, "Author"), "VELMAR");

        const auto comment = text (program, "Comment");
        // Both texts are accepted here, while the count after the loop limits the empty one to a
        // single program.
        EXPECT_TRUE (comment == "Factory Preset" || comment.isEmpty()) << comment;
        emptyComments += comment.isEmpty() ? 1 : 0;

        const auto digest = text (program, "PatchMD5");
        EXPECT_EQ (digest.length(), 32);
        EXPECT_TRUE (digest.containsOnly ("0123456789abcdef"));
        // Computed again from the program itself, so a sound changed without its stored
        // fingerprint fails here.
        EXPECT_EQ (digest, computePatchMD5 (program));

        // The first numFactorySounds programs have names of their own; the remaining slots are
        // filled with program 0.
        if (i < numFactorySounds)
            EXPECT_EQ (text (program, "Name"), factorySoundName (i));
        else
            EXPECT_TRUE (program.isEquivalentTo (&first, false)) << "programs 32 to 127 are copies of program 0";
    }
    EXPECT_EQ (emptyComments, 1);

    // The 32 sounds are 32 different programs (how they sound is checked by rendering them).
    std::set<juce::String> digests, names;
    // A set drops duplicates, so its size reaches numFactorySounds only if no two sounds share a
    // fingerprint or a name. The filler copies are left out because they would collapse into
    // program 0.
    for (int i = 0; i < numFactorySounds; ++i)
    {
        digests.insert (text (*factory->getChildElement (i), "PatchMD5"));
        names.insert (text (*factory->getChildElement (i), "Name"));
    }
    EXPECT_EQ ((int) digests.size(), numFactorySounds);
    EXPECT_EQ ((int) names.size(), numFactorySounds);
}

TEST (FactoryBank, IsCompleteSoNormalisingChangesNothing)
{
    auto factory = ProgramBank::parseFactoryPrograms();
    TestEffects effects;

    for (int i = 0; i < numFactorySounds; ++i)
    {
        const auto& program = *factory->getChildElement (i);
        // A null result means there was nothing to add or correct. Otherwise a first start would
        // alter the factory bank while installing it.
        EXPECT_EQ (ProgramBank::normaliseProgram (program, effects.constInOrder()), nullptr) << i;

        auto* parameters = ProgramXml::findPath (program, { "CurrentProgram", "ZORProgram", "Parameters" });
        ASSERT_NE (parameters, nullptr);
        // Checks the count directly as well, so the test does not rest on normaliseProgram's own
        // idea of complete.
        EXPECT_EQ (parameters->getNumChildElements(), ZorCore::numParameters);
        auto* fxProgram = ProgramXml::findPath (program, { "CurrentProgram", "FXProgram" });
        ASSERT_NE (fxProgram, nullptr);
        EXPECT_EQ (fxProgram->getNumChildElements(), 5);
    }
}

TEST (FactoryBank, EverySoundAnswersBreathBiteAndGlide)
{
    auto factory = ProgramBank::parseFactoryPrograms();

    for (int i = 0; i < numFactorySounds; ++i)
    {
        const auto& program = *factory->getChildElement (i);
        SCOPED_TRACE (text (program, "Name"));
        auto* parameters = ProgramXml::findPath (program, { "CurrentProgram", "ZORProgram", "Parameters" });
        ASSERT_NE (parameters, nullptr);
        // Gives a parameter's stored text; numbers are converted where they are compared.
        auto value = [&] (const char* id) { return parameters->getChildByName (id)->getAllSubText(); };

        EXPECT_GT (value ("Amp1Breath").getFloatValue(), 5.0f) << "breath drives the level";
        // Unlike the level, the tone may be moved in either direction, so only zero is ruled out.
        EXPECT_NE (value ("Filter1Breath").getFloatValue(), 0.0f) << "and the tone";
        EXPECT_EQ (value ("GlideMidiEnabled"), "On") << "the glide controller glides";
        EXPECT_GT (value ("GlideSpeed").getFloatValue(), 0.0f);

        bool biteOnPitch = false;
        // The routing may sit in any of the eight slots, but source, destination and a positive
        // depth must meet in the same one. Mod1Source1 with Mod2Destination would not count.
        for (int slot = 1; slot <= 8; ++slot)
        {
            const auto prefix = "Mod" + juce::String (slot);
            // The joined strings are temporaries that live to the end of the whole condition, so
            // the raw pointers stay valid during each call.
            if (value ((prefix + "Source1").toRawUTF8()) == "Vibrato (+-)"
                && value ((prefix + "Destination").toRawUTF8()) == "OSC Master Pitch"
                && value ((prefix + "Depth").toRawUTF8()).getFloatValue() > 0.0f)
                biteOnPitch = true;
        }
        EXPECT_TRUE (biteOnPitch) << "the vibrato controller bends the pitch";
    }
}

TEST (FactoryBank, EmbeddedTextIsTheCommittedResourceAndTheToolsOutput)
{
    const juce::File resource (juce::String (ZOR_TEST_DATA_DIR) + "/../../resources/factory/FactoryBank.xml");
    ASSERT_TRUE (resource.existsAsFile());

    juce::MemoryBlock bytes;
    resource.loadFileAsData (bytes);
    // The sizes must agree before the comparison below, which reads that many bytes from both
    // buffers.
    ASSERT_EQ ((int) bytes.getSize(), zor::resources::factoryBankTextSize)
        << "the build embeds resources/factory/FactoryBank.xml as it stands";
    EXPECT_EQ (memcmp (bytes.getData(), zor::resources::factoryBankText, bytes.getSize()), 0);

    // The committed bank is what the tool builds from the sound designs today.
    auto built = buildFactoryBank();
    // Compares the text rather than the trees, so layout and element order must match too. A
    // difference means that the sound designs and the committed bank have drifted apart.
    EXPECT_EQ (ProgramXml::toStandardText (*built), juce::String::fromUTF8 (zor::resources::factoryBankText, zor::resources::factoryBankTextSize))
        << "run `ninja zor_update_factory_bank` after changing a factory sound";
}
