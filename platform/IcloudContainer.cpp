/*
 * Works out the container folder on each call and keeps no result, so a change of the environment
 * variable takes effect at the next call.
 */
#include "platform/IcloudContainer.h"

#include <cstdio>
#include <cstdlib>

namespace zor::platform
{

void writeToSystemLog (const juce::String& message)
{
    std::fprintf (stderr, "%s\n", message.toRawUTF8());
    std::fflush (stderr);
}

ConfiguredIcloudContainer::ConfiguredIcloudContainer (juce::File configuredFolder)
    : configured (std::move (configuredFolder))
{
}

juce::File ConfiguredIcloudContainer::getContainerFolder() const
{
    if (configured != juce::File())
        return configured;

    if (auto* value = std::getenv (environmentVariable); value != nullptr && *value != 0)
    {
        auto path = juce::String::fromUTF8 (value);
        // A relative path is ignored, as if the variable were not set.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return {};
}

} // namespace zor::platform
