// How many nodes and attributes the readers of a program's text take, through the entries a
// player's files, a reply or a host reach: a program file opened, a downloaded program loaded,
// a scan of the user-preset folder and a state restored. A text at each bound is read; one
// node or attribute more is refused before it is parsed and changes nothing.

#include "processor/core/ProcessorTestSupport.h"
#include "support/MessageLoop.h"
#include "support/StateContainer.h"

#include "processor/ProcessorStateChunk.h"
#include "processor/ProgramXml.h"
#include "processor/UserPresets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace processor_test;

namespace
{
constexpr int attributesPerElement = 128;

// Elements, comments and instructions: every '<' but those of closing tags.
int countNodes (const juce::String& text)
{
    int nodes = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && p[1] != '/')
            ++nodes;
    return nodes;
}

// The processor's program as the program writes it, named `name`.
juce::String writtenProgram (ZorAudioProcessor& p, const juce::String& name)
{
    auto tree = p.createCurrentProgramXml();
    auto* element = ProgramXml::findPath (*tree, { "CurrentProgram", "ZORProgram", "Name" });
    element->deleteAllChildElements();
    element->addTextElement (name);
    return ProgramXml::toStandardText (*tree);
}

// `program` with elements it does not know added to its engine parameters until it holds
// `nodes` nodes and `attributes` attributes (at most 128 on one element).
juce::String grownTo (const juce::String& program, int nodes, int attributes)
{
    juce::String extra;
    for (int i = countNodes (program); i < nodes; ++i)
    {
        extra << "<Unknown";
        for (int k = 0; k < attributesPerElement && attributes > 0; ++k, --attributes)
            extra << " a" << k << "=\"1\"";
        extra << "/>";
    }
    EXPECT_EQ (attributes, 0) << "too few nodes to carry the attributes";
    return program.replaceFirstOccurrenceOf ("</Parameters>", extra + "</Parameters>");
}

struct Shape
{
    const char* what;
    int nodes;
    int attributes;
    bool accepted;
};

// A text at each of a reader's two bounds, and one past each.
std::vector<Shape> shapesAround (int maxNodes, int maxAttributes, int writtenNodes)
{
    const auto carrying = [writtenNodes] (int attributes) {
        return writtenNodes + (attributes + attributesPerElement - 1) / attributesPerElement;
    };
    return {
        { "nodes at the bound", maxNodes, 0, true },
        { "one node more", maxNodes + 1, 0, false },
        { "attributes at the bound", carrying (maxAttributes), maxAttributes, true },
        { "one attribute more", carrying (maxAttributes + 1), maxAttributes + 1, false },
    };
}

} // namespace

TEST (ProgramTextBounds, ProgramFilesDownloadsAndPresetsAreReadUpToTheProgramsBounds)
{
    ZorAudioProcessor p;
    const auto scratch = juce::File::createTempFile ("program-bounds-" + juce::String ((int) ::getpid()));
    ASSERT_TRUE (scratch.createDirectory());

    // Each entry reads `text` and says whether it took the program.
    struct Entry
    {
        const char* name;
        std::function<bool (const juce::String& text, const juce::String& programName)> reads;
    };
    const Entry entries[] = {
        { "a program file opened",
          [&] (const juce::String& text, const juce::String& programName) {
              const auto file = scratch.getChildFile ("opened.zorprog");
              EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
              const bool loaded = p.loadProgramFile (file);
              EXPECT_EQ (loaded, p.getCurrentProgramName() == programName);
              return loaded;
          } },
        { "a downloaded program loaded",
          [&] (const juce::String& text, const juce::String& programName) {
              ServerPatchInfo record;
              record.programText = text;
              p.filteredPatches.clearQuick();
              p.filteredPatches.add (record);
              p.loadServerPatch (0);
              return p.getCurrentProgramName() == programName;
          } },
        { "a user preset scanned",
          [&] (const juce::String& text, const juce::String&) {
              const auto folder = scratch.getChildFile ("presets");
              folder.deleteRecursively();
              EXPECT_TRUE (folder.getChildFile ("preset.xml").create().wasOk());
              EXPECT_TRUE (folder.getChildFile ("preset.xml").replaceWithText (text, false, false, nullptr));
              juce::XmlElement presets ("UserPresets");
              testing::internal::CaptureStderr();
              const auto summary = UserPresets::scan (folder, presets);
              testing::internal::GetCapturedStderr();
              EXPECT_EQ (summary.loaded + summary.refused, 1);
              return summary.loaded == 1;
          } },
    };

    const auto written = countNodes (writtenProgram (p, "Written"));
    ASSERT_GT (written, 200);
    int row = 0;

    for (const auto& entry : entries)
        for (const auto& shape : shapesAround (ProgramXml::maxProgramNodes, ProgramXml::maxProgramAttributes, written))
        {
            SCOPED_TRACE (juce::String (entry.name) + ", " + shape.what);
            const auto name = "Row " + juce::String (++row);
            const auto text = grownTo (writtenProgram (p, name), shape.nodes, shape.attributes);
            ASSERT_EQ (countNodes (text), shape.nodes);
            EXPECT_EQ (entry.reads (text, name), shape.accepted);
        }

    p.filteredPatches.clearQuick();
    scratch.deleteRecursively();
}

TEST (ProgramTextBounds, AStateIsReadUpToOneProgramAndItsSettings)
{
    ZorAudioProcessor p;
    const auto written = countNodes (writtenProgram (p, "Written"));
    int row = 0;

    for (const auto& shape : shapesAround (ProcessorStateChunk::maxNodes, ProcessorStateChunk::maxAttributes, written))
    {
        SCOPED_TRACE (shape.what);
        const auto name = "State " + juce::String (++row);
        const auto chunk = zor::test::stateContainer (grownTo (writtenProgram (p, name), shape.nodes, shape.attributes));
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (p.getCurrentProgramName() == name, shape.accepted);
    }
    ASSERT_TRUE (zor::test::deliverPostedMessages());
}
