#include "widgets/Q7WiFiCommand.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>

using namespace q7juce;

namespace
{
juce::StringArray shell(const juce::String& script) { return { "sh", "-c", script }; }

/** A process that no longer runs (gone, or a zombie waiting for its new parent). */
bool processIsGone(int pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    const auto stat = juce::File("/proc/" + juce::String(pid) + "/stat").loadFileAsString();
    return stat.fromLastOccurrenceOf(")", false, false).trim().startsWith("Z");
}

bool becomesGone(int pid)
{
    return zor::test::waitUntil([pid] { return processIsGone(pid); });
}

/** The process number a started shell wrote to the file, once it has. */
int pidWrittenTo(const juce::File& file)
{
    zor::test::waitUntil([&] { return file.loadFileAsString().trim().isNotEmpty(); });
    return file.loadFileAsString().trim().getIntValue();
}
} // namespace

TEST(WiFiCommand, JoinsOutputAndErrorAndReportsTheExitStatus)
{
    Q7WiFiCommand command;
    ASSERT_TRUE(command.start(shell("echo out; echo err >&2; exit 3")));
    ASSERT_TRUE(command.waitForExit(20000));
    command.readRemaining(2000);
    EXPECT_EQ(command.getOutput(), "out\nerr\n");
    EXPECT_EQ(command.getExitStatus(), 3);
}

TEST(WiFiCommand, HandsTheInputOnStandardInputOnly)
{
    Q7WiFiCommand command;
    ASSERT_TRUE(command.start(shell("read line; echo \"got:$line:$#\""), "s3cret pass\n"));
    ASSERT_TRUE(command.waitForExit(20000));
    command.readRemaining(2000);
    EXPECT_EQ(command.getOutput(), "got:s3cret pass:0\n");

    Q7WiFiCommand tooLong;
    EXPECT_FALSE(tooLong.start(shell("true"), std::string(Q7WiFiCommand::maxInputBytes + 1, 'x')));
}

TEST(WiFiCommand, KeepsABoundedAmountOfOutputWithoutBlockingTheChild)
{
    Q7WiFiCommand command;
    ASSERT_TRUE(command.start(shell("head -c 1000000 /dev/zero | tr '\\0' 'a'; exit 0")));
    ASSERT_TRUE(command.waitForExit(20000));
    command.readRemaining(2000);
    EXPECT_EQ((size_t) command.getOutput().length(), Q7WiFiCommand::maxOutputBytes);
    EXPECT_EQ(command.getExitStatus(), 0);
}

TEST(WiFiCommand, AProgramNotOnThePathDoesNotStart)
{
    Q7WiFiCommand command;
    EXPECT_FALSE(command.start({ "zor-no-such-program-here" }));
    EXPECT_FALSE(command.hasExited());
}

TEST(WiFiCommand, ReadingStopsAtItsTimeEvenWhenAGrandchildHoldsTheOutputOpen)
{
    Q7WiFiCommand command;
    ASSERT_TRUE(command.start(shell("echo first; (sleep 60; echo late) & exit 0")));
    ASSERT_TRUE(command.waitForExit(20000));
    const auto start = juce::Time::getMillisecondCounter();
    command.readRemaining(200);
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 20000u);  // not the minute the grandchild holds on
    EXPECT_EQ(command.getOutput(), "first\n");
}

TEST(WiFiCommand, StoppingEndsTheWholeGroupAndReapsTheChild)
{
    const auto pidFile = juce::File::createTempFile("pid");
    int child = -1;
    {
        Q7WiFiCommand command;
        ASSERT_TRUE(command.start(shell("sleep 30 & echo $! > '" + pidFile.getFullPathName()
                                        + "'; trap '' TERM; while :; do sleep 0.1; done")));
        child = pidWrittenTo(pidFile);  // the group is under way
        EXPECT_FALSE(command.waitForExit(300));
        command.stop();  // ignores SIGTERM: SIGKILL follows
        EXPECT_TRUE(command.hasExited());
        EXPECT_EQ(command.getExitStatus(), -1);
    }
    ASSERT_GT(child, 0);
    EXPECT_TRUE(becomesGone(child));
    pidFile.deleteFile();
}

TEST(WiFiCommand, AStopRequestedFromAnotherThreadEndsTheWait)
{
    Q7WiFiCommand command;
    ASSERT_TRUE(command.start(shell("sleep 300")));
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        command.requestStop();
    });
    const auto start = juce::Time::getMillisecondCounter();
    command.waitForExit(600000);  // the child may end from SIGTERM before the wait sees the request
    other.join();
    EXPECT_TRUE(command.stopRequested());
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 60000u);  // not the five minutes of the child
    command.stop();
    EXPECT_TRUE(command.hasExited());
}

TEST(WiFiCommand, TheDestructorReapsARunningChild)
{
    int pid = -1;
    const auto pidFile = juce::File::createTempFile("pid");
    {
        Q7WiFiCommand command;
        ASSERT_TRUE(command.start(shell("echo $$ > '" + pidFile.getFullPathName() + "'; exec sleep 30")));
        pid = pidWrittenTo(pidFile);
    }
    ASSERT_GT(pid, 0);
    // Reaped: it is no longer a child of this process (one slow to end after SIGKILL is reaped
    // in the background, a moment later on a loaded machine).
    EXPECT_TRUE(zor::test::waitUntil([pid] { return !juce::File("/proc/" + juce::String(pid)).exists(); }));
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    pidFile.deleteFile();
}
