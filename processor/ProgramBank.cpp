/*
 * Keeps the program bank as one XML tree in memory and mirrors it in a single file, in the iCloud
 * or the app group container. reload() takes in a file newer than the last one seen and gives its
 * programs the default values they lack, or falls back to the factory programs. Storing and moving
 * programs edit the tree first, then call write(), and undo the edit when it refuses, so that
 * memory and disk stay in step. write() checks size and structure before a temporary file replaces
 * the bank. Effects and factory programs must be set before the first reload(), which draws on
 * both.
 */
#include "processor/ProgramBank.h"

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"
#include "processor/InstrumentSettings.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"
#include "processor/UserPresets.h"

#include <charconv>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// writeFileSafely() builds its temporary names from this prefix and removeStaleTemporaries()
// searches by it, so a temporary named in another way would never be cleaned up.
const juce::String temporaryPrefix = juce::String (".") + ProgramBank::bankFileName + ".saving-";

// Temporary files older than this were left by a save that never finished; younger ones may
// belong to another instance writing right now.
constexpr juce::int64 staleTemporaryAgeMs = 10 * 60 * 1000;

void printLine (const juce::String& text)
{
    std::fprintf (stdout, "%s\n", text.toRawUTF8());
    // Flushed at once, since stdout is buffered when it goes to a pipe or file and a message could
    // otherwise be lost in a crash.
    std::fflush (stdout);
}

// Formats without regard to the locale, so the decimal sign is a point in any language: 0.5 gives
// "0.50".
juce::String fixedTwoDecimals (float value)
{
    char buffer[64];
    // The largest float takes 39 digits, a sign, a point and two decimals, 43 characters, so the
    // buffer cannot overflow. to_chars writes no closing zero, which is why the length is passed
    // on.
    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 2);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

// True when the folder exists afterwards, whether it was there before or has just been created
// together with its missing parents.
bool ensureFolder (const juce::File& folder)
{
    return folder.isDirectory() || folder.createDirectory().wasOk();
}

// The tags in lower case, for finding out which parameters an element already has whatever their
// spelling. It is a snapshot: children added later are not in it.
std::set<juce::String> lowerCaseTagsOf (const juce::XmlElement& parent)
{
    std::set<juce::String> tags;
    for (auto* child : parent.getChildIterator())
        tags.insert (child->getTagName().toLowerCase());
    return tags;
}

// Returns the existing child or a new empty one, so completing a program never doubles an element.
// The parent owns the child in both cases.
juce::XmlElement& childOrAppended (juce::XmlElement& parent, const juce::String& tag)
{
    if (auto* child = ProgramXml::findChild (parent, tag))
        return *child;
    return *parent.createNewChildElement (tag);
}

// Writes the whole buffer or fails. One write() may take only a part: if 4096 of 10000 bytes go
// out, the pointer moves on by 4096 and the loop continues with the remaining 5904.
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t> (written);
    }
    return true;
}

void removeStaleTemporaries (const juce::File& folder)
{
    const auto now = juce::Time::currentTimeMillis();
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, temporaryPrefix + "*",
                                                            juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        // A file that cannot be examined has the time 0 and therefore counts as old.
        if (now - ProgramBank::getModificationTimeMs (file) > staleTemporaryAgeMs)
            file.deleteFile();
    }
}
} // namespace

// Only references are kept: the caller owns the bank pointer and the three services, and all must
// outlive this object. Nothing is read here; the bank stays as the caller left it until reload().
ProgramBank::ProgramBank (std::unique_ptr<juce::XmlElement>& bankElement,
                          InstrumentSettings& instrumentSettings,
                          zor::platform::AppGroupContainer& appGroupContainer,
                          zor::platform::IcloudContainer& icloudContainer)
    : bank (bankElement),
      settings (instrumentSettings),
      appGroup (appGroupContainer),
      icloud (icloudContainer)
{
}

// The pointers are not owned and must stay valid. The order matters: the effect at index 0 belongs
// to the element Fx0, index 1 to Fx1, and so on.
void ProgramBank::setEffects (std::vector<const Q7fxCore*> effectsInChainOrder)
{
    effects = std::move (effectsInChainOrder);
}

