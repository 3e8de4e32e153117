/*
 * Turns an Audio Unit style identifier into the description of an installed VST3 bundle and leaves
 * creating the instance to the VST3 format. The identifier's codes yield a class ID, which is
 * looked up in the bundles' module information, and a hashed number, which goes into the
 * description. Listing, naming, existence checks and creation all go through findVst3Description.
 * Its hits are kept in a process-wide map under a mutex; misses are not kept, so asking again
 * searches the folders again.
 */
#include "platform/AudioUnitPluginFormat.h"

#include "platform/ModuleInfoScan.h"

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>

namespace zor::platform
{

namespace
{
    // Packs four characters with the first in the highest byte: "Zor3" becomes 0x5A6F7233. The
    // code must have four ASCII characters, which parseIdentifier ensures.
    uint32_t fourCharCode (const juce::String& code)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | (uint32_t) (juce::uint8) code[i];
        return value;
    }

    // The framework's VST3 component class: two fixed words, then the manufacturer and
    // plug-in codes.
    std::array<uint32_t, 4> classWords (const AudioUnitPluginFormat::ComponentCodes& codes)
    {
        // The manufacturer comes before the subtype, the reverse of their order in the identifier.
        // The type code takes no part, so identifiers differing only in type lead to the same
        // class.
        return { 0xABCDEF01u, 0x9182FAEBu, fourCharCode (codes.manufacturer), fourCharCode (codes.subtype) };
    }

    // The .vst3 bundle that holds a file, or an empty file.
    juce::File enclosingBundle (juce::File file)
    {
        // Tests the file itself, then each parent up to the root, so a binary deep inside a bundle
        // leads to the nearest .vst3 folder.
        for (; file.getFullPathName().isNotEmpty() && ! file.isRoot(); file = file.getParentDirectory())
            if (file.hasFileExtension (".vst3"))
                return file;
        return {};
    }

    // The bundle of the running module: the wrapper when it runs inside a host.
    juce::File ownBundle()
    {
        // A standalone program has no such parent; the empty result then switches off the
        // comparison with the own bundle in findVst3Description.
        return enclosingBundle (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    }
}

std::optional<AudioUnitPluginFormat::ComponentCodes> AudioUnitPluginFormat::parseIdentifier (const juce::String& identifier)
{
    if (! identifier.startsWith (identifierPrefix))
        return std::nullopt;

    // "AudioUnit:Synths/aumu,Zor3,Mox9" leaves "aumu,Zor3,Mox9". Without a slash the whole rest is
    // kept, so the group may be missing.
    const auto description = identifier.fromFirstOccurrenceOf (identifierPrefix, false, false)
                                       .fromLastOccurrenceOf ("/", false, false);
    const auto codes = juce::StringArray::fromTokens (description, ",", "");
    if (codes.size() != 3)
        return std::nullopt;

    // Four characters in four UTF-8 bytes means plain ASCII. Tokens are not trimmed, so a space
    // after a comma makes a code too long.
    for (const auto& code : codes)
        if (code.length() != 4 || code.getNumBytesAsUTF8() != 4)
            return std::nullopt;

    return ComponentCodes { codes[0], codes[1], codes[2] };
}

int AudioUnitPluginFormat::vst3UniqueIdFor (const ComponentCodes& codes)
{
    // The framework's VST3 component class: two fixed words, then the manufacturer and
    // plug-in codes. Hosting hashes the four words into the description's unique id.
    uint32_t hash = 0;
    // Unsigned arithmetic wraps modulo 2^32 by definition. The factor and the word order must stay
    // as hosting uses them, or the id no longer matches the class.
    for (auto word : classWords (codes))
        hash = hash * 31u + word;
    return (int) hash;
}

juce::StringArray AudioUnitPluginFormat::searchFolders()
{
    juce::StringArray folders;
    // These folders come first, so a bundle found there wins over an installed one. Empty entries
    // are dropped below, and relative ones are skipped by the search.
    if (const char* value = std::getenv (searchPathVariable); value != nullptr)
        folders.addTokens (value, ":", "");

    folders.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getFullPathName());
    folders.add ("/usr/local/lib/vst3");
    folders.add ("/usr/lib/vst3");
    folders.removeEmptyStrings();
    return folders;
}

juce::String AudioUnitPluginFormat::classIdFor (const ComponentCodes& codes)
{
    // Each word is padded to eight digits because the conversion drops leading zeros. Zor3 and
    // Mox9 give ABCDEF019182FAEB4D6F78395A6F7233.
    juce::String text;
    for (auto word : classWords (codes))
        text << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8).toUpperCase();
    return text;
}

juce::String AudioUnitPluginFormat::knownClassNameFor (const ComponentCodes& codes)
{
    if (codes.subtype == "Zor3" && codes.manufacturer == "Mox9")
        return "ZOR3";
    return {};
}

