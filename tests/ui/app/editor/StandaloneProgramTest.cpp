// The built standalone program, started as a user would start it.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#ifdef ZOR_STANDALONE_PROGRAM
namespace
{
TEST (StandaloneProgram, WithoutADisplayItSaysSoAndExitsWithAnError)
{
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());

    juce::ChildProcess program;
    // A display that cannot exist: without DISPLAY the framework would try ":0", which may be
    // a real desktop on a developer's machine.
    ASSERT_TRUE (program.start (juce::StringArray { "/usr/bin/env", "-u", "WAYLAND_DISPLAY", "DISPLAY=:65000",
                                                    "HOME=" + home.getFile().getFullPathName(),
                                                    "ZOR_CREDENTIAL_STORE=memory", ZOR_STANDALONE_PROGRAM },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Read with a time limit (two minutes: starting a program this size takes a loaded machine
    // many seconds): a program that hangs is killed, never waited for.
    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    char buffer[512];
    bool finished = false; // asked once: the framework forgets the exit code when asked again
    while (! finished && juce::Time::getMillisecondCounter() < deadline)
    {
        const int n = program.readProcessOutput (buffer, sizeof (buffer));
        if (n > 0)
            output.write (buffer, (size_t) n);
        else if (! (finished = ! program.isRunning()))
            juce::Thread::sleep (10);
    }
    if (! finished)
        program.kill();
    ASSERT_TRUE (finished);
    // What it wrote between the last read and its exit is still in the pipe.
    for (int n; (n = program.readProcessOutput (buffer, sizeof (buffer))) > 0;)
        output.write (buffer, (size_t) n);
    EXPECT_EQ (program.getExitCode(), 1u);
    EXPECT_TRUE (output.toString().contains ("ZOR3: no display")) << output.toString();
    home.getFile().deleteRecursively();
}
} // namespace
#endif
