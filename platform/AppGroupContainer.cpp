#include "platform/AppGroupContainer.h"

#include <cstdlib>

namespace zor::platform
{
namespace
{
juce::File absoluteFolderFromEnvironment (const char* name)
{
    if (auto* value = std::getenv (name); value != nullptr && *value != 0)
        if (auto path = juce::String::fromUTF8 (value); juce::File::isAbsolutePath (path))
            return juce::File (path);
    return {};
}

juce::File dataHome()
{
    if (auto overridden = absoluteFolderFromEnvironment ("ZOR_DATA_HOME"); overridden != juce::File())
        return overridden;
    if (auto xdg = absoluteFolderFromEnvironment ("XDG_DATA_HOME"); xdg != juce::File())
        return xdg;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}
} // namespace

juce::File SystemAppGroupContainer::getContainerFolder() const
{
    return dataHome().getChildFile (groupIdentifier);
}

juce::File SystemAppGroupContainer::getUserLibraryFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

} // namespace zor::platform