// Not owned: the tree must live as long as installFactory() may be called. Null is allowed and
// gives a bank without programs.
void ProgramBank::setFactoryPrograms (const juce::XmlElement* factoryPrograms)
{
    factory = factoryPrograms;
}

//==============================================================================
juce::File ProgramBank::getLocation()
{
    // Finding the location has side effects: it can create folders, start a download, switch the
    // sync setting off and copy an older bank. It is asked for anew at each reload and write, so a
    // changed setting takes effect at the next one.
    if (settings.isIcloudSyncEnabled())
    {
        if (auto root = icloud.getContainerFolder(); root != juce::File())
        {
            // A failure is only reported here. The path is still returned, and a write to it then
            // fails in writeFileSafely().
            if (! ensureFolder (root))
                printLine ("Failed to create directory on iCloud for root.");

            auto documents = root.getChildFile ("Documents");
            if (! ensureFolder (documents))
                printLine ("Failed to create directory on iCloud for Documents.");

            auto location = documents.getChildFile (bankFileName);

            juce::String error;
            if (! icloud.requestDownload (location, error))
                zor::platform::writeToSystemLog ("iCloud error: " + error);

            return location;
        }

        // Without a container the setting is switched off, so later calls go straight to the app
        // group folder until it is switched on again.
        settings.setIcloudSyncEnabled (false);
    }

    // An empty File means that there is no place for a bank at all; write() reports that as
    // Written::nowhere, and the bank then lives in memory only.
    auto container = appGroup.getContainerFolder();
    if (container == juce::File())
        return {};

    auto documents = container.getChildFile ("Documents");
    ensureFolder (documents);
    auto location = documents.getChildFile (bankFileName);

    // The older bank is copied only while the new place has no file, so it can never replace a
    // newer bank. The original stays where it was.
    if (! location.existsAsFile())
    {
        if (auto library = appGroup.getUserLibraryFolder(); library != juce::File())
        {
            // Earlier releases kept the bank in the user's own library folder.
            auto legacy = library.getChildFile ("ZOR").getChildFile (bankFileName);
            if (legacy.existsAsFile())
                legacy.copyFileTo (location);
        }
    }

    return location;
}

// Returns true when the bank was replaced, false when the one in memory is still current. With
// force the file is read whatever its time.
bool ProgramBank::reload (bool force)
{
    const auto location = getLocation();
    const auto fileTime = location != juce::File() ? getModificationTimeMs (location) : 0;

    // The same or an older time counts as unchanged. write() records the time of the file it has
    // just written, so the bank's own saves do not cause a reload, while a later write from
    // elsewhere does.
    if (! force && bank != nullptr && bankFileTime >= fileTime)
        return false;

    bankFileTime = fileTime;

    bool completed = false;

    // An empty location is no file either, so it takes the factory branch, where save() then finds
    // nowhere to write.
    if (location.existsAsFile())
    {
        juce::String error;
        if (auto fromFile = readCompletedBank (location, effects, error, completed))
        {
            replaceBank (std::move (fromFile));
        }
        else if (setUnreadableFileAside (location, error))
        {
            installFactory();
            save();
        }
        else
        {
            // The file could not be moved out of the way: it is not overwritten now; the
            // factory bank lives in memory until the user stores something.
            installFactory();
        }
    }
    else
    {
        installFactory();
        save();
    }

    // normaliseAll() stands first so that it runs in any case. A bank from the file was already
    // completed while it was read, and `completed` carries that change over to here so that the
    // file receives it too.
    if (normaliseAll() || completed)
        save();

    if (onBankChanged)
        onBankChanged();

    return true;
}

// Replaces the bank with the factory programs. The old tree is held until write() has answered and
// comes back if it refuses; having no location is no refusal, and the new bank then stays in
// memory.
bool ProgramBank::createDefault()
{
    auto previous = std::move (bank);
    installFactory();

    if (write() == Written::refused)
    {
        bank = std::move (previous);
        return false;
    }

    if (onBankChanged)
        onBankChanged();

    return true;
}

