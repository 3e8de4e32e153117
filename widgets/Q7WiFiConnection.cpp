#include "widgets/Q7WiFiConnection.h"

#include "widgets/Q7WiFiCommand.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace q7juce
{

namespace
{
/** Bound on how long a new attempt waits for a cancelled earlier one to let go of the
    tool: its running command is being stopped, which takes well under this. */
constexpr int previousAttemptWaitMs = 10000;

/** The workers' threads, owned by the module: each is joined once it has ended (when the
    next one starts) or, at the latest, when the module is unloaded. */
class Workers
{
public:
    ~Workers() { stopAll(previousAttemptWaitMs); }

    void add(std::thread thread, std::weak_ptr<Q7WiFiConnection> attempt)
    {
        std::lock_guard<std::mutex> guard(lock);
        joinEnded();
        running.push_back({ std::move(thread), std::move(attempt) });
    }

    bool stopAll(int timeoutMs)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& worker : running)
            if (auto attempt = worker.attempt.lock())
                attempt->cancel();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (auto& worker : running)
            if (auto attempt = worker.attempt.lock())
                attempt->waitUntilFinished((int) std::max<juce::int64>(
                    0, (juce::int64) deadline - (juce::int64) juce::Time::getMillisecondCounter()));
        joinEnded();
        return running.empty();
    }

    int count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return (int) running.size();
    }

private:
    struct Worker
    {
        std::thread thread;
        std::weak_ptr<Q7WiFiConnection> attempt;
    };

    // A worker whose attempt has signalled its end only returns from its function: joining
    // it takes no time.
    void joinEnded()
    {
        for (auto it = running.begin(); it != running.end();)
        {
            auto attempt = it->attempt.lock();
            if (attempt == nullptr || attempt->waitUntilFinished(0))
            {
                attempt.reset();
                it->thread.join();
                it = running.erase(it);
            }
            else
                ++it;
        }
    }

    std::mutex lock;
    std::vector<Worker> running;
};

Workers& workers()
{
    static Workers instance;
    return instance;
}
} // namespace

Q7WiFiConnection::Q7WiFiConnection(int n, juce::String name, juce::String secret, Q7WiFiTimings t)
    : number(n), ssid(std::move(name)), password(std::move(secret)), timings(t)
{
    finished.signal();  // until a worker starts
}

Q7WiFiConnection::~Q7WiFiConnection() = default;

void Q7WiFiConnection::startWorker(std::shared_ptr<Q7WiFiConnection> attempt,
                                   std::shared_ptr<Q7WiFiConnection> previous,
                                   std::function<void(const Q7WiFiResult&)> deliver)
{
    attempt->finished.reset();
    std::weak_ptr<Q7WiFiConnection> watched = attempt;
    workers().add(std::thread([attempt, previous, deliver] {
        if (previous != nullptr)
            previous->waitUntilFinished(previousAttemptWaitMs);

        const auto result = attempt->run();
        if (result.has_value() && !attempt->isCancelled())
            deliver(*result);
        attempt->finished.signal();
    }), std::move(watched));
}

bool Q7WiFiConnection::stopAllWorkers(int timeoutMs)
{
    return workers().stopAll(timeoutMs);
}

int Q7WiFiConnection::getWorkerCount()
{
    return workers().count();
}

bool Q7WiFiConnection::waitUntilFinished(int timeoutMs)
{
    return finished.wait(timeoutMs);
}

void Q7WiFiConnection::cancel()
{
    std::lock_guard<std::mutex> guard(runningLock);
    cancelled.store(true);
    if (running != nullptr)
        running->requestStop();
    wake.signal();
}

bool Q7WiFiConnection::pause(int ms)
{
    if (ms > 0)
        wake.wait(ms);
    return !isCancelled();
}

Q7WiFiConnection::Outcome Q7WiFiConnection::runCommand(Q7WiFiCommand& command,
                                                      const juce::StringArray& args,
                                                      const std::string& input, int waitMs)
{
    {
        std::lock_guard<std::mutex> guard(runningLock);
        if (isCancelled())
            return Outcome::cancelled;
        if (!command.start(args, input))
            return Outcome::notStarted;
        running = &command;
    }
    const bool ended = command.waitForExit(waitMs);
    if (ended)
        command.readRemaining(timings.outputReadMs);
    else
        command.stop();  // the whole group, reaped

    std::lock_guard<std::mutex> guard(runningLock);
    running = nullptr;
    if (isCancelled())
        return Outcome::cancelled;
    return ended ? Outcome::ended : Outcome::timedOut;
}

std::optional<Q7WiFiResult> Q7WiFiConnection::run()
{
    {
        Q7WiFiCommand release;  // its output does not matter
        runCommand(release, wifitool::releaseCommand(), {}, timings.releaseWaitMs);
    }
    if (!pause(timings.settleMs))
        return std::nullopt;

    // With a password the tool reads it from standard input: never from an argument.
    const bool withPassword = password.isNotEmpty();
    const auto input = withPassword ? password.toStdString() + "\n" : std::string();

    Q7WiFiCommand join;
    switch (runCommand(join, wifitool::joinCommand(ssid, withPassword), input, timings.joinWaitMs))
    {
        case Outcome::cancelled:  return std::nullopt;
        case Outcome::notStarted: return Q7WiFiResult { false, "Failed to start connection process" };
        case Outcome::timedOut:   return Q7WiFiResult { false, "Connection timeout" };
        case Outcome::ended:      break;
    }

    if (join.getExitStatus() != 0)
        return Q7WiFiResult { false, wifitool::joinFailureText(join.getOutput().trim(), ssid) };

    const Q7WiFiResult success { true, "Successfully connected to: " + ssid };
    if (pause(timings.settleMs))
    {
        Q7WiFiCommand status;  // its output does not matter
        runCommand(status, wifitool::statusCommand(), {}, timings.statusWaitMs);
    }
    return success;
}

} // namespace q7juce
