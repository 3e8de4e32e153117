#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace zor::online
{

// Limits that keep a misbehaving server from holding a thread or filling memory. A reply
// larger than its cap, or one that has not ended when the total time is up, is a failure.
struct ReplyLimits
{
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 20000;
    size_t maxBytes = 1 << 20;
};

// Where the online services are and how requests to them are bounded.
struct ServiceConfig
{
    juce::String libraryBaseUrl;   // list, upload, delete
    juce::String fileHostBaseUrl;  // patch files; ends with "/"
    juce::String bearerToken;      // the library's token; never logged
    juce::String releaseBaseUrl;   // release information, chosen by the build channel
    juce::String productId;
    juce::String installedVersion;

    ReplyLimits listLimits { 5000, 30000, 16u << 20 };
    ReplyLimits uploadLimits { 5000, 30000, 64u << 10 };
    ReplyLimits downloadLimits { 5000, 20000, 2u << 20 };
    ReplyLimits deleteLimits { 5000, 20000, 64u << 10 };
    ReplyLimits releaseLimits { 8000, 20000, 256u << 10 };
};

// The base address of the release service for a build channel: "dev" the development
// base, "beta" the beta base, anything else the release base.
juce::String chooseReleaseBase(const juce::String& channel, const juce::String& devBase,
                               const juce::String& betaBase, const juce::String& releaseBase);

// The configuration this build was made with.
ServiceConfig getBuildConfig();

// The configuration in use: the build's, unless a test has installed another one.
ServiceConfig getServiceConfig();

// Replaces the configuration in use for as long as it lives (tests point the client at a
// loopback server with it), then restores the one before.
class ScopedServiceConfig
{
public:
    explicit ScopedServiceConfig(ServiceConfig config);
    ~ScopedServiceConfig();

private:
    std::unique_ptr<ServiceConfig> previous;

    JUCE_DECLARE_NON_COPYABLE(ScopedServiceConfig)
};

// Wall-clock milliseconds since 1970. Tests replace the clock with ScopedClock.
juce::int64 nowMs();

class ScopedClock
{
public:
    explicit ScopedClock(std::function<juce::int64()> clock);
    ~ScopedClock();

private:
    JUCE_DECLARE_NON_COPYABLE(ScopedClock)
};

} // namespace zor::online
