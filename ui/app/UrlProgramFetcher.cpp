/*
 * Fetches a program tree from a URL on a worker thread and delivers it on the message thread. A
 * fetch becomes a job that reads and parses through the shared reading object, then posts the
 * tree, which reaches the receiver only if the fetcher still exists and has not been cancelled.
 * Cancelling is final: it stops the reading object first, then waits for the jobs, and later
 * fetches are ignored.
 */
#include "ui/app/UrlProgramFetcher.h"

#include "online/MessageThreadPost.h"
#include "readers/SafeXml.h"

#include <atomic>
#include <mutex>

// What the fetches share with the fetcher: once it is stopped no read starts, and the read
// under way is cancelled, which makes a blocked read return at once.
class UrlProgramFetcher::Reading
{
public:
    bool isStopped() const { return stopped.load(); }

    // Any thread.
    void stop()
    {
        // Held across cancel so that the reading thread cannot clear the pointer and destroy the
        // stream meanwhile.
        const std::lock_guard<std::mutex> guard (lock);
        stopped = true;
        if (current != nullptr)
            current->cancel();
    }

    SafeXml::Result read (const juce::URL& url, const Limits& limits)
    {
        if (url.isLocalFile())
            return SafeXml::parseFile (url.getLocalFile(), limits.maxBytes, limits.maxNodes, limits.maxAttributes,
                                       &ProgramXml::knownNames());

        auto stream = std::make_unique<juce::WebInputStream> (url, false);
        stream->withConnectionTimeout (limits.connectionTimeoutMs);
        {
            // The check and the hand-over share one lock: stop() either finds this stream to
            // cancel or has already set the flag that is tested here.
            const std::lock_guard<std::mutex> guard (lock);
            if (stopped)
                return {};
            current = stream.get();
        }

        juce::MemoryBlock data;
        readInto (*stream, data, limits);

        {
            const std::lock_guard<std::mutex> guard (lock);
            current = nullptr;
        }
        if (data.getSize() == 0 || data.getSize() > limits.maxBytes)
            return {};
        return SafeXml::parse (data.getData(), data.getSize(), limits.maxBytes, limits.maxNodes, limits.maxAttributes,
                               &ProgramXml::knownNames());
    }

private:
    // Reads until the end, the size cap (one byte over it marks the text as too large), the
    // time limit or a stop, whichever comes first.
    void readInto (juce::WebInputStream& stream, juce::MemoryBlock& data, const Limits& limits) const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.totalTimeMs;
        if (! stream.connect (nullptr) || stream.isError())
            return;

        char buffer[8192];
        while (! isStopped() && juce::Time::getMillisecondCounter() < deadline)
        {
            const int n = stream.read (buffer, sizeof (buffer));
            if (n <= 0)
                break;
            data.append (buffer, (size_t) n);
            if (data.getSize() > limits.maxBytes)
                break;
        }
        // Text that ran out of time may be incomplete, so it is dropped; read() takes the empty
        // block as a failure.
        if (juce::Time::getMillisecondCounter() >= deadline)
            data.reset();
    }

    std::mutex lock;
    std::atomic<bool> stopped { false };
    juce::WebInputStream* current = nullptr;
};

UrlProgramFetcher::UrlProgramFetcher (Limits l, Receiver r)
    : limits (l), receiver (std::move (r)), reading (std::make_shared<Reading>())
{
    zor::online::openMessageThreadPosts();
}

UrlProgramFetcher::~UrlProgramFetcher()
{
    stopReading();
    // One bound for the close: the worker is waited for once.
    jobs.end (zor::online::stopDeadlineIn (3000));
}

void UrlProgramFetcher::cancelAll()
{
    stopReading();
    jobs.removeAllJobs (3000);
}

void UrlProgramFetcher::stopReading()
{
    accepting = false;
    // A tree already posted finds no receiver and is dropped.
    receiver = nullptr;
    reading->stop();
}

void UrlProgramFetcher::fetch (const juce::URL& url)
{
    if (! accepting)
        return;
    // The job holds copies and a weak reference, so it uses no member of a fetcher that may be
    // gone.
    jobs.addJob ([url, limits = limits, reading = reading, owner = juce::WeakReference<UrlProgramFetcher> (this)] {
        auto result = reading->read (url, limits);
        // A stop can cut the text short, so a result is dropped even when it parsed.
        if (result.root == nullptr || reading->isStopped())
            return;

        // The shared pointer keeps the posted lambda copyable, which a unique_ptr would not; the
        // receiver gets its own copy of the tree.
        std::shared_ptr<juce::XmlElement> tree (result.root.release());
        zor::online::postToMessageThread ([tree, owner] {
            if (auto* fetcher = owner.get(); fetcher != nullptr && fetcher->receiver)
                fetcher->receiver (std::make_unique<juce::XmlElement> (*tree));
        });
    });
}

int UrlProgramFetcher::getNumPending() const
{
    return jobs.getNumJobs();
}
