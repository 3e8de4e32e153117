#pragma once

#include "widgets/Q7WiFiTool.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace q7juce
{

class Q7WiFiCommand;

/** What a connection attempt ends with. The text never holds the password. */
struct Q7WiFiResult
{
    bool success = false;
    juce::String text;
};

/** One attempt to join a network, shared by the selector (which may cancel it) and
    the worker thread that runs it. Each attempt has a number, so the selector can tell
    its current attempt's result from a stale one. */
class Q7WiFiConnection
{
public:
    Q7WiFiConnection(int number, juce::String ssid, juce::String password, Q7WiFiTimings timings);
    ~Q7WiFiConnection();

    const int number;

    /** Starts the worker thread. It first waits for the attempt before it (if any) to
        end, then runs this one and hands a result that arrives uncancelled to
        deliver, on the worker thread. */
    static void startWorker(std::shared_ptr<Q7WiFiConnection> attempt,
                            std::shared_ptr<Q7WiFiConnection> previous,
                            std::function<void(const Q7WiFiResult&)> deliver);

    /** Cancels every attempt whose worker is still running and waits, at most timeoutMs
        in all, for the workers to end; true when none is left. The module does this when
        it is unloaded, so no worker runs on in code that is gone. */
    static bool stopAllWorkers(int timeoutMs);
    /** Workers started and not yet joined. */
    static int getWorkerCount();

    /** Runs the attempt on the calling thread; none when it was cancelled. */
    std::optional<Q7WiFiResult> run();

    /** Any thread: the command running now is stopped and no further one starts. */
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** True once the worker has ended (or when none was started). */
    bool waitUntilFinished(int timeoutMs);

private:
    enum class Outcome { ended, timedOut, notStarted, cancelled };

    /** Runs one command to its end or its time limit (then stops it). */
    Outcome runCommand(Q7WiFiCommand& command, const juce::StringArray& args,
                       const std::string& input, int waitMs);
    bool pause(int ms);  // false when cancelled meanwhile

    const juce::String ssid;
    const juce::String password;
    const Q7WiFiTimings timings;

    std::atomic<bool> cancelled { false };
    juce::WaitableEvent wake { true };
    juce::WaitableEvent finished { true };
    std::mutex runningLock;
    Q7WiFiCommand* running = nullptr;  // the command under way, while the worker uses it
};

} // namespace q7juce
