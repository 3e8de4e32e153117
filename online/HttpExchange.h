#pragma once

#include "online/OnlineConfig.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace zor::online
{

// Lets another thread abandon the requests made with it. Copies share one flag; a
// default-constructed token can be cancelled too.
class CancelToken
{
public:
    CancelToken();
    void cancel() const;
    bool isCancelled() const;

    // A token sharing this one's flag that also counts as cancelled once `other` is.
    CancelToken alsoStoppedBy(const CancelToken& other) const;

private:
    std::shared_ptr<std::atomic<bool>> flag, otherFlag;
};

struct HttpRequest
{
    juce::String url;
    juce::String method { "GET" };
    juce::StringArray headerLines;  // "Name: value", sent in this order
    juce::MemoryBlock body;
    bool hasBody = false;
    // Requests that carry a secret (the bearer token, the trip key) follow no redirect: a
    // redirect would hand the secret to whatever host it names.
    int maxRedirects = 0;
    ReplyLimits limits;
};

struct HttpResponse
{
    enum class Outcome
    {
        completed,     // a reply was read to its end (any status)
        refused,       // the request was not sent: an address or header this client does not send
        noConnection,  // no reply: unresolvable host, refused connection, closed before a status line
        readFailed,    // the connection broke while the body was read
        tooLarge,      // the body passed the size cap
        timedOut,      // the reply had not ended when the total time was up
        cancelled      // abandoned through the cancel token
    };

    Outcome outcome = Outcome::noConnection;
    int status = 0;
    juce::MemoryBlock body;

    bool isCompleted() const noexcept { return outcome == Outcome::completed; }
    bool hasSuccessStatus() const noexcept { return status >= 200 && status <= 299; }
    juce::String getBodyText() const;
};

// Sends one request and reads the whole reply, bounded by the request's limits, on the
// calling thread: the name lookup and the transfer are watched in slices of a few
// milliseconds, so the call returns at the total time limit or within a few milliseconds of
// a cancel, whatever the name service or the server does, and nothing of the exchange runs
// on after it returns. A redirect (requests without a body, up to maxRedirects hops) is
// followed only to an address isSendableAddress accepts; one to any other address gives
// `refused`. Blocking: call it on a worker thread, never on the message or audio thread.
HttpResponse performRequest(const HttpRequest& request, const CancelToken& cancel = CancelToken());

// Exchanges in progress, and a bounded wait for them to end (test teardown, shutdown).
int getRunningExchangeCount();
bool waitForRunningExchanges(int timeoutMs);

// Addresses this client sends to: https anywhere, plain http only to the loopback address
// (local servers and tests). Nothing is sent to a host under ".invalid" (the build's
// defaults), which cannot exist.
bool isSendableAddress(const juce::String& url);
bool isUnconfiguredAddress(const juce::String& url);

// A header value this client sends: no control characters (CR or LF would start a new
// header line).
bool isSafeHeaderValue(const juce::String& value);

} // namespace zor::online