void ProgramBank::installFactory()
{
    auto programs = std::make_unique<juce::XmlElement> ("Programs");

    const auto numFactory = factory != nullptr ? factory->getNumChildElements() : 0;
    const auto* first = factory != nullptr ? factory->getChildElement (0) : nullptr;

    // A bank starts with 128 slots. Where the factory has fewer programs the rest repeat its
    // first: with 100 of them, slots 100 to 127 hold copies of program 0. Each is a deep copy, so
    // edits never reach the factory tree.
    for (int i = 0; i < 128; ++i)
    {
        const auto* source = i < numFactory ? factory->getChildElement (i) : first;
        if (source != nullptr)
            programs->addChildElement (new juce::XmlElement (*source));
    }

    replaceBank (std::move (programs));
}

// True only when the bank reached a file. Callers that must tell a refusal from a missing location
// use write() instead.
bool ProgramBank::save()
{
    return write() == Written::toFile;
}

// Three outcomes: toFile, nowhere (no location, the change may stay in memory) and refused (the
// change must be undone). Callers that edit the tree beforehand roll back on refused alone.
ProgramBank::Written ProgramBank::write()
{
    if (bank == nullptr)
        return Written::refused;

    // A bank the reader would refuse at the next start is not written, and not kept in memory
    // either where there is no file: the file on disk stays as it is.
    const auto bytes = toFileBytes (*bank);
    if (auto problem = checkFileBytes (bytes); problem.isNotEmpty())
    {
        printLine ("The program bank was not written: " + problem + ".");
        return Written::refused;
    }

    const auto location = getLocation();
    if (location == juce::File())
        return Written::nowhere;

    if (! writeFileSafely (location, bytes, beforeRenameForTests))
    {
        printLine ("The program bank could not be written to " + location.getFullPathName() + ".");
        return Written::refused;
    }

    // Read after the rename, so that it is the time of the file now in place and reload() does not
    // take it for a foreign change.
    bankFileTime = getModificationTimeMs (location);
    return Written::toFile;
}

// Replaces the program in an existing slot with a copy of the given tree; it never adds a slot. On
// false, both the tree and its order are as before.
bool ProgramBank::storeProgram (int slot, const juce::XmlElement& programTree)
{
    if (bank == nullptr)
        return false;

    auto* old = bank->getChildElement (slot);
    if (old == nullptr)
        return false;

    // A program so large that the bank would no longer fit its file is not stored.
    const auto size = toFileBytes (*bank).getSize() - toExportBytes (*old).getSize() + toExportBytes (programTree).getSize();
    if (size > maxFileBytes)
    {
        printLine ("The program was not stored: the bank would take more than "
                   + juce::String ((juce::int64) maxFileBytes) + " bytes.");
        return false;
    }

    // The old program is kept until the file holds the new one.
    std::unique_ptr<juce::XmlElement> previous (old);
    bank->removeChildElement (old, false);
    auto* stored = new juce::XmlElement (programTree);
    bank->insertChildElement (stored, slot);

    if (write() == Written::refused)
    {
        // The new program is deleted and the old one returns to the same slot, with its ownership
        // released to the tree again.
        bank->removeChildElement (stored, true);
        bank->insertChildElement (previous.release(), slot);
        return false;
    }

    if (onBankChanged)
        onBankChanged();

    return true;
}

