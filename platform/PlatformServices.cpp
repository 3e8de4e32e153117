/*
 * Builds the services for a new instance, either from the system's implementations or through an
 * installed factory that replaces them. The factory is shared by the whole process, so the mutex
 * covers both setting and copying it.
 */
#include "platform/PlatformServices.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zor::platform
{
namespace
{
std::mutex factoryMutex;
std::function<PlatformServices()> installedFactory;
} // namespace

PlatformServices createSystemPlatformServices()
{
    PlatformServices services;
    services.appGroup = std::make_unique<SystemAppGroupContainer>();
    services.icloud = std::make_unique<ConfiguredIcloudContainer>();

    // Any other value, even "Memory", selects the system store.
    if (auto* choice = std::getenv ("ZOR_CREDENTIAL_STORE"); choice != nullptr && std::strcmp (choice, "memory") == 0)
        services.credentials = std::make_unique<MemoryCredentialStore>();
    else
        services.credentials = createSystemCredentialStore();

    services.systemLanguage = std::make_unique<EnvironmentSystemLanguage>();
    return services;
}

PlatformServices createPlatformServices()
{
    std::function<PlatformServices()> factory;
    {
        std::lock_guard<std::mutex> lock (factoryMutex);
        // Copied under the lock but called after its release, so a factory may itself install
        // another one without deadlock.
        factory = installedFactory;
    }
    return factory ? factory() : createSystemPlatformServices();
}

void setPlatformServicesFactory (std::function<PlatformServices()> factory)
{
    std::lock_guard<std::mutex> lock (factoryMutex);
    installedFactory = std::move (factory);
}

} // namespace zor::platform
