#pragma once

#include <juce_core/juce_core.h>

namespace zor::platform
{

// The per-user folder that every copy of the instrument on the machine shares (the
// standalone program and its plug-in builds): the instrument settings lie in its
// "Library/Application Support" folder, the local program bank in its "Documents" folder.
class AppGroupContainer
{
public:
    virtual ~AppGroupContainer() = default;

    // The container's root folder, or an invalid File when there is none.
    virtual juce::File getContainerFolder() const = 0;

    // The user's own application-data folder, where earlier releases kept their files in a
    // "ZOR" sub-folder. Invalid when there is none.
    virtual juce::File getUserLibraryFolder() const = 0;
};

// On this system the container is a folder below the data home: $ZOR_DATA_HOME when set
// (tests point it at a scratch folder), else $XDG_DATA_HOME, else ~/.local/share. The
// library folder is the framework's user application-data folder.
class SystemAppGroupContainer : public AppGroupContainer
{
public:
    juce::File getContainerFolder() const override;
    juce::File getUserLibraryFolder() const override;

    // The application-group identifier: the container's folder name.
    static constexpr const char* groupIdentifier = "group.com.velmar.ZOR3";
};

// Test double: any two folders (invalid ones make the container unavailable).
class FakeAppGroupContainer : public AppGroupContainer
{
public:
    FakeAppGroupContainer() = default;
    FakeAppGroupContainer (juce::File containerFolder, juce::File libraryFolder)
        : container (std::move (containerFolder)), library (std::move (libraryFolder)) {}

    juce::File getContainerFolder() const override { return container; }
    juce::File getUserLibraryFolder() const override { return library; }

    juce::File container, library;
};

} // namespace zor::platform
