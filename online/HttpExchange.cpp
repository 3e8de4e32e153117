#include "online/HttpExchange.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    if (authority.containsAnyOf("@?#\\") || authority.isEmpty())
        return parts;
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

// What the caller and the network thread share. The network thread owns the stream; the
// caller may cancel it through `stream` while the lock is held.
struct Exchange
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    juce::WebInputStream* stream = nullptr;
    HttpResponse response;
};

void runExchange(const HttpRequest& request, Exchange& exchange)
{
    juce::URL url(request.url);
    if (request.hasBody)
        url = url.withPOSTData(request.body);

    auto stream = std::make_unique<juce::WebInputStream>(url, request.hasBody);
    stream->withExtraHeaders(request.headerLines.joinIntoString("\r\n"))
        .withCustomRequestCommand(request.method)
        .withConnectionTimeout(request.limits.connectTimeoutMs)
        .withNumRedirectsToFollow(request.maxRedirects);

    {
        const std::lock_guard<std::mutex> guard(exchange.lock);
        if (exchange.abandoned)
            return;
        exchange.stream = stream.get();
    }

    HttpResponse response;
    if (!stream->connect(nullptr) || stream->getStatusCode() <= 0)
    {
        response.outcome = HttpResponse::Outcome::noConnection;
    }
    else
    {
        response.status = stream->getStatusCode();
        response.outcome = HttpResponse::Outcome::completed;
        juce::HeapBlock<char> buffer(16384);
        for (;;)
        {
            const int n = stream->read(buffer.get(), 16384);
            if (n <= 0)
                break;
            if (response.body.getSize() + static_cast<size_t>(n) > request.limits.maxBytes)
            {
                response.outcome = HttpResponse::Outcome::tooLarge;
                break;
            }
            response.body.append(buffer.get(), static_cast<size_t>(n));
        }
        if (response.outcome == HttpResponse::Outcome::completed && stream->isError())
            response.outcome = HttpResponse::Outcome::readFailed;
    }

    const std::lock_guard<std::mutex> guard(exchange.lock);
    exchange.stream = nullptr;
    exchange.response = std::move(response);
    exchange.done = true;
    exchange.finished.notify_all();
}
} // namespace

CancelToken::CancelToken() : flag(std::make_shared<std::atomic<bool>>(false)) {}
void CancelToken::cancel() const { flag->store(true); }
bool CancelToken::isCancelled() const { return flag->load(); }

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

    auto exchange = std::make_shared<Exchange>();
    ++runningExchanges;
    try
    {
        std::thread([exchange, request] {
            runExchange(request, *exchange);
            --runningExchanges;
        }).detach();
    }
    catch (const std::system_error&)
    {
        --runningExchanges;
        return HttpResponse {};
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.limits.totalTimeoutMs);
    std::unique_lock<std::mutex> guard(exchange->lock);
    for (;;)
    {
        if (exchange->done)
            return std::move(exchange->response);

        const bool cancelled = cancel.isCancelled();
        if (cancelled || std::chrono::steady_clock::now() >= deadline)
        {
            exchange->abandoned = true;
            if (exchange->stream != nullptr)
                exchange->stream->cancel();
            HttpResponse given;
            given.outcome = cancelled ? HttpResponse::Outcome::cancelled : HttpResponse::Outcome::timedOut;
            return given;
        }
        exchange->finished.wait_for(guard, std::chrono::milliseconds(10));
    }
}

int getRunningExchangeCount()
{
    return runningExchanges.load();
}

bool waitForRunningExchanges(int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (runningExchanges.load() > 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::Thread::sleep(5);
    }
    return true;
}

} // namespace zor::online
