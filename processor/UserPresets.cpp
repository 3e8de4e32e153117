#include "processor/UserPresets.h"

#include "processor/ProgramBank.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace UserPresets
{
namespace
{
    // Deeper than any folder a player makes by hand; bounds the walk even on file
    // systems that report no stable identity.
    constexpr int maxFolderDepth = 32;

    using FolderIdentity = std::pair<dev_t, ino_t>;

    // Compared as the file system compares names.
    bool hasXmlExtension (const juce::File& file)
    {
        const auto name = file.getFileName();
        return juce::File::areFileNamesCaseSensitive() ? name.endsWith (".xml") : name.endsWithIgnoreCase (".xml");
    }

    bool identify (const juce::File& folder, FolderIdentity& identity)
    {
        struct stat info {};

        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;

        identity = { info.st_dev, info.st_ino };
        return true;
    }

    void walk (const juce::File& folder, int depth, std::set<FolderIdentity>& visited, juce::Array<juce::File>& found)
    {
        FolderIdentity identity;

        if (depth > maxFolderDepth || ! identify (folder, identity) || ! visited.insert (identity).second)
            return;

        const auto flags = juce::File::findFilesAndDirectories; // hidden entries included

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", flags))
        {
            const auto file = entry.getFile();

            if (entry.isDirectory())
                walk (file, depth + 1, visited, found);
            else if (hasXmlExtension (file))
                found.add (file);
        }
    }
}

juce::File getMusicFolder()
{
    const auto fromEnvironment = [] (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr && *value != 0 ? juce::File::getCurrentWorkingDirectory().getChildFile (value) : juce::File();
    };

    if (auto music = fromEnvironment ("ZOR_MUSIC_HOME"); music != juce::File())
        return music;

    // A data home set aside for tests or a portable set-up keeps the music beside it.
    if (auto data = fromEnvironment ("ZOR_DATA_HOME"); data != juce::File())
        return data.getChildFile ("Music");

    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

juce::File getFolder()
{
    auto zor = getMusicFolder().getChildFile ("ZOR");

    if (! zor.isDirectory())
        zor.createDirectory();

    auto sounds = zor.getChildFile ("Sounds");

    if (! sounds.isDirectory())
        sounds.createDirectory();

    return sounds;
}

juce::Array<juce::File> findFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;
    std::set<FolderIdentity> visited;

    if (folder.isDirectory())
        walk (folder, 0, visited, found);

    return found;
}

bool isPresetRoot (const juce::XmlElement& root)
{
    return root.getTagName() == "ZORState"
        && ProgramXml::findPath (root, { "CurrentProgram", "ZORProgram" }) != nullptr;
}

void scan (const juce::File& folder, juce::XmlElement& into)
{
    into.deleteAllChildElements();

    // The walk's order is the file system's; the list shows the presets sorted by program
    // name, ignoring case (then by path, so equal names keep one order).
    struct Found
    {
        juce::String name, path;
        std::unique_ptr<juce::XmlElement> root;
    };
    std::vector<Found> presets;

    for (const auto& file : findFiles (folder))
    {
        auto result = SafeXml::parseFile (file);

        if (result.root == nullptr)
        {
            if (result.refused)
                SafeXml::report (file.getFullPathName().toRawUTF8(), result);

            continue;
        }

        if (isPresetRoot (*result.root))
        {
            auto name = ProgramBank::getProgramElementText (*result.root, "Name");
            presets.push_back ({ std::move (name), file.getFullPathName(), std::move (result.root) });
        }
    }

    std::sort (presets.begin(), presets.end(), [] (const Found& a, const Found& b) {
        if (const int byName = a.name.compareIgnoreCase (b.name); byName != 0)
            return byName < 0;
        return a.path < b.path;
    });

    for (auto& preset : presets)
        into.addChildElement (preset.root.release());
}
}
