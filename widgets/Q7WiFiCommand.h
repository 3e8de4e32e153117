#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace q7juce
{

/** One child process of the Wi-Fi selector: started from an argument list (the
    program looked up on the search path, no shell), in a process group of its own,
    with its standard output and standard error joined into one bounded buffer and,
    optionally, a few bytes handed to it on standard input.

    Every wait is bounded. Stopping ends the whole group (SIGTERM, which sudo relays to
    the command it runs, then SIGKILL after a short grace) and the child is always
    reaped, at the latest by the destructor.

    start, the waits, readRemaining and stop belong to one owning thread;
    requestStop may be called from any other thread while the owner waits. */
class Q7WiFiCommand
{
public:
    /** Bytes of output kept; anything beyond is read and dropped so the child never
        blocks on a full pipe. */
    static constexpr size_t maxOutputBytes = 64 * 1024;
    /** Bytes accepted for standard input; they are written before the child starts. */
    static constexpr size_t maxInputBytes = 4096;
    /** Time a group gets between SIGTERM and SIGKILL. */
    static constexpr int stopGraceMs = 300;

    Q7WiFiCommand() = default;
    ~Q7WiFiCommand();

    Q7WiFiCommand(const Q7WiFiCommand&) = delete;
    Q7WiFiCommand& operator=(const Q7WiFiCommand&) = delete;

    /** Starts args[0] (searched on PATH) with the rest as its arguments. The input,
        when not empty, is what the child reads on standard input (else /dev/null).
        False when the program cannot be started, the input is too long, or this object
        was started before. */
    bool start(const juce::StringArray& args, const std::string& input = {});

    /** Waits until the child has ended, reading its output meanwhile. False when the
        time ran out or a stop was requested first. */
    bool waitForExit(int timeoutMs);

    /** After the child has ended: reads what is left of its output, until the pipe
        closes or the time runs out (a grandchild may hold the pipe open). */
    void readRemaining(int timeoutMs);

    /** Ends the group and reaps the child; nothing when it has ended already. */
    void stop();

    /** Thread-safe: makes a wait of the owner return and sends SIGTERM to the group. */
    void requestStop();
    bool stopRequested() const noexcept { return stopFlag.load(); }

    bool hasExited() const;
    int getExitStatus() const;  // -1 unless the child exited normally
    juce::String getOutput() const;

private:
    bool reap();
    void signalGroup(int sig);
    void drain(int pollMs);
    void closeOutput();

    mutable std::mutex lock;  // pid, reaped, status: shared with requestStop
    pid_t pid = -1;
    bool reaped = false;
    int status = 0;

    int outputFd = -1;
    std::string output;
    std::atomic<bool> stopFlag { false };
};

} // namespace q7juce
