// The threads of the online jobs: how many run at once, what is dropped, and that they are
// always joined, never killed.

#include "online/JobThreads.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using zor::online::JobThreads;
using zor::test::waitUntil;

// Jobs that hold until the gate opens, counting their starts and ends.
struct Gate
{
    juce::WaitableEvent open { true };
    std::atomic<int> started { 0 }, ended { 0 };

    JobThreads::Job job()
    {
        return [this] {
            ++started;
            open.wait(-1);
            ++ended;
        };
    }
};

// Opens the gate when it goes, so that a test that stops early never leaves jobs waiting.
struct OpensOnExit
{
    Gate& gate;
    ~OpensOnExit() { gate.open.signal(); }
};
} // namespace

TEST(JobThreads, RunEveryJobWithAtMostOneJobPerThreadAtATime)
{
    Gate gate;
    JobThreads threads(2);
    const OpensOnExit guard { gate };
    for (int i = 0; i < 3; ++i)
        threads.addJob(gate.job());

    ASSERT_TRUE(waitUntil([&] { return gate.started.load() == 2; }));
    EXPECT_EQ(threads.getNumJobs(), 3);  // two running, one waiting for a thread
    EXPECT_EQ(gate.started.load(), 2);

    gate.open.signal();
    ASSERT_TRUE(waitUntil([&] { return threads.getNumJobs() == 0; }));
    EXPECT_EQ(gate.ended.load(), 3);
}

TEST(JobThreads, RemovingDropsTheJobsNotStartedAndWaitsForTheRunningOnes)
{
    Gate gate;
    JobThreads threads(1);
    const OpensOnExit guard { gate };
    threads.addJob(gate.job());
    ASSERT_TRUE(waitUntil([&] { return gate.started.load() == 1; }));
    threads.addJob(gate.job());

    EXPECT_FALSE(threads.removeAllJobs(0));  // the first still runs
    EXPECT_EQ(threads.getNumJobs(), 1);      // the second is gone

    std::thread opener([&] {
        juce::Thread::sleep(100);
        gate.open.signal();
    });
    EXPECT_TRUE(threads.removeAllJobs(60000));  // a bound only a job that never returns reaches
    opener.join();
    EXPECT_EQ(threads.getNumJobs(), 0);
    EXPECT_EQ(gate.ended.load(), 1);

    // The threads take new jobs afterwards.
    threads.addJob(gate.job());
    ASSERT_TRUE(waitUntil([&] { return gate.ended.load() == 2; }));
}

// The framework's pool gives a thread half a second to end and then kills it, which ends the
// program; a job that returns later than that, but within the end's bound, is waited for here.
TEST(JobThreads, TheEndWaitsForARunningJobLongerThanTheFrameworksPoolWould)
{
    Gate gate;
    std::thread opener;
    {
        JobThreads threads(1);
        threads.addJob(gate.job());
        if (!waitUntil([&] { return gate.started.load() == 1; }))
        {
            gate.open.signal();
            FAIL() << "the job never started";
        }
        opener = std::thread([&] {
            juce::Thread::sleep(700);
            gate.open.signal();
        });
    }
    EXPECT_EQ(gate.ended.load(), 1);
    opener.join();
}

// A job still running when the end's bound has passed is let go: the end returns, and the job
// runs on to its end with what it owns, its thread with the queue it shares.
TEST(JobThreads, TheEndLetsGoOfAJobThatOutlastsItsBound)
{
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> ended { false };
    // Opens the gate once the end has returned (or, should it never return by itself, after
    // a bound that only a hang reaches).
    std::thread opener([&] {
        waitUntil([&] { return ended.load(); }, 60000);
        gate->open.signal();
    });
    {
        JobThreads threads(1, 100);
        threads.addJob([gate] {
            ++gate->started;
            gate->open.wait(-1);
            ++gate->ended;
        });
        threads.addJob([gate] { ++gate->started; });  // dropped at the end
        EXPECT_TRUE(waitUntil([&] { return gate->started.load() == 1; }));
    }
    const int endedBeforeTheEndReturned = gate->ended.load();
    ended = true;
    opener.join();
    EXPECT_EQ(endedBeforeTheEndReturned, 0);
    EXPECT_TRUE(waitUntil([&] { return gate->ended.load() == 1; }));
    EXPECT_EQ(gate->started.load(), 1);
}

// A close that stops other things before its jobs gives them all one deadline. The end lets a
// stuck job go by that deadline, and the threads' own end then waits for nothing more: the job
// holds the close once, not once per step.
TEST(JobThreads, AnEndByTheClosesDeadlineIsTheOnlyWaitForAStuckJob)
{
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> gone { false };
    // Opens the gate once the threads are gone (or after a bound that only a second wait for
    // the job reaches).
    std::thread opener([&] {
        waitUntil([&] { return gone.load(); }, 30000);
        gate->open.signal();
    });
    {
        JobThreads threads(1, 600000);  // a bound of its own far longer than the opener's
        threads.addJob([gate] {
            ++gate->started;
            gate->open.wait(-1);
            ++gate->ended;
        });
        EXPECT_TRUE(waitUntil([&] { return gate->started.load() == 1; }));
        threads.end(zor::online::stopDeadlineIn(0));  // the close's deadline has passed
        EXPECT_EQ(threads.getNumJobs(), 1);
    }
    const int endedWhenGone = gate->ended.load();
    gone = true;
    opener.join();
    EXPECT_EQ(endedWhenGone, 0);
    EXPECT_TRUE(waitUntil([&] { return gate->ended.load() == 1; }));
}
