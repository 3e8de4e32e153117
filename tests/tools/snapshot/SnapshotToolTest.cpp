/*
 * Checks the snapshot tool at two levels. The registry and its Context are used in this process,
 * through a probe factory registered during static initialisation, while the finished program is
 * started as a child process and judged by its exit code, its output and the PNG it writes. The
 * Context test also covers the environment variable that is changed during a run and put back
 * afterwards.
 */
#include "support/HeadlessUi.h"

#include "SnapshotRegistry.h"
#include "processor/ZorAudioProcessor.h"

#include <cstdlib>

namespace
{
using zor::snapshot::Context;

// Puts what the factory read from its Context into the component's name, so a test can check it
// without painting.
zor::snapshot::Registration probe ("Test:probe", [] (Context& c) {
    auto component = std::make_unique<zor::test::FilledComponent> (juce::Colour (0xff102030), 10, 10);
    component->setName (c.state ("name", "none") + "@" + juce::String (c.scale()));
    return component;
});

TEST (SnapshotRegistry, FactoriesAreFoundByNameAndSeeTheirStates)
{
    const auto& entries = zor::snapshot::registeredSnapshots();
    // Asserted, not just expected, because at() below throws for a name that is not registered.
    ASSERT_EQ (entries.count ("Test:probe"), 1u);

    Context context ({ { "name", "x=y" } }, 2.0f);
    EXPECT_EQ (context.state ("missing", "fallback"), "fallback");
    const auto component = entries.at ("Test:probe") (context);
    EXPECT_EQ (component->getName(), "x=y@2");
}

using SnapshotContext = zor::test::HeadlessUiTest;

TEST_F (SnapshotContext, TheProcessorLivesInATemporaryDataHome)
{
    // Copied into a String, since the pointer from getenv may not survive a change to the
    // environment. Unset and empty both count as "".
    const juce::String before = std::getenv ("ZOR_DATA_HOME") != nullptr ? std::getenv ("ZOR_DATA_HOME") : "";
    juce::File home;
    {
        // The inner scope ends the Context, so its clean-up can be checked below; home is declared
        // outside to outlive it.
        Context context ({}, 1.0f);
        auto& processor = context.processor();
        EXPECT_EQ (&processor, &context.processor()) << "one processor per run";
        home = juce::File (std::getenv ("ZOR_DATA_HOME"));
        EXPECT_NE (home.getFullPathName(), before);
        EXPECT_TRUE (home.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
        EXPECT_TRUE (home.isDirectory());
        EXPECT_EQ (processor.getNumPrograms(), 128);
    }
    EXPECT_FALSE (home.exists()) << "removed with the run";
    const char* after = std::getenv ("ZOR_DATA_HOME");
    EXPECT_EQ (juce::String (after != nullptr ? after : ""), before) << "the caller's data home is restored";
}

// The program itself: --list, a PNG of the asked size and scale, errors for unknown names.
juce::String run (const juce::StringArray& args, int& exitCode)
{
    juce::ChildProcess process;
    juce::StringArray command { ZOR_SNAPSHOT_PROGRAM };
    command.addArray (args);
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        exitCode = -1;
        return {};
    }
    // Read to the end before waiting: a child that fills its output pipe would otherwise block and
    // never finish.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    exitCode = (int) process.getExitCode();
    return output;
}

TEST (SnapshotProgram, ListsAndPaints)
{
    int exitCode = 0;
    const auto names = juce::StringArray::fromLines (run ({ "--list" }, exitCode).trim());
    EXPECT_EQ (exitCode, 0);
    EXPECT_TRUE (names.contains ("Q7AlertComponent:yesno"));
    EXPECT_TRUE (names.contains ("Q7ScreenKeyboard:symbols"));

    juce::TemporaryFile png (".png");
    run ({ "Q7ScreenKeyboard:lower", png.getFile().getFullPathName(), "--scale", "2", "--wait", "0" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    const auto image = juce::ImageFileFormat::loadFrom (png.getFile());
    // At scale 2 the component's 568 x 152 becomes 1136 x 304. A PNG that failed to load has width
    // 0 and fails here.
    EXPECT_EQ (image.getWidth(), 1136);
    EXPECT_EQ (image.getHeight(), 304);
    EXPECT_TRUE (zor::test::pixelIs (image, 4, 4, juce::Colour (0xff424242)));

    // An unknown name exits with 1, a missing output path with 2.
    run ({ "NoSuchComponent", png.getFile().getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 1);
    run ({ "Q7ScreenKeyboard:lower" }, exitCode);
    EXPECT_EQ (exitCode, 2);
}
} // namespace