// Moves the chosen rows, in their order, to before the row that insertIndex named prior to the
// move. Returns the rows they now occupy, or no value when the write was refused and the old order
// restored.
std::optional<juce::SparseSet<int>> ProgramBank::movePrograms (const juce::SparseSet<int>& rows, int insertIndex,
                                                               const std::function<void()>& onOrderChanged)
{
    juce::SparseSet<int> result;
    if (bank == nullptr)
        return result;

    // The order before the move, put back should the file refuse the new one.
    std::vector<juce::XmlElement*> previousOrder;
    for (auto* program : bank->getChildIterator())
        previousOrder.push_back (program);

    auto insert = juce::jmax (0, insertIndex);

    std::vector<juce::XmlElement*> taken;
    // From the last row to the first, so that a removal does not shift rows still to be taken.
    // Each row taken from before the target moves the target down by one. With A B C D E, rows 1
    // and 3 and target 4: D goes, target 3; B goes, target 2; inserting B and D there gives A C B
    // D E.
    for (int n = rows.size(); --n >= 0;)
    {
        const auto row = rows[n];
        auto* program = bank->getChildElement (row);
        if (program == nullptr)
            continue;

        bank->removeChildElement (program, false);
        taken.insert (taken.begin(), program);
        if (row < insert)
            --insert;
    }

    // A target beyond the end means the end, measured after the removals.
    insert = juce::jmin (insert, bank->getNumChildElements());
    for (size_t i = 0; i < taken.size(); ++i)
        bank->insertChildElement (taken[i], insert + static_cast<int> (i));

    if (write() == Written::refused)
    {
        // The children are detached without being deleted, so the pointers noted before the move
        // are still valid and can be appended in their old order.
        while (auto* program = bank->getFirstChildElement())
            bank->removeChildElement (program, false);
        for (auto* program : previousOrder)
            bank->addChildElement (program);
        return std::nullopt;
    }

    if (onOrderChanged)
        onOrderChanged();

    if (onBankChanged)
        onBankChanged();

    // The end of the range is exclusive: two programs placed at 2 give 2 to 4, which are rows 2
    // and 3.
    if (! taken.empty())
        result.addRange ({ insert, insert + static_cast<int> (taken.size()) });
    return result;
}

//==============================================================================
juce::String ProgramBank::checkBank (const juce::XmlElement& tree)
{
    if (! tree.getTagName().equalsIgnoreCase ("Programs"))
        return "the root element is <" + tree.getTagName() + ">, not <Programs>";

    // A bank without programs would leave nothing to play, and the next write of the bank
    // would empty the bank file.
    if (tree.getNumChildElements() == 0)
        return "it holds no programs";

    int position = 0;
    for (auto* child : tree.getChildIterator())
    {
        // The engine reads a program only from a "ZORState" root, so nothing else counts.
        if (! UserPresets::isPresetRoot (*child))
            return "entry " + juce::String (position) + " (<" + child->getTagName() + ">) is not a program";
        ++position;
    }

    return {};
}

// Takes over a tree only after all checks; on false the present bank is untouched and the imported
// tree is gone. The new bank is in memory only until something calls save().
bool ProgramBank::adoptImportedBank (std::unique_ptr<juce::XmlElement> tree, juce::String* limitProblem)
{
    // This refusal leaves limitProblem as it was, so a caller can tell a tree that is no bank from
    // one that is too large. checkBank() gives the reason for the former.
    if (tree == nullptr || checkBank (*tree).isNotEmpty())
        return false;

    const auto refuse = [limitProblem] (const juce::String& text) {
        printLine ("The imported bank was refused: " + text);
        if (limitProblem != nullptr)
            *limitProblem = text;
        return false;
    };

    // Counted before the programs are completed: each completed program takes memory.
    if (const auto count = tree->getNumChildElements(); count > maxPrograms)
        return refuse ("The file holds " + juce::String (count) + " programs; a bank holds at most "
                       + juce::String (maxPrograms) + ".");

    // Completed as the bank would be, and checked as its file would be written.
    normaliseEvery (*tree, effects);
    const auto bytes = toFileBytes (*tree);
    if (bytes.getSize() > maxFileBytes)
        return refuse ("Its programs take more than " + juce::String ((juce::int64) (maxFileBytes / (1024 * 1024)))
                       + " MB; a bank file holds at most that.");
    if (auto problem = checkFileBytes (bytes); problem.isNotEmpty())
        return refuse ("Completed, its file would not be read again: " + problem + ".");

    replaceBank (std::move (tree));

    if (onBankChanged)
        onBankChanged();

    return true;
}

