/*
 * Carries out one HTTP exchange through libcurl's multi interface, driven in a loop so that a
 * cancel or the deadline is noticed between short waits. transferOnce splits the URL, looks up a
 * host that is not numeric, passes the addresses found to libcurl as a resolve entry, configures
 * the easy handle in setUp and then alternates perform and poll. The body arrives through
 * writeBody, straight into the response. CurlHandles owns the handles and lists, so an early
 * return frees them too.
 */
#include "online/HttpTransfer.h"

#include "online/NameLookup.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <memory>
#include <mutex>
#include <string>

namespace zor::online::detail
{
namespace
{
constexpr int sliceMs = 10;

using Outcome = HttpResponse::Outcome;

// Whole milliseconds left, cut down: 0.9 ms counts as 0, which the callers take as expired. The
// upper clamp keeps the cast within an int.
int msUntil(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(juce::jlimit<long long>(0, 1 << 30, left.count()));
}

// Transfers can start on several threads at once; the later ones wait here until the first has
// finished the global set-up.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A bracketed host is IPv6. inet_pton takes only the full four-part form, so a short form such as
// "127.1" goes through the lookup.
bool isNumericHost(const juce::String& host)
{
    if (host.startsWithChar('['))
        return true;
    in_addr v4 {};
    return ::inet_pton(AF_INET, host.toRawUTF8(), &v4) == 1;
}

struct Target
{
    juce::String host;
    long port = 0;
};

// Uses libcurl's own URL parser, so the host and port put in the resolve entry are those the
// transfer will look for. Without a port in the URL the scheme's default is given, 443 for https.
bool splitTarget(const juce::String& url, Target& target)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
    if (parts == nullptr || curl_url_set(parts.get(), CURLUPART_URL, url.toRawUTF8(), 0) != CURLUE_OK)
        return false;
    char* host = nullptr;
    char* port = nullptr;
    const bool ok = curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK
                    && curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok)
    {
        target.host = juce::String::fromUTF8(host);
        target.port = juce::String(port).getLargeIntValue();
    }
    // Either pointer may still be null when a get failed; curl_free accepts that.
    curl_free(host);
    curl_free(port);
    return ok && target.host.isNotEmpty() && target.port > 0;
}

// The "host:port:address,..." entry that makes the transfer use what the lookup found
// instead of looking the name up itself.
juce::String resolveEntry(const Target& target, const juce::StringArray& addresses)
{
    juce::StringArray listed;
    for (auto& a : addresses)
        listed.add(a.containsChar(':') ? "[" + a + "]" : a);
    return target.host + ":" + juce::String(target.port) + ":" + listed.joinIntoString(",");
}

struct Sink
{
    juce::MemoryBlock& body;
    size_t maxBytes;
    bool tooLarge = false;
};

// Called by libcurl for each piece of the body. A piece that would pass the cap is dropped whole:
// with a cap of 1000 and 900 held, 100 more bytes fit and 101 end the transfer. `tooLarge` then
// tells this apart from a broken connection, since both leave a failed result.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink.body.getSize() + bytes > sink.maxBytes)
    {
        sink.tooLarge = true;
        return 0;  // ends the transfer
    }
    sink.body.append(data, bytes);
    return bytes;
}

struct CurlHandles
{
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    curl_slist* resolve = nullptr;
    bool added = false;

