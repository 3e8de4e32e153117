#pragma once

#include "online/JobThreads.h"
#include "processor/ProgramXml.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// Reads the text behind a URL handed to the application, off the message thread, and hands
// the program tree it holds back on the message thread. The read has a connection time-out,
// an overall time limit and a size cap, and the text goes through the project's safe XML
// reader, so an address that never answers, or answers with something huge or hostile,
// costs a worker thread for a bounded time and never the window.
class UrlProgramFetcher
{
public:
    struct Limits
    {
        int connectionTimeoutMs = 8000;
        int totalTimeMs = 20000;
        size_t maxBytes = 16u * 1024u * 1024u;
        int maxNodes = ProgramXml::maxProgramNodes;
        int maxAttributes = ProgramXml::maxProgramAttributes;
    };

    // Called on the message thread with the parsed tree; not called when nothing usable
    // arrived, nor after the fetcher is gone.
    using Receiver = std::function<void (std::unique_ptr<juce::XmlElement>)>;

    UrlProgramFetcher (Limits limits, Receiver receiver);
    // Stops a read in progress (bounded wait); its result is dropped.
    ~UrlProgramFetcher();

    // Starts reading; returns at once. Fetches run one after another.
    void fetch (const juce::URL& url);

    // Stops every fetch (bounded wait); their results are dropped.
    void cancelAll();

    // Fetches started and not yet finished.
    int getNumPending() const;

private:
    class Reading;

    // Takes no more fetches and stops the read in progress.
    void stopReading();

    const Limits limits;
    Receiver receiver;
    bool accepting = true;
    std::shared_ptr<Reading> reading;  // shared with the fetches: how a blocked read is stopped
    zor::online::JobThreads jobs { 1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (UrlProgramFetcher)
    JUCE_DECLARE_NON_COPYABLE (UrlProgramFetcher)
};