// The plain UTF-8 text without a closing zero; toFileBytes() adds that for the bank file.
juce::MemoryBlock ProgramBank::toExportBytes (const juce::XmlElement& bankElement)
{
    const auto text = ProgramXml::toStandardText (bankElement);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

//==============================================================================
juce::String ProgramBank::getProgramElementText (const juce::XmlElement& program, juce::StringRef element)
{
    if (auto* e = ProgramXml::findPath (program, { "CurrentProgram", "ZORProgram" }))
        if (auto* child = ProgramXml::findChild (*e, element))
            return child->getAllSubText();
    // A missing element and an empty one both give an empty text; programText() looks for the
    // element itself to keep them apart.
    return {};
}

// Gives invalidDataText when the bank, the program or the element is missing, while an element
// that is present but empty gives an empty text.
static juce::String programText (const juce::XmlElement* bank, int index, const char* element)
{
    if (bank == nullptr)
        return ProgramBank::invalidDataText;

    auto* program = bank->getChildElement (index);
    if (program == nullptr)
        return ProgramBank::invalidDataText;

    auto* zorProgram = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram" });
    if (zorProgram == nullptr || ProgramXml::findChild (*zorProgram, element) == nullptr)
        return ProgramBank::invalidDataText;

    return ProgramBank::getProgramElementText (*program, element);
}

juce::String ProgramBank::getProgramAuthor (const juce::XmlElement* bank, int index)
{
    return programText (bank, index, "Author");
}

juce::String ProgramBank::getProgramComment (const juce::XmlElement* bank, int index)
{
    return programText (bank, index, "Comment");
}

//==============================================================================
juce::String ProgramBank::effectDefaultText (const Q7fxCore& effect, unsigned parameterIndex)
{
    const auto* info = effect.getParameterInfo (parameterIndex);
    if (info == nullptr)
        return {};

    const auto value = info->defaultValue;
    switch (info->kind)
    {
        case ParameterKind::Integer:
        case ParameterKind::Cents:
            // The cast drops the fraction: 7.9 becomes "7".
            return juce::String (static_cast<int> (value));

        case ParameterKind::List:
        {
            unsigned count = 0;
            const auto* names = effect.getParameterValueStringArray (parameterIndex, &count);
            const auto index = static_cast<int> (value);
            if (names == nullptr || count == 0)
                return juce::String (index);
            // The index is held within the names, so a default of 9 in a list of four gives the
            // last name instead of reading past the array.
            return juce::String::fromUTF8 (names[juce::jlimit (0, static_cast<int> (count) - 1, index)]);
        }

        case ParameterKind::Switch:
            return value >= 0.5f ? "On" : "Off";

        case ParameterKind::Continuous:
        default:
            return fixedTwoDecimals (value);
    }
}

// Returns a completed copy, or null when the program needs no change. The program itself is never
// altered, and values it already holds are kept.
std::unique_ptr<juce::XmlElement> ProgramBank::normaliseProgram (const juce::XmlElement& program,
                                                                  const std::vector<const Q7fxCore*>& effects)
{
    const auto before = computePatchMD5 (program);
    auto copy = std::make_unique<juce::XmlElement> (program);

    if (auto* currentProgram = ProgramXml::findChild (*copy, "CurrentProgram"))
    {
        if (auto* zorProgram = ProgramXml::findChild (*currentProgram, "ZORProgram"))
        {
            auto& parameters = childOrAppended (*zorProgram, "Parameters");
            const auto present = lowerCaseTagsOf (parameters);

            for (unsigned i = 0; i < static_cast<unsigned> (ZorCore::numParameters); ++i)
            {
                const auto& info = ZorCore::parameterInfo[i];
                const juce::String id (info.id);
                // Tags are compared in lower case, so an element spelt "gain" satisfies the id
                // "Gain" and no second one is added beside it.
                if (present.count (id.toLowerCase()) == 0)
                    parameters.createNewChildElement (id)->addTextElement (
                        juce::String (ZorCore::getParameterValueString (i, info.defaultValue)));
            }
        }

        auto& fxProgram = childOrAppended (*currentProgram, "FXProgram");

        for (size_t e = 0; e < effects.size(); ++e)
        {
            auto& fx = childOrAppended (fxProgram, "Fx" + juce::String (static_cast<int> (e)));
            auto& fxName = childOrAppended (fx, "FxName");

            const auto instanceName = juce::String (effects[e]->getName());
            // The position in the chain decides which effect an element belongs to, so a differing
            // name is overwritten. The comparison is exact: surrounding blanks are enough to have
            // it rewritten.
            if (fxName.getAllSubText() != instanceName)
            {
                fxName.deleteAllChildElements();
                fxName.addTextElement (instanceName);
            }

            const auto name = fxName.getAllSubText().trim();
            const Q7fxCore* effect = nullptr;
            for (auto* candidate : effects)
                if (juce::String (candidate->getName()) == name)
                    effect = candidate;

            if (effect == nullptr)
                continue;

            auto& parameters = childOrAppended (fx, "Parameters");
            const auto present = lowerCaseTagsOf (parameters);

            for (unsigned k = 0; k < effect->getNumberOfParameters(); ++k)
            {
                const juce::String id (effect->getParameterInfo (k)->id);
                if (present.count (id.toLowerCase()) == 0)
                    parameters.createNewChildElement (id)->addTextElement (effectDefaultText (*effect, k));
            }
        }
    }

    auto after = computePatchMD5 (*copy);
    if (after.isEmpty())
        after = refreshPatchMD5 (*copy);

    // Equal hashes tell the caller to keep the program it has, which spares replacing it and
    // saving the bank again.
    if (after == before)
        return nullptr;

    refreshPatchMD5 (*copy);
    return copy;
}

bool ProgramBank::normaliseEvery (juce::XmlElement& programs, const std::vector<const Q7fxCore*>& effects)
{
    bool changed = false;
    // Goes by index because replaceChildElement() deletes the old program, which would leave an
    // iterator pointing at freed memory. The number of children stays the same throughout.
    for (int i = 0; i < programs.getNumChildElements(); ++i)
    {
        auto* program = programs.getChildElement (i);
        if (auto completed = normaliseProgram (*program, effects))
        {
            programs.replaceChildElement (program, completed.release());
            changed = true;
        }
    }
    return changed;
}

bool ProgramBank::normaliseAll()
{
    return bank != nullptr && normaliseEvery (*bank, effects);
}

void ProgramBank::replaceBank (std::unique_ptr<juce::XmlElement> newBank)
{
    // The old tree is destroyed here, so pointers to its programs must not be used afterwards.
    bank = std::move (newBank);
}

// Tells reload() whether the bank's name is free again: true only when the file was kept under
// another name.
bool ProgramBank::setUnreadableFileAside (const juce::File& file, const juce::String& error)
{
    const auto aside = SafeXml::setAside (file);
    if (aside != juce::File())
    {
        printLine ("The program bank " + file.getFullPathName() + " could not be read (" + error
                   + "); it was kept as " + aside.getFullPathName() + " and the factory bank installed.");
        return true;
    }

    printLine ("The program bank " + file.getFullPathName() + " could not be read (" + error
               + ") nor moved aside; it is left as it is and the factory bank is used for now.");
    return false;
}

//==============================================================================
juce::MemoryBlock ProgramBank::toFileBytes (const juce::XmlElement& bankElement)
{
    // The closing byte added here is the one checkFileBytes() leaves out again, so the two must
    // change together.
    auto bytes = toExportBytes (bankElement);
    bytes.append ("", 1);
    return bytes;
}

juce::String ProgramBank::checkFileBytes (const juce::MemoryBlock& bytes)
{
    // Size comes first, so that an oversized bank is refused without its text being examined.
    if (bytes.getSize() > maxFileBytes)
        return "it would take " + juce::String ((juce::int64) bytes.getSize()) + " bytes, more than the "
             + juce::String ((juce::int64) maxFileBytes) + " a bank file holds";

    // The text before the closing zero byte, as the reader takes it.
    const auto size = bytes.getSize() > 0 ? bytes.getSize() - 1 : 0;
    return SafeXml::checkStructure (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) size),
                                    maxFileNodes, maxFileAttributes);
}

