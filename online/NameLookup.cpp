/*
 * Resolves host names without blocking the caller: startNameLookup queues a request, the caller
 * polls it with wait until it is found or failed, and getAddresses then reads the results.
 * ScopedNameLookup puts another starter in place of the system's resolver; that one starter is
 * shared by the whole program and guarded by starterLock.
 */
#include "online/NameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <mutex>
#include <string>

namespace zor::online
{
namespace
{
std::mutex starterLock;
ScopedNameLookup::Starter& installedStarter()
{
    static ScopedNameLookup::Starter starter;
    return starter;
}

// getaddrinfo_a runs the lookup on the C library's own thread and lets it be polled and
// cancelled. The request block is written by that thread until the lookup ends, so a lookup
// still running when it is given up keeps its block (a few hundred bytes) for good.
class SystemNameLookup final : public NameLookup
{
public:
    // The block points at the host's characters and the hints inside the same Request, so all
    // three live together on the heap, at one address, for as long as the resolver may read them.
    explicit SystemNameLookup(const juce::String& host) : request(new Request())
    {
        request->host = host.toStdString();
        request->hints.ai_family = AF_UNSPEC;
        request->hints.ai_socktype = SOCK_STREAM;
        request->block.ar_name = request->host.c_str();
        request->block.ar_request = &request->hints;
        gaicb* list[] = { &request->block };
        started = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) == 0;
    }

    ~SystemNameLookup() override
    {
        // EAI_NOTCANCELED means the resolver is already working on the request; freeing it now
        // would let that thread write to released memory.
        if (started && ::gai_error(&request->block) == EAI_INPROGRESS
            && ::gai_cancel(&request->block) == EAI_NOTCANCELED)
            return;  // left to the resolver's thread
        if (request->block.ar_result != nullptr)
            ::freeaddrinfo(request->block.ar_result);
        delete request;
    }

    State wait(int waitMs) override
    {
        if (!started)
            return State::failed;
        int error = ::gai_error(&request->block);
        if (error == EAI_INPROGRESS && waitMs > 0)
        {
            // 1500 ms becomes 1 s and 500000000 ns. The suspend can end early, on a signal for
            // instance, so the state is read again afterwards.
            const timespec slice { waitMs / 1000, (waitMs % 1000) * 1000000L };
            const gaicb* list[] = { &request->block };
            ::gai_suspend(list, 1, &slice);
            error = ::gai_error(&request->block);
        }
        if (error == EAI_INPROGRESS)
            return State::pending;
        return error == 0 && request->block.ar_result != nullptr ? State::found : State::failed;
    }

    juce::StringArray getAddresses() const override
    {
        juce::StringArray addresses;
        if (!started || ::gai_error(&request->block) != 0)
            return addresses;
        for (auto* a = request->block.ar_result; a != nullptr; a = a->ai_next)
        {
            char text[INET6_ADDRSTRLEN] = {};
            const void* raw = nullptr;
            // inet_ntop takes the bare address, which sits at a different place in each family's
            // socket address; other families leave `raw` null and are skipped.
            if (a->ai_family == AF_INET)
                raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            else if (a->ai_family == AF_INET6)
                raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
            if (raw != nullptr && ::inet_ntop(a->ai_family, raw, text, sizeof(text)) != nullptr)
                addresses.addIfNotAlreadyThere(text);
        }
        return addresses;
    }

private:
    struct Request
    {
        std::string host;
        addrinfo hints {};
        gaicb block {};
    };
    Request* request;
    bool started = false;
};
} // namespace

std::unique_ptr<NameLookup> startNameLookup(const juce::String& host)
{
    // The starter is copied under the lock but called outside it, so a starter that takes
    // starterLock itself does not deadlock.
    ScopedNameLookup::Starter starter;
    {
        const std::lock_guard<std::mutex> guard(starterLock);
        starter = installedStarter();
    }
    if (starter)
        return starter(host);
    return std::make_unique<SystemNameLookup>(host);
}

ScopedNameLookup::ScopedNameLookup(Starter start)
{
    const std::lock_guard<std::mutex> guard(starterLock);
    installedStarter() = std::move(start);
}

ScopedNameLookup::~ScopedNameLookup()
{
    const std::lock_guard<std::mutex> guard(starterLock);
    installedStarter() = nullptr;
}

} // namespace zor::online
