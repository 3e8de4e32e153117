/*
 * Builds the shared container's path as a child of the user's data folder, and passes an invalid
 * folder on so that callers can fall back.
 */
#include "platform/AppGroupContainer.h"

#include "platform/UserDataFolder.h"

namespace zor::platform
{

juce::File SystemAppGroupContainer::getContainerFolder() const
{
    const auto dataHome = UserDataFolder::getFolder();
    if (dataHome == juce::File())
        return {};

    return dataHome.getChildFile (groupIdentifier);
}

juce::File SystemAppGroupContainer::getUserLibraryFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

} // namespace zor::platform