namespace
{
    juce::PluginDescription describe (const juce::File& bundle, const juce::String& className, int uniqueId)
    {
        // What the framework's VST3 hosting needs to open the module and find the class:
        // the bundle, the class name and its id.
        juce::PluginDescription description;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = bundle.getFullPathName();
        description.name = className;
        description.descriptiveName = className;
        description.uniqueId = uniqueId;
        // This and the channel counts are fixed values, since no module is loaded that could be
        // asked.
        description.isInstrument = true;
        description.numInputChannels = 2;
        description.numOutputChannels = 2;
        description.lastFileModTime = bundle.getLastModificationTime();
        return description;
    }

    // Found descriptions, by identifier, for the life of the process.
    struct FoundDescriptions
    {
        std::mutex lock;
        // The key is the full identifier, so the same component under two group names has two
        // entries.
        std::map<juce::String, juce::PluginDescription> byIdentifier;
    };

    FoundDescriptions& foundDescriptions()
    {
        static FoundDescriptions found;
        return found;
    }

    // Bundles of one folder that may hold the component: its own name first, then every
    // other bundle in sorted order.
    juce::Array<juce::File> candidateBundles (const juce::File& folder, const juce::String& ownName)
    {
        auto bundles = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*.vst3");
        bundles.sort();
        if (ownName.isNotEmpty())
        {
            const auto named = folder.getChildFile (ownName + ".vst3");
            // Moved to the front only if the folder really holds it: A, B, ZOR3 becomes ZOR3, A,
            // B.
            if (bundles.contains (named))
            {
                bundles.removeFirstMatchingValue (named);
                bundles.insert (0, named);
            }
        }
        return bundles;
    }
}

std::optional<juce::PluginDescription> AudioUnitPluginFormat::findVst3Description (const juce::String& identifier)
{
    const auto codes = parseIdentifier (identifier);
    if (! codes)
        return std::nullopt;

    auto& found = foundDescriptions();
    {
        // Held for the lookup only, not during the disk search. Two threads may therefore search
        // for the same identifier at once; the later one overwrites the entry.
        const std::lock_guard<std::mutex> g (found.lock);
        const auto known = found.byIdentifier.find (identifier);
        // If the remembered bundle has been removed, the search runs again and may find another
        // copy.
        if (known != found.byIdentifier.end() && juce::File (known->second.fileOrIdentifier).exists())
            return known->second;
    }

    const int wantedId = vst3UniqueIdFor (*codes);
    const auto classId = classIdFor (*codes);
    const auto ownName = knownClassNameFor (*codes);
    const auto self = ownBundle();

    for (const auto& folderPath : searchFolders())
    {
        if (! juce::File::isAbsolutePath (folderPath))
            continue;

        const juce::File folder (folderPath);
        if (! folder.isDirectory())
            continue;

        for (const auto& bundle : candidateBundles (folder, ownName))
        {
            // Links are resolved on both sides, so the own bundle is also recognised through a
            // symbolic link.
            if (self != juce::File() && bundle.getLinkedTarget() == self.getLinkedTarget())
                continue;

            // The module information names the class; without it only the component's
            // own bundle name counts.
            auto className = ModuleInfoScan::findClassNameInBundle (bundle, classId);
            const bool hasModuleInfo = bundle.getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile();
            // The name counts only where the information file is absent. A bundle that has the
            // file but does not list the class is refused, even under the expected name.
            if (className.isEmpty() && ! hasModuleInfo && ownName.isNotEmpty()
                && bundle.getFileName() == ownName + ".vst3")
                className = ownName;
            if (className.isEmpty())
                continue;

            const auto description = describe (bundle, className, wantedId);
            const std::lock_guard<std::mutex> g (found.lock);
            found.byIdentifier[identifier] = description;
            return description;
        }
    }
    return std::nullopt;
}

void AudioUnitPluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                                                 const juce::String& identifier)
{
    if (auto description = findVst3Description (identifier))
    {
        // Format and identifier are put back to this format's own, because doesPluginStillExist
        // and createPluginInstance look the component up by that identifier, not by a bundle path.
        // The stored description is unaffected, as this is a copy.
        description->pluginFormatName = formatName;
        description->fileOrIdentifier = identifier;
        results.add (new juce::PluginDescription (*description));
    }
}

bool AudioUnitPluginFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    return fileOrIdentifier.startsWith (identifierPrefix);
}

juce::String AudioUnitPluginFormat::getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier)
{
    if (auto description = findVst3Description (fileOrIdentifier))
        return description->name;
    return fileOrIdentifier;
}

bool AudioUnitPluginFormat::doesPluginStillExist (const juce::PluginDescription& description)
{
    return findVst3Description (description.fileOrIdentifier).has_value();
}

void AudioUnitPluginFormat::createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                                                  int initialBufferSize, PluginCreationCallback callback)
{
    // The incoming description carries the identifier, so the VST3 description with the bundle
    // path has to be fetched before hosting can open it.
    const auto vst3Description = findVst3Description (description.fileOrIdentifier);
    if (! vst3Description)
    {
        callback (nullptr, "No installed instrument matches " + description.fileOrIdentifier);
        return;
    }

    juce::String error;
    // Creation finishes before the callback runs. On failure the callback gets a null instance
    // together with the error text.
    auto instance = vst3.createInstanceFromDescription (*vst3Description, initialSampleRate, initialBufferSize, error);
    callback (std::move (instance), error);
}

} // namespace zor::platform
