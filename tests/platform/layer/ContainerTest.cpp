/*
 * Checks which folders the containers report when their environment variables are set, empty,
 * relative or absent. Tests that change variables do so through a ScopedEnvironment and build the
 * container afterwards, so that it sees the new values. They compare paths and do not need the
 * folders to exist.
 */
#include "platform/AppGroupContainer.h"
#include "platform/IcloudContainer.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace zor::platform;

TEST (AppGroupContainer, DataHomeOverrideWinsOverXdgAndHome)
{
    struct Case { const char* zorDataHome; const char* xdgDataHome; const char* expected; };
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // An empty ZOR_DATA_HOME counts as absent and leaves the choice to XDG_DATA_HOME. A null
    // expectation stands for the default below the home folder.
    const Case cases[] = {
        { "/tmp/zor-data", "/tmp/xdg", "/tmp/zor-data/group.com.velmar.ZOR3" },
        { nullptr, "/tmp/xdg", "/tmp/xdg/group.com.velmar.ZOR3" },
        { "", "/tmp/xdg", "/tmp/xdg/group.com.velmar.ZOR3" },
        { nullptr, "relative/path", nullptr },   // the XDG rules ignore relative paths
        { nullptr, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        // One per case, so that no variable carries over into the next.
        ScopedEnvironment environment;
        environment.set ("ZOR_DATA_HOME", c.zorDataHome);
        environment.set ("XDG_DATA_HOME", c.xdgDataHome);
        const auto expected = c.expected != nullptr ? juce::String (c.expected)
                                                    : home + "/.local/share/group.com.velmar.ZOR3";
        EXPECT_EQ (SystemAppGroupContainer().getContainerFolder().getFullPathName(), expected);
    }
}

TEST (AppGroupContainer, LibraryFolderIsTheUserApplicationDataFolder)
{
    EXPECT_EQ (SystemAppGroupContainer().getUserLibraryFolder(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST (IcloudContainer, UnavailableUnlessConfigured)
{
    ScopedEnvironment environment;
    environment.set (ConfiguredIcloudContainer::environmentVariable, nullptr);
    EXPECT_EQ (ConfiguredIcloudContainer().getContainerFolder(), juce::File());

    // A relative path is treated like no configuration: the result is the empty File, which
    // callers can test for.
    environment.set (ConfiguredIcloudContainer::environmentVariable, "not/absolute");
    EXPECT_EQ (ConfiguredIcloudContainer().getContainerFolder(), juce::File());

    environment.set (ConfiguredIcloudContainer::environmentVariable, "/tmp/zor-icloud");
    EXPECT_EQ (ConfiguredIcloudContainer().getContainerFolder(), juce::File ("/tmp/zor-icloud"));

    // A folder configured explicitly takes precedence over the environment.
    EXPECT_EQ (ConfiguredIcloudContainer (juce::File ("/tmp/elsewhere")).getContainerFolder(),
               juce::File ("/tmp/elsewhere"));
}

TEST (IcloudContainer, DownloadRequestIsAcceptedAndDoesNothing)
{
    // This only picks an unused name and creates nothing, so the last check would notice a folder
    // made by the container or the request.
    auto folder = juce::File::createTempFile ("icloud");
    ConfiguredIcloudContainer container (folder);
    juce::String error;
    EXPECT_TRUE (container.requestDownload (folder.getChildFile ("Documents/Default.zorpresets"), error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_FALSE (folder.exists());
}
