#include "widgets/Q7WiFiCommand.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace q7juce
{

namespace
{
using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return (int) std::max<long long>(0, left.count());
}

Clock::time_point deadlineAfter(int ms)
{
    return Clock::now() + std::chrono::milliseconds(std::max(0, ms));
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

/** Spawn attributes and file actions, released on every path. */
struct SpawnSetup
{
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;

    SpawnSetup()
    {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);

        // A group of its own, so that stopping reaches sudo and what it started; the
        // child starts with no blocked signals and default handlers whatever this
        // thread has set up.
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int sig : { SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD })
            sigaddset(&defaults, sig);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK
                                            | POSIX_SPAWN_SETSIGDEF);
    }

    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};
} // namespace

Q7WiFiCommand::~Q7WiFiCommand()
{
    stop();
    closeOutput();
}

bool Q7WiFiCommand::start(const juce::StringArray& args, const std::string& input)
{
    if (pid >= 0 || args.isEmpty() || input.size() > maxInputBytes)
        return false;

    // Every descriptor is close-on-exec, so children started at the same time by
    // other threads never hold these pipes open.
    int out[2] = { -1, -1 };
    int in[2] = { -1, -1 };
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;

    SpawnSetup setup;
    bool ok = true;
    if (input.empty())
    {
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    }
    else
    {
        // The input fits the pipe's buffer, so it is written before the child exists:
        // no blocking and no SIGPIPE, whatever the child does with it.
        ok = ::pipe2(in, O_CLOEXEC) == 0 && writeAll(in[1], input);
        closeFd(in[1]);
        if (ok)
            posix_spawn_file_actions_adddup2(&setup.actions, in[0], 0);
    }
    posix_spawn_file_actions_adddup2(&setup.actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&setup.actions, out[1], 2);

    std::vector<std::string> strings;
    for (const auto& arg : args)
        strings.push_back(arg.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    if (ok)
        ok = ::posix_spawnp(&child, argv[0], &setup.actions, &setup.attr, argv.data(), environ) == 0;

    closeFd(in[0]);
    closeFd(out[1]);
    if (!ok)
    {
        closeFd(out[0]);
        return false;
    }

    std::lock_guard<std::mutex> guard(lock);
    pid = child;
    outputFd = out[0];
    return true;
}

bool Q7WiFiCommand::reap()
{
    std::lock_guard<std::mutex> guard(lock);
    if (pid < 0)
        return false;
    if (reaped)
        return true;

    int st = 0;
    pid_t r;
    do
        r = ::waitpid(pid, &st, WNOHANG);
    while (r < 0 && errno == EINTR);

    if (r == pid || r < 0)  // r < 0: nothing left to wait for
    {
        reaped = true;
        status = r == pid ? st : -1;
    }
    return reaped;
}

void Q7WiFiCommand::signalGroup(int sig)
{
    // Only while the leader is unreaped: its group id cannot have been reused then.
    std::lock_guard<std::mutex> guard(lock);
    if (pid > 0 && !reaped)
        ::killpg(pid, sig);
}

void Q7WiFiCommand::closeOutput()
{
    closeFd(outputFd);
}

void Q7WiFiCommand::drain(int pollMs)
{
    if (outputFd < 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        return;
    }

    pollfd pfd { outputFd, POLLIN, 0 };
    if (::poll(&pfd, 1, pollMs) <= 0)
        return;

    char chunk[4096];
    const auto n = ::read(outputFd, chunk, sizeof(chunk));
    if (n > 0)
    {
        const auto room = maxOutputBytes - output.size();
        output.append(chunk, std::min((size_t) n, room));
    }
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
    {
        closeOutput();
    }
}

bool Q7WiFiCommand::waitForExit(int timeoutMs)
{
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;)
    {
        if (reap())
            return true;
        if (stopFlag.load())
            return false;
        const int left = millisecondsLeft(deadline);
        if (left <= 0)
            return false;
        drain(std::min(left, 10));
    }
}

void Q7WiFiCommand::readRemaining(int timeoutMs)
{
    const auto deadline = deadlineAfter(timeoutMs);
    while (outputFd >= 0)
    {
        const int left = millisecondsLeft(deadline);
        if (left <= 0)
            break;
        drain(std::min(left, 10));
    }
}

void Q7WiFiCommand::stop()
{
    if (pid < 0 || reap())
        return;

    signalGroup(SIGTERM);
    const auto deadline = deadlineAfter(stopGraceMs);
    while (!reap() && millisecondsLeft(deadline) > 0)
        drain(10);

    signalGroup(SIGKILL);
    const auto killDeadline = deadlineAfter(stopGraceMs * 4);
    while (!reap() && millisecondsLeft(killDeadline) > 0)
        drain(10);

    // A leader that outlives SIGKILL (one we may not signal) is reaped in the
    // background, so no wait here is unbounded and no zombie is left behind.
    std::lock_guard<std::mutex> guard(lock);
    if (!reaped)
    {
        std::thread([child = pid] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        }).detach();
        reaped = true;
        status = -1;
    }
}

void Q7WiFiCommand::requestStop()
{
    stopFlag.store(true);
    signalGroup(SIGTERM);
}

bool Q7WiFiCommand::hasExited() const
{
    std::lock_guard<std::mutex> guard(lock);
    return reaped;
}

int Q7WiFiCommand::getExitStatus() const
{
    std::lock_guard<std::mutex> guard(lock);
    return reaped && status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

juce::String Q7WiFiCommand::getOutput() const
{
    return juce::String::fromUTF8(output.data(), (int) output.size());
}

} // namespace q7juce