// Null on any refusal, with the reason in `error`. The limits here are those checkFileBytes()
// applies before writing, so that a bank that was written can be read again.
std::unique_ptr<juce::XmlElement> ProgramBank::readBankFile (const juce::File& file, juce::String& error)
{
    auto result = SafeXml::parseFile (file, maxFileBytes, maxFileNodes, maxFileAttributes, &ProgramXml::knownNames());
    error = result.error;

    if (result.root == nullptr)
        return nullptr;

    if (result.root->getNumChildElements() > maxPrograms)
    {
        error = "it holds " + juce::String (result.root->getNumChildElements()) + " programs, more than "
              + juce::String (maxPrograms);
        return nullptr;
    }

    // A file that is no bank would leave programs that play nothing, or none at all, and the
    // next write of the bank would replace the file: it is set aside as an unreadable one is.
    if (error = checkBank (*result.root); error.isNotEmpty())
        return nullptr;

    return std::move (result.root);
}

// `completed` is true only together with a returned bank that differs from its file, which is how
// reload() knows that the file needs writing.
std::unique_ptr<juce::XmlElement> ProgramBank::readCompletedBank (const juce::File& file,
                                                                   const std::vector<const Q7fxCore*>& effects,
                                                                   juce::String& error, bool& completed)
{
    completed = false;
    auto bank = readBankFile (file, error);
    if (bank == nullptr)
        return nullptr;

    // A bank that no longer fits its file once completed could not be written again, and
    // would be refused at the next start.
    completed = normaliseEvery (*bank, effects);
    // Completion makes the text longer: a file just under maxFileBytes can exceed it once its
    // programs have received their missing parameters.
    if (auto problem = checkFileBytes (toFileBytes (*bank)); problem.isNotEmpty())
    {
        error = "completed, " + problem;
        completed = false;
        return nullptr;
    }

    return bank;
}

