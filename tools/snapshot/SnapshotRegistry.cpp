/*
 * Registration objects in other files fill a shared name-to-factory map during static
 * initialisation, and the tool reads it back by name. The Context given to a factory builds its
 * processor on the first request, once the data home and the platform services have been replaced.
 * Its destructor puts the process-wide settings back, so the processor must not be used after the
 * Context is gone.
 */
#include "SnapshotRegistry.h"

#include "platform/PlatformServices.h"
#include "processor/ZorAudioProcessor.h"

#include <cstdlib>

#include <unistd.h>

namespace zor::snapshot
{
namespace
{
std::map<juce::String, Factory>& registry()
{
    // Built on the first call, so a Registration in another file can add to it whichever file is
    // initialised first.
    static std::map<juce::String, Factory> entries;
    return entries;
}
} // namespace

Registration::Registration (const juce::String& name, Factory factory)
{
    jassert (registry().count (name) == 0); // one registration per name
    registry()[name] = std::move (factory);
}

const std::map<juce::String, Factory>& registeredSnapshots()
{
    return registry();
}

Context::Context (std::map<juce::String, juce::String> stateValues, float scale)
    : states (std::move (stateValues)), paintScale (scale)
{
}

Context::~Context()
{
    // Without a processor, neither the environment nor the services factory was changed.
    if (instrument == nullptr)
        return;
    // The processor goes first, while its folder and services factory are still in place.
    instrument.reset();
    zor::platform::setPlatformServicesFactory ({});
    dataHome.deleteRecursively();
    if (previousDataHome.has_value())
        ::setenv ("ZOR_DATA_HOME", previousDataHome->c_str(), 1);
    else
        ::unsetenv ("ZOR_DATA_HOME");
}

ZorAudioProcessor& Context::processor()
{
    if (instrument == nullptr)
    {
        // Named after this process: runs (and tests) at the same time never share one.
        dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("zor-snapshot-home-" + juce::String ((int) ::getpid()), {}, false);
        dataHome.createDirectory();
        if (const char* previous = std::getenv ("ZOR_DATA_HOME"))
            previousDataHome = previous;
        ::setenv ("ZOR_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

        // Captured by value, so the factory holds no reference to this Context.
        const auto home = dataHome;
        const auto language = state ("language", "en");
        zor::platform::setPlatformServicesFactory ([home, language] {
            zor::platform::PlatformServices services;
            services.appGroup = std::make_unique<zor::platform::FakeAppGroupContainer> (home.getChildFile ("group"),
                                                                                        home.getChildFile ("library"));
            services.icloud = std::make_unique<zor::platform::FakeIcloudContainer>();
            services.credentials = std::make_unique<zor::platform::MemoryCredentialStore>();
            services.systemLanguage = std::make_unique<zor::platform::FixedSystemLanguage> (language);
            return services;
        });
        instrument = std::make_unique<ZorAudioProcessor>();
    }
    return *instrument;
}

ZorAudioProcessor& Context::processorOnProgram (int fallbackProgram)
{
    auto& p = processor();
    p.setCurrentProgram (state ("program", juce::String (fallbackProgram)).getIntValue());
    return p;
}

juce::String Context::state (const juce::String& key, const juce::String& fallback) const
{
    // A key given with an empty value returns that empty value, not the fallback.
    const auto it = states.find (key);
    return it != states.end() ? it->second : fallback;
}

float Context::scale() const
{
    return paintScale;
}

} // namespace zor::snapshot
