#include "ui/app/UrlProgramFetcher.h"

#include "readers/SafeXml.h"

#include <mutex>

class UrlProgramFetcher::Job : public juce::ThreadPoolJob,
                               private juce::Thread::Listener
{
public:
    Job (juce::URL u, Limits l, juce::WeakReference<UrlProgramFetcher> o)
        : juce::ThreadPoolJob ("UrlProgramFetch"), url (std::move (u)), limits (l), owner (std::move (o))
    {
        addListener (this);
    }

    ~Job() override { removeListener (this); }

    JobStatus runJob() override
    {
        auto result = read();
        if (result.root == nullptr || shouldExit())
            return jobHasFinished;

        std::shared_ptr<juce::XmlElement> tree (result.root.release());
        juce::MessageManager::callAsync ([tree, owner = owner] {
            if (auto* fetcher = owner.get(); fetcher != nullptr && fetcher->receiver)
                fetcher->receiver (std::make_unique<juce::XmlElement> (*tree));
        });
        return jobHasFinished;
    }

private:
    SafeXml::Result read()
    {
        if (url.isLocalFile())
            return SafeXml::parseFile (url.getLocalFile(), limits.maxBytes);

        auto stream = std::make_unique<juce::WebInputStream> (url, false);
        stream->withConnectionTimeout (limits.connectionTimeoutMs);
        {
            const std::lock_guard<std::mutex> lock (streamLock);
            if (cancelled)
                return {};
            current = stream.get();
        }

        juce::MemoryBlock data;
        readInto (*stream, data);

        {
            const std::lock_guard<std::mutex> lock (streamLock);
            current = nullptr;
        }
        if (data.getSize() == 0 || data.getSize() > limits.maxBytes)
            return {};
        return SafeXml::parse (data.getData(), data.getSize(), limits.maxBytes);
    }

    // Reads until the end, the size cap (one byte over it marks the text as too large), the
    // time limit or a request to stop, whichever comes first.
    void readInto (juce::WebInputStream& stream, juce::MemoryBlock& data)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limits.totalTimeMs;
        if (! stream.connect (nullptr) || stream.isError())
            return;

        char buffer[8192];
        while (! shouldExit() && juce::Time::getMillisecondCounter() < deadline)
        {
            const int n = stream.read (buffer, sizeof (buffer));
            if (n <= 0)
                break;
            data.append (buffer, (size_t) n);
            if (data.getSize() > limits.maxBytes)
                break;
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            data.reset();
    }

    // Called on the thread that asks the job to stop: a blocked read returns at once.
    void exitSignalSent() override
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        cancelled = true;
        if (current != nullptr)
            current->cancel();
    }

    const juce::URL url;
    const Limits limits;
    const juce::WeakReference<UrlProgramFetcher> owner;
    std::mutex streamLock;
    juce::WebInputStream* current = nullptr;
    bool cancelled = false;
};

UrlProgramFetcher::UrlProgramFetcher (Limits l, Receiver r)
    : limits (l), receiver (std::move (r))
{
}

UrlProgramFetcher::~UrlProgramFetcher()
{
    cancelAll();
}

void UrlProgramFetcher::cancelAll()
{
    accepting = false;
    receiver = nullptr;
    pool.removeAllJobs (true, 3000);
}

void UrlProgramFetcher::fetch (const juce::URL& url)
{
    if (! accepting)
        return;
    pool.addJob (new Job (url, limits, juce::WeakReference<UrlProgramFetcher> (this)), true);
}

int UrlProgramFetcher::getNumPending() const
{
    return pool.getNumJobs();
}
