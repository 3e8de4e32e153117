#pragma once

#include <juce_core/juce_core.h>

namespace zor::platform
{

// The user's cloud-synchronised documents container. Linux has no iCloud: the container is
// unavailable unless a folder has been configured for it (a folder kept in sync by another
// tool, or a test folder).
class IcloudContainer
{
public:
    virtual ~IcloudContainer() = default;

    // The container's root folder, or an invalid File when the container is not available.
    virtual juce::File getContainerFolder() const = 0;

    // Asks the system to bring an item down from the cloud. False with an error text when the
    // request was refused.
    virtual bool requestDownload (const juce::File& item, juce::String& error) = 0;
};

// The system log of the cloud errors: standard error.
void writeToSystemLog (const juce::String& message);

// The container of this system: the folder given to the constructor, else the one named by
// the environment variable ZOR_ICLOUD_HOME, else none. Download requests do nothing.
class ConfiguredIcloudContainer : public IcloudContainer
{
public:
    explicit ConfiguredIcloudContainer (juce::File configuredFolder = {});

    juce::File getContainerFolder() const override;
    bool requestDownload (const juce::File&, juce::String&) override { return true; }

    static constexpr const char* environmentVariable = "ZOR_ICLOUD_HOME";

private:
    juce::File configured;
};

// Test double: available when given a folder; download requests are counted and can fail.
class FakeIcloudContainer : public IcloudContainer
{
public:
    juce::File getContainerFolder() const override { return folder; }

    bool requestDownload (const juce::File& item, juce::String& error) override
    {
        ++numDownloadRequests;
        lastDownloadRequest = item;
        if (failDownloads)
            error = "The item could not be downloaded.";
        return ! failDownloads;
    }

    juce::File folder;
    bool failDownloads = false;
    int numDownloadRequests = 0;
    juce::File lastDownloadRequest;
};

} // namespace zor::platform
