#pragma once

#include "platform/AppGroupContainer.h"
#include "platform/CredentialStore.h"
#include "platform/IcloudContainer.h"
#include "platform/SystemLanguage.h"

#include <functional>
#include <memory>

namespace zor::platform
{

// The platform services one instrument instance uses.
struct PlatformServices
{
    std::unique_ptr<AppGroupContainer> appGroup;
    std::unique_ptr<IcloudContainer> icloud;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<SystemLanguage> systemLanguage;
};

// The services of this system: the application-group container below the user data folder,
// the configured cloud folder, the Secret Service (memory only when the environment sets
// ZOR_CREDENTIAL_STORE=memory, as tests and CI runs do) and the locale's language.
PlatformServices createSystemPlatformServices();

// What a new instrument instance gets: the system's services, or what a test installed with
// setPlatformServicesFactory (an empty function restores the system's).
PlatformServices createPlatformServices();
void setPlatformServicesFactory (std::function<PlatformServices()> factory);

} // namespace zor::platform