// The old bank stays whole until the rename, so a failure in any earlier step costs nothing but
// the new data.
bool ProgramBank::writeFileSafely (const juce::File& location, const juce::MemoryBlock& bytes,
                                   const std::function<bool (const juce::File&)>& beforeRename)
{
    // A bank the user has linked elsewhere (a synchronised folder) stays linked: the file
    // behind the link is the one replaced.
    const auto target = location.isSymbolicLink() ? location.getLinkedTarget() : location;
    const auto folder = target.getParentDirectory();
    if (! ensureFolder (folder))
        return false;

    // In the target's own folder, because a rename replaces a file in one step only within the
    // same file system.
    const auto temporary = folder.getChildFile (temporaryPrefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

    // O_EXCL makes the call fail if the name is taken, so two instances never write into the same
    // temporary file.
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    // The data must be on disk before the rename makes it the bank: a rename that reaches
    // the disk before the data would leave an empty bank after a power cut.
    const bool written = writeAll (fd, static_cast<const char*> (bytes.getData()), bytes.getSize())
                         && ::fsync (fd) == 0;
    // Closed even after a failed write, so the descriptor does not leak. The result counts too,
    // since some file systems report a write error only at this point.
    const bool closed = ::close (fd) == 0;

    if (! written || ! closed)
    {
        temporary.deleteFile();
        return false;
    }

    if (beforeRename && ! beforeRename (temporary))
        return false;

    // Replaces the bank in one step: anyone opening it gets either the whole old file or the whole
    // new one.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }

    // Syncing the folder makes the rename itself last through a power cut. Its result is ignored,
    // since the new bank is already in place.
    if (const int dirFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }

    removeStaleTemporaries (folder);
    return true;
}

// JUCE parses the built-in text directly, without the limits of readBankFile(), and gives null if
// it is malformed. The caller owns the tree and must keep it alive while setFactoryPrograms()
// refers to it.
std::unique_ptr<juce::XmlElement> ProgramBank::parseFactoryPrograms()
{
    return juce::parseXML (juce::String::fromUTF8 (zor::resources::factoryBankText,
                                                   zor::resources::factoryBankTextSize));
}

juce::int64 ProgramBank::getModificationTimeMs (const juce::File& file)
{
    // stat() follows links, so for a linked bank this is the time of the file behind the link, the
    // one writeFileSafely() replaces. A file that cannot be examined gives 0, which is never newer
    // than a known bank.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

    // Seconds and nanoseconds become milliseconds: 1700 s and 250000000 ns give 1700250.
    return static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}