    ~CurlHandles()
    {
        // The easy handle must leave the multi handle before either is cleaned up. The lists go
        // last because the easy handle only points to them.
        if (added)
            curl_multi_remove_handle(multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
        curl_slist_free_all(resolve);
    }
};

// Starts from a fresh response, so part of a body read before a cancel or timeout is not handed
// on.
HttpResponse given(Outcome outcome)
{
    HttpResponse response;
    response.outcome = outcome;
    return response;
}

// Waits for the lookup of the target's name; an outcome other than `completed` when it
// does not find the host in time (the connection time limit counts the lookup).
Outcome lookUp(const Target& target, Deadline connectBy, Deadline deadline, const CancelToken& cancel,
               juce::StringArray& addresses)
{
    const auto lookup = startNameLookup(target.host);
    for (;;)
    {
        // The order decides the outcome when several hold at once: a cancel comes before the total
        // time, and the total time before the connection time.
        if (cancel.isCancelled())
            return Outcome::cancelled;
        if (msUntil(deadline) == 0)
            return Outcome::timedOut;
        if (msUntil(connectBy) == 0)
            return Outcome::noConnection;
        // Waits for the nearest limit: with 4 ms of connection time left, the slice is 4 ms
        // instead of 10.
        switch (lookup->wait(juce::jmin(sliceMs, msUntil(connectBy), msUntil(deadline))))
        {
            case NameLookup::State::pending: break;
            case NameLookup::State::failed: return Outcome::noConnection;
            case NameLookup::State::found:
                addresses = lookup->getAddresses();
                return addresses.isEmpty() ? Outcome::noConnection : Outcome::completed;
        }
    }
}

// Any option that cannot be set fails the whole set-up, so no request goes out half configured.
// libcurl copies the strings, but only points to the header list and the sink, which must last
// while the transfer runs.
bool setUp(CurlHandles& curl, const HttpRequest& request, const juce::String& url, int connectMs, Sink& sink)
{
    auto* easy = curl.easy;
    for (auto& line : request.headerLines)
        curl.headers = curl_slist_append(curl.headers, line.toRawUTF8());
    curl.headers = curl_slist_append(curl.headers, "Expect:");  // no waiting for "100 Continue"

    // Redirects stay off because the caller checks each target first. The connection time is at
    // least 1 ms, as 0 would select libcurl's much longer default.
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.toRawUTF8()) == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
              // Every host is looked up by the abandonable lookup, so no proxy from the
              // environment (its name would be looked up where no one can give up on it).
              && curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_USERAGENT, "ZOR3") == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(juce::jmax(1, connectMs))) == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl.headers) == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody) == CURLE_OK
              && curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink) == CURLE_OK
              && (curl.resolve == nullptr || curl_easy_setopt(easy, CURLOPT_RESOLVE, curl.resolve) == CURLE_OK);
    // The size must be set before the body: libcurl copies that many bytes, and without it would
    // stop at the first zero byte. An empty body is passed as "", since a null pointer would not
    // stand for one.
    if (ok && request.hasBody)
        ok = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.getSize())) == CURLE_OK
             && curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.isEmpty() ? "" : static_cast<const char*>(request.body.getData())) == CURLE_OK;
    // Post fields already imply POST and their absence GET, so only other combinations need
    // naming, such as PUT with a body or DELETE without.
    if (ok && request.method != (request.hasBody ? "POST" : "GET"))
        ok = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.toRawUTF8()) == CURLE_OK;
    return ok;
}
// The address a server redirects to, as text. Its bytes outside ASCII are escaped as a
// browser escapes them: a server's bytes need not be UTF-8, and a string made of bytes that
// are not can take the framework's character walk past the string's end.
juce::String escapedAddress(const char* address)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (auto* p = address; *p != 0; ++p)
    {
        // Plain char may be signed, and a negative value would pass the ASCII test and index
        // outside `hex`. Byte 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80)
            text += static_cast<char>(byte);
        else
            text.append({ '%', hex[byte >> 4], hex[byte & 15] });
    }
    return juce::String(text);
}
} // namespace

HttpResponse transferOnce(const HttpRequest& request, const juce::String& url, Deadline deadline,
                          const CancelToken& cancel, juce::String& location)
{
    initialiseCurlOnce();
    // Taken before the lookup, so both draw on one allowance: of 5000 ms, a lookup of 1200 leaves
    // 3800 to connect. Each hop starts a new one, while `deadline` spans them all.
    const auto connectBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.limits.connectTimeoutMs);

    Target target;
    if (!splitTarget(url, target))
        return given(Outcome::refused);

    CurlHandles curl;
    if (curl.easy == nullptr || curl.multi == nullptr)
        return given(Outcome::noConnection);

    if (!isNumericHost(target.host))
    {
        juce::StringArray addresses;
        if (const auto found = lookUp(target, connectBy, deadline, cancel, addresses); found != Outcome::completed)
            return given(found);
        curl.resolve = curl_slist_append(nullptr, resolveEntry(target, addresses).toRawUTF8());
    }

    HttpResponse response;
    Sink sink { response.body, request.limits.maxBytes };
    // What the lookup left of the connection time limit.
    if (!setUp(curl, request, url, msUntil(connectBy), sink) || curl_multi_add_handle(curl.multi, curl.easy) != CURLM_OK)
        return given(Outcome::noConnection);
    curl.added = true;

    CURLcode result = CURLE_OK;
    for (;;)
    {
        if (cancel.isCancelled())
            return given(Outcome::cancelled);
        if (msUntil(deadline) == 0)
            return given(Outcome::timedOut);

        int running = 0;
        // Does what can be done without blocking. With one handle added, `running` at 0 means the
        // transfer has ended, well or not, and its result waits in the message queue.
        if (curl_multi_perform(curl.multi, &running) != CURLM_OK)
            return given(Outcome::noConnection);
        if (running == 0)
        {
            int left = 0;
            const auto* message = curl_multi_info_read(curl.multi, &left);
            result = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result : CURLE_RECV_ERROR;
            break;
        }
        // Returns early on socket activity, otherwise after one slice, so the checks above run
        // again soon.
        curl_multi_poll(curl.multi, nullptr, 0, juce::jmin(sliceMs, msUntil(deadline)), nullptr);
    }

    long status = 0;
    curl_easy_getinfo(curl.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    // The size cap is tested first because stopping there also makes `result` an error. No status
    // means no reply began; a status with a failed result, say 200 and a lost connection, means
    // the body broke off.
    if (sink.tooLarge)
        response.outcome = Outcome::tooLarge;
    else if (status <= 0)
        response.outcome = Outcome::noConnection;
    else
        response.outcome = result == CURLE_OK ? Outcome::completed : Outcome::readFailed;

    // libcurl gives the target already made absolute, in memory the easy handle owns, so it is
    // copied before `curl` goes.
    char* redirect = nullptr;
    if (response.outcome == Outcome::completed && curl_easy_getinfo(curl.easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK
        && redirect != nullptr)
        location = escapedAddress(redirect);
    return response;
}

} // namespace zor::online::detail
