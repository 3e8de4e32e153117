/*
 * Supplies the service addresses, identifiers and clock that the online code works with.
 * getServiceConfig returns an installed configuration if there is one and otherwise assembles the
 * build's own from the table of settings; nowMs chooses between an installed clock and the
 * system's in the same way. The scoped classes set and clear these two program-wide overrides, and
 * one mutex guards both.
 */
#include "online/OnlineConfig.h"

#include <mutex>
#include <optional>

namespace zor::online
{
namespace
{
// Read by position in getBuildConfig, indices 0 to 8, so the order of the included entries must
// match the numbers used there.
const char* const buildSettings[] = {
#include "OnlineBuildSettings.inc"
};

std::mutex& configLock()
{
    static std::mutex lock;
    return lock;
}

// Callers must hold configLock for as long as they use the reference; an empty optional means that
// the build's configuration applies.
std::optional<ServiceConfig>& installedConfig()
{
    static std::optional<ServiceConfig> config;
    return config;
}

std::function<juce::int64()>& installedClock()
{
    static std::function<juce::int64()> clock;
    return clock;
}
} // namespace

juce::String chooseReleaseBase(const juce::String& channel, const juce::String& devBase,
                               const juce::String& betaBase, const juce::String& releaseBase)
{
    if (channel == "dev")
        return devBase;
    if (channel == "beta")
        return betaBase;
    return releaseBase;
}

ServiceConfig getBuildConfig()
{
    ServiceConfig config;
    config.libraryBaseUrl = juce::String::fromUTF8(buildSettings[0]);
    config.fileHostBaseUrl = juce::String::fromUTF8(buildSettings[1]);
    config.bearerToken = juce::String::fromUTF8(buildSettings[2]);
    config.releaseBaseUrl = chooseReleaseBase(juce::String::fromUTF8(buildSettings[3]),
                                              juce::String::fromUTF8(buildSettings[4]),
                                              juce::String::fromUTF8(buildSettings[5]),
                                              juce::String::fromUTF8(buildSettings[6]));
    config.productId = juce::String::fromUTF8(buildSettings[7]);
    config.installedVersion = juce::String::fromUTF8(buildSettings[8]);
    return config;
}

ServiceConfig getServiceConfig()
{
    {
        const std::lock_guard<std::mutex> lock(configLock());
        if (installedConfig().has_value())
            return *installedConfig();
    }
    return getBuildConfig();
}

// Scoped configurations must end in the reverse order of their creation, because each one puts
// back what it found.
ScopedServiceConfig::ScopedServiceConfig(ServiceConfig config)
{
    const std::lock_guard<std::mutex> lock(configLock());
    if (installedConfig().has_value())
        previous = std::make_unique<ServiceConfig>(*installedConfig());
    installedConfig() = std::move(config);
}

ScopedServiceConfig::~ScopedServiceConfig()
{
    const std::lock_guard<std::mutex> lock(configLock());
    if (previous != nullptr)
        installedConfig() = *previous;
    else
        installedConfig().reset();
}

juce::int64 nowMs()
{
    // The clock runs on a copy after the lock is released, so it may itself call getServiceConfig,
    // which takes the same mutex.
    std::function<juce::int64()> clock;
    {
        const std::lock_guard<std::mutex> lock(configLock());
        clock = installedClock();
    }
    return clock ? clock() : juce::Time::currentTimeMillis();
}

ScopedClock::ScopedClock(std::function<juce::int64()> clock)
{
    const std::lock_guard<std::mutex> lock(configLock());
    installedClock() = std::move(clock);
}

ScopedClock::~ScopedClock()
{
    const std::lock_guard<std::mutex> lock(configLock());
    // Clears the clock rather than restoring an earlier one, so nowMs returns to the system time.
    installedClock() = nullptr;
}

} // namespace zor::online
