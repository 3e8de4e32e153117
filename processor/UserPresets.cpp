/*
 * Finds preset files below a folder, parses them within fixed budgets and hands the accepted
 * trees, sorted, to a caller's XML element. The walk first collects paths, spending one entry
 * budget across all folder levels. The scan then takes each path through a size check, a bounded
 * read and a count of markup characters before the parser, so the costly work comes last. Files
 * refused or left unread on the way are tallied in a Summary, which becomes at most one line of
 * diagnostics at the end.
 */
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
        // stat follows symbolic links, so a link and the folder it points to give the same device
        // and inode pair. A folder that cannot be examined gives false, and the walk passes over
        // it without counting itself as cut.
        struct stat info {};

        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;

        identity = { info.st_dev, info.st_ino };
        return true;
    }

    struct Walk
    {
        int entriesLeft = 0;
        bool cut = false;
        std::set<FolderIdentity> visited;
        juce::Array<juce::File> found;
    };

    void walk (const juce::File& folder, int depth, Walk& w)
    {
        // The starting folder has depth 0, so level 32 is still read and level 33 sets the flag.
        // Since each caller tests that flag at its next entry, one folder too deep ends the whole
        // walk, not just its branch.
        if (depth > maxFolderDepth)
        {
            w.cut = true;
            return;
        }

        FolderIdentity identity;

        if (! identify (folder, identity) || ! w.visited.insert (identity).second)
            return;

        const auto flags = juce::File::findFilesAndDirectories; // hidden entries included

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", flags))
        {
            // Tested before an entry is counted, so a tree that uses up the budget exactly is not
            // reported as cut: with 2 left, two files are both taken and only a third entry sets
            // the flag.
            if (w.cut || w.entriesLeft <= 0)
            {
                w.cut = true;
                return;
            }

            --w.entriesLeft;
            const auto file = entry.getFile();

            if (entry.isDirectory())
                walk (file, depth + 1, w);
            else if (hasXmlExtension (file))
                w.found.add (file);
        }
    }

    // Tags and attributes, the units in which parsing costs time and memory.
    juce::int64 countMarks (const juce::MemoryBlock& bytes)
    {
        juce::int64 marks = 0;
        const auto* p = static_cast<const char*> (bytes.getData());

        // Closing tags and '=' within text count too, so the sum may exceed the real number of
        // elements and attributes: an element with one attribute, a closing tag and one '=' in its
        // text gives 4.
        for (size_t i = 0; i < bytes.getSize(); ++i)
            marks += (p[i] == '<') + (p[i] == '=');

        return marks;
    }

    // One line for the whole scan, however many files it skipped.
    void report (const juce::File& folder, const Summary& summary, const juce::String& firstRefusal, const Limits& limits)
    {
        if (summary.refused == 0 && summary.leftUnread == 0 && ! summary.walkCut)
            return;

        const auto files = [] (int n) { return juce::String (n) + (n == 1 ? " file" : " files"); };
        juce::StringArray parts;

        if (summary.refused > 0)
            parts.add (files (summary.refused) + " refused (the first, " + firstRefusal + ")");

        if (summary.leftUnread > 0 || summary.walkCut)
        {
            juce::String unread;

            if (summary.leftUnread > 0)
                unread << files (summary.leftUnread) << " left unread" << (summary.walkCut ? " and" : "");

            if (summary.walkCut)
                unread << " the folder not searched to its end";

            // trim removes the leading blank left when only the walk was cut. With 2 unread files
            // and a cut walk the text starts "2 files left unread and the folder not searched to
            // its end".
            parts.add (unread.trim() + ", past the scan's limits (" + juce::String (limits.files) + " files, "
                       + juce::String (limits.bytes) + " bytes, " + juce::String (limits.marks) + " tags and attributes, "
                       + juce::String (limits.entries) + " folder entries, " + juce::String (maxFolderDepth) + " levels)");
        }

        SafeXml::Result line;
        line.error = parts.joinIntoString ("; ");
        SafeXml::report (("User presets in " + folder.getFullPathName()).toRawUTF8(), line);
    }
}

juce::File getMusicFolder()
{
    const auto fromEnvironment = [] (const char* name)
    {
        const char* value = std::getenv (name);
        // An empty variable counts as unset. A relative value is resolved against the current
        // working directory, while getChildFile takes an absolute one as it stands.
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

juce::Array<juce::File> findFiles (const juce::File& folder, int maxEntries, bool& cut)
{
    Walk w;
    w.entriesLeft = maxEntries;

    if (folder.isDirectory())
        walk (folder, 0, w);

    cut = w.cut;
    return w.found;
}

bool isPresetRoot (const juce::XmlElement& root)
{
    return root.getTagName() == "ZORState"
        && ProgramXml::findPath (root, { "CurrentProgram", "ZORProgram" }) != nullptr;
}

Summary scan (const juce::File& folder, juce::XmlElement& into, const Limits& limits)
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
    Summary summary;
    juce::String firstRefusal;
    int filesRead = 0;
    juce::int64 marksRead = 0;

    const auto refuse = [&] (const juce::File& file, const juce::String& why) {
        if (summary.refused++ == 0)
            firstRefusal = file.getFullPathName() + ": " + why;
    };

    for (const auto& file : findFiles (folder, limits.entries, summary.walkCut))
    {
        const auto size = file.getSize();
        const auto bytesLeft = limits.bytes - summary.bytesRead;

        // Comes before the budget test, so an oversized file counts as refused even after the scan
        // has used up its limits.
        if (size > limits.fileBytes)
        {
            refuse (file, "the file is larger than " + juce::String (limits.fileBytes) + " bytes");
            continue;
        }

        // Skips rather than stops, so that the remaining files are still counted and a smaller one
        // may fit: with 10,000 bytes left, a 12,000-byte file stays unread but an 8,000-byte one
        // after it can be read.
        if (filesRead >= limits.files || size > bytesLeft || marksRead >= limits.marks)
        {
            ++summary.leftUnread;
            continue;
        }

        ++filesRead;
        juce::MemoryBlock bytes;
        juce::String error;
        size_t numRead = 0;
        // The file may have grown since its size was taken, so the read gets its own limit. The
        // test above has ensured that bytesLeft is not negative, which keeps the cast to size_t
        // from wrapping.
        const bool read = SafeXml::readFile (file, bytes, error, (size_t) std::min (limits.fileBytes, bytesLeft), &numRead);
        summary.bytesRead += (juce::int64) numRead;

        if (! read)
        {
            // A file gone meanwhile is no longer there to skip.
            if (file.exists())
                refuse (file, error);

            continue;
        }

        const auto marks = countMarks (bytes);

        // The file's bytes and its place in the file count stay spent, but its marks are not
        // added, so a later file with fewer may still be parsed: 599,800 + 500 exceeds 600,000,
        // 599,800 + 100 does not.
        if (marksRead + marks > limits.marks)
        {
            ++summary.leftUnread;
            continue;
        }

        marksRead += marks;

        auto result = SafeXml::parse (bytes.getData(), bytes.getSize(), (size_t) limits.fileBytes,
                                      ProgramXml::maxProgramNodes, ProgramXml::maxProgramAttributes,
                                      &ProgramXml::knownNames());

        if (result.root == nullptr)
        {
            if (result.refused)
                refuse (file, result.error);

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

    // release hands each tree to `into`, which owns its children and deletes them.
    for (auto& preset : presets)
        into.addChildElement (preset.root.release());

    summary.loaded = (int) presets.size();
    report (folder, summary, firstRefusal, limits);
    return summary;
}
}
