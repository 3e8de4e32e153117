/*
 * Checks a request before anything is sent, then carries it and its redirects out as single
 * transfers under one deadline. performRequest tests the address and header lines, then the cancel
 * token, and hands each hop to detail::transferOnce, which reports a redirect's target through
 * `location`. The request's address and the redirect targets pass the same test, built on
 * splitAddress. An atomic counter covers the calls that got past the checks, and
 * waitForRunningExchanges polls it.
 */
#include "online/HttpExchange.h"

#include "online/HttpTransfer.h"

#include <atomic>

namespace zor::online
{
namespace
{
std::atomic<int> runningExchanges { 0 };

struct AddressParts
{
    juce::String scheme, host;
    bool valid = false;
};

AddressParts splitAddress(const juce::String& url)
{
    AddressParts parts;
    if (!url.contains("://"))
        return parts;
    parts.scheme = url.upToFirstOccurrenceOf("://", false, false).toLowerCase();
    auto authority = url.fromFirstOccurrenceOf("://", false, false).upToFirstOccurrenceOf("/", false, false);
    // Text before an '@' is user information, not the host: in "localhost@other" the host is
    // "other", so the loopback test would be fooled.
    if (authority.containsAnyOf("@?#\\") || authority.isEmpty())
        return parts;
    // An IPv6 host keeps its brackets and colons: "[::1]:8080" gives "[::1]", while
    // "localhost:8080" is cut at its first colon.
    if (authority.startsWithChar('['))
        parts.host = authority.upToFirstOccurrenceOf("]", true, false);
    else
        parts.host = authority.upToFirstOccurrenceOf(":", false, false);
    parts.host = parts.host.toLowerCase();
    parts.valid = parts.host.isNotEmpty();
    return parts;
}

bool isLoopbackHost(const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Counts the exchanges in progress while it lives.
struct RunningExchange
{
    RunningExchange() { ++runningExchanges; }
    ~RunningExchange() { --runningExchanges; }
};
} // namespace

CancelToken::CancelToken() : flag(std::make_shared<std::atomic<bool>>(false)) {}
void CancelToken::cancel() const { flag->store(true); }
bool CancelToken::isCancelled() const { return flag->load() || (otherFlag != nullptr && otherFlag->load()); }

// Links one level only: a flag that `other` was itself linked to is not followed, and a second
// call on the result replaces the first link.
CancelToken CancelToken::alsoStoppedBy(const CancelToken& other) const
{
    auto both = *this;
    both.otherFlag = other.flag;
    return both;
}

juce::String HttpResponse::getBodyText() const
{
    return juce::String::fromUTF8(static_cast<const char*>(body.getData()), static_cast<int>(body.getSize()));
}

bool isUnconfiguredAddress(const juce::String& url)
{
    const auto parts = splitAddress(url);
    return !parts.valid || parts.host.endsWith(".invalid") || parts.host == "invalid";
}

bool isSendableAddress(const juce::String& url)
{
    const auto parts = splitAddress(url);
    if (!parts.valid || isUnconfiguredAddress(url))
        return false;
    for (auto c : url)
        if (c <= 32 || c == 127)
            return false;
    return parts.scheme == "https" || (parts.scheme == "http" && isLoopbackHost(parts.host));
}

bool isSafeHeaderValue(const juce::String& value)
{
    for (auto c : value)
        if (c < 32 || c == 127)
            return false;
    return true;
}

HttpResponse performRequest(const HttpRequest& request, const CancelToken& cancel)
{
    HttpResponse refused;
    refused.outcome = HttpResponse::Outcome::refused;
    if (!isSendableAddress(request.url))
        return refused;
    for (auto& line : request.headerLines)
        if (!isSafeHeaderValue(line))
            return refused;

    if (cancel.isCancelled())
    {
        HttpResponse cancelled;
        cancelled.outcome = HttpResponse::Outcome::cancelled;
        return cancelled;
    }

    // Counted from here to whichever return ends the call. The deadline is set once, outside the
    // loop, so hops share it: of 10000 ms, a first hop of 4000 leaves 6000.
    const RunningExchange running;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.limits.totalTimeoutMs);

    // Redirects are followed for requests without a body only, each hop checked as the
    // request itself was.
    const int hops = request.hasBody ? 0 : juce::jmax(0, request.maxRedirects);
    auto url = request.url;
    // With `hops` at 0 a redirect reply is returned as it came, completed with its 3xx status;
    // with 2, at most three transfers are made, each sending the same header lines.
    for (int hop = 0;; ++hop)
    {
        juce::String location;
        auto response = detail::transferOnce(request, url, deadline, cancel, location);
        if (!response.isCompleted() || !isRedirectStatus(response.status) || location.isEmpty() || hop >= hops)
            return response;
        if (!isSendableAddress(location))
            return refused;
        url = location;
    }
}

int getRunningExchangeCount()
{
    return runningExchanges.load();
}

bool waitForRunningExchanges(int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // The count is tested before the time, so a timeout of 0 still gives true when nothing runs.
    while (runningExchanges.load() > 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::Thread::sleep(5);
    }
    return true;
}

} // namespace zor::online
