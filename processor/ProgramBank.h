#pragma once

#include "platform/AppGroupContainer.h"
#include "platform/IcloudContainer.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InstrumentSettings;
class Q7fxCore;

namespace zor::resources
{
// The factory bank's text (resources/factory/FactoryBank.xml, UTF-8, zero-terminated).
extern const char factoryBankText[];
extern const int factoryBankTextSize;
} // namespace zor::resources

// The program bank: a "Programs" element whose children are the program trees the player
// selects by number, kept in the bank file "Default.zorpresets" (the bank's XML text in the
// standard layout, then one zero byte).
//
// The element itself belongs to the processor (its `programBank` member); this class reads,
// normalises, writes and rearranges it. Message thread only.
//
// Where the file lies: in the cloud container's "Documents" folder while the instrument
// settings keep the bank in the cloud and a cloud container answers (otherwise that setting
// is switched off), else in the application-group container's "Documents" folder, into which
// a bank left by earlier releases in the user library's "ZOR" folder is copied once.
//
// Writing never puts the user's bank at risk: the text goes to a temporary file next to the
// bank file, which is then renamed over it, so a crash or a full disk leaves the old bank.
// A bank file that cannot be read is moved aside before the factory bank replaces it.
class ProgramBank
{
public:
    static constexpr const char* bankFileName = "Default.zorpresets";
    static constexpr const char* invalidDataText = "(Error: Invalid Data)";

    // The one limit of a bank, which the writer and the reader share: a bank holds at most
    // this many programs (an import beyond it is refused), and its file holds at most
    // maxFileBytes, room for that many complete programs (about 10 KB each) with long
    // texts. No bank file is written that the reader refuses (checkFileBytes), and a bank
    // read is completed before it is taken, so that it is one the program can write again.
    static constexpr int maxPrograms = 1024;
    static constexpr size_t maxFileBytes = static_cast<size_t> (maxPrograms) * 16u * 1024u;

    // The most nodes (elements, comments and the like) and attributes a bank's text may hold:
    // room for maxPrograms programs of 320 nodes, where the program writes 251 elements and no
    // attribute, so that a file of millions of elements is refused before it is parsed.
    static constexpr int maxFileNodes = maxPrograms * 320;
    static constexpr int maxFileAttributes = maxFileNodes;

    ProgramBank (std::unique_ptr<juce::XmlElement>& bankElement,
                 InstrumentSettings& settings,
                 zor::platform::AppGroupContainer& appGroupContainer,
                 zor::platform::IcloudContainer& icloudContainer);

    // The effects in chain order, whose instance names and parameter tables complete the
    // programs' effect settings. Must be set before the first reload.
    void setEffects (std::vector<const Q7fxCore*> effectsInChainOrder);

    // The built-in factory programs (a "Programs" element, not owned).
    void setFactoryPrograms (const juce::XmlElement* factoryPrograms);

    // Called after every change of the bank in memory (replace, normalise, store, move).
    std::function<void()> onBankChanged;

    //==============================================================================
    // The bank file's location; an invalid File when no container is available. May switch
    // the cloud setting off.
    juce::File getLocation();

    // Re-reads the file when forced, when no bank is held, or when the file is newer than
    // the bank last read or written; then completes and fingerprints every program and
    // writes the file once if that changed anything. A file whose bank, completed, would
    // not fit a bank file (readCompletedBank) is set aside as an unreadable one is.
    // Returns true when the file was read (or the factory bank installed).
    bool reload (bool force);

    // Replaces the bank with the factory programs and writes it. False when the bank file
    // could not be written: the bank in memory is then as it was.
    bool createDefault();

    // Writes the bank to its location. False when nothing could be written (no location,
    // or the file system refused); the bank in memory is unchanged either way.
    bool save();

    // Puts a copy of a program tree into a slot (a valid program number) and writes the bank.
    // False when it was not stored: no such slot, a program the bank file has no room for,
    // or a bank file that could not be written (a read-only folder, a full disk). The bank in
    // memory is then as it was, so it never shows a program the next start would not find.
    // Without any location for the file the bank lives in memory, and storing succeeds.
    bool storeProgram (int slot, const juce::XmlElement& programTree);

    // Moves the selected programs as a block before `insertIndex` and writes the bank;
    // returns the rows they occupy afterwards, with `onOrderChanged` run once the bank is
    // written. Nothing when the bank file could not be written: the order stays as it was
    // and `onOrderChanged` is not run.
    std::optional<juce::SparseSet<int>> movePrograms (const juce::SparseSet<int>& rows, int insertIndex,
                                                      const std::function<void()>& onOrderChanged = {});

    // Modification time (ms) of the file as last read or written; 0 without a file.
    juce::int64 getBankFileTime() const noexcept { return bankFileTime; }

    //==============================================================================
    // Banks the player exports to and imports from files of their own

    // Why a tree is no bank, or an empty text when it is one: its root is "Programs" (any
    // case), it holds at least one program, and every child is a program tree (a "ZORState"
    // root holding CurrentProgram/ZORProgram). An imported bank and the bank file both pass it.
    static juce::String checkBank (const juce::XmlElement& tree);

    // Replaces the bank in memory with an imported one, completed like a bank read from the
    // bank file. The bank file is left as it is; the next operation that writes the bank
    // writes it. False, with the bank unchanged, when the tree is no bank or, once
    // completed, exceeds the bank's limit (more than maxPrograms programs, or a file the
    // reader would refuse, see checkFileBytes); for the latter `limitProblem` (when given)
    // receives a text for the player.
    bool adoptImportedBank (std::unique_ptr<juce::XmlElement> tree, juce::String* limitProblem = nullptr);

    // The bytes of an exported bank: the standard text layout, without the zero byte that
    // ends the bank file.
    static juce::MemoryBlock toExportBytes (const juce::XmlElement& bank);

    //==============================================================================
    // Accessors of bank programs

    // The text of CurrentProgram/ZORProgram/<element>; empty when the element has no text.
    static juce::String getProgramElementText (const juce::XmlElement& program, juce::StringRef element);

    // "Author" or "Comment" of bank program `index`; invalidDataText when the program or the
    // element is missing.
    static juce::String getProgramAuthor (const juce::XmlElement* bank, int index);
    static juce::String getProgramComment (const juce::XmlElement* bank, int index);

    //==============================================================================
    // Normalising one program

    // A completed copy of the program (missing engine parameters, effect settings and effect
    // parameters added with their default texts, effect names corrected) with a fresh
    // PatchMD5, or null when completing it does not change its fingerprint.
    static std::unique_ptr<juce::XmlElement> normaliseProgram (const juce::XmlElement& program,
                                                               const std::vector<const Q7fxCore*>& effects);

    // The text an effect parameter's default value is stored with when a program lacks it.
    static juce::String effectDefaultText (const Q7fxCore& effect, unsigned parameterIndex);

    //==============================================================================
    // The bank file's format

    // The bytes of the file: the standard text layout, then one zero byte.
    static juce::MemoryBlock toFileBytes (const juce::XmlElement& bank);

    // Why readBankFile would refuse a file of these bytes (toFileBytes) for its size or
    // structure: larger than maxFileBytes, more than maxFileNodes nodes, maxFileAttributes
    // attributes or the safe reader's different names, attributes dense with references.
    // An empty text when it would be read. Every writer of the bank file asks it first.
    static juce::String checkFileBytes (const juce::MemoryBlock& bytes);

    // Reads a bank file (the text up to its first zero byte) through the safe XML reader, with
    // the names of the program's texts (ProgramXml::knownNames: elements of others left out).
    // Null with an error text when it is missing, unreadable, not XML, beyond the bank's
    // limit (larger than maxFileBytes, holding more than maxFileNodes nodes, maxFileAttributes
    // attributes or maxPrograms programs) or no bank (checkBank). An exported bank is read
    // with the same limits.
    static std::unique_ptr<juce::XmlElement> readBankFile (const juce::File& file, juce::String& error);

    // readBankFile, then every program completed as normaliseProgram completes it. Null with
    // an error text, as well, when the completed bank would not fit a bank file
    // (checkFileBytes): it could never be written again. `completed` tells whether
    // completing changed anything. A bank the program wrote is complete and always read.
    static std::unique_ptr<juce::XmlElement> readCompletedBank (const juce::File& file,
                                                                const std::vector<const Q7fxCore*>& effects,
                                                                juce::String& error, bool& completed);

    // Writes bytes to `target` through a temporary file in the same folder, synced and then
    // renamed into place. `beforeRename` (tests) can stop the write after the temporary
    // file was written, as a crash would.
    static bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& bytes,
                                 const std::function<bool (const juce::File& temporary)>& beforeRename = {});

    // The built-in factory programs, parsed from the embedded text ("Programs" element).
    static std::unique_ptr<juce::XmlElement> parseFactoryPrograms();

    // Modification time in milliseconds (seconds * 1000 + nanoseconds / 1e6); 0 when missing.
    static juce::int64 getModificationTimeMs (const juce::File& file);

    // Test hook handed to writeFileSafely by save().
    std::function<bool (const juce::File& temporary)> beforeRenameForTests;

private:
    enum class Written { toFile, nowhere, refused };
    // save(), telling a bank without a location (kept in memory, as documented) from a
    // file that could not be written.
    Written write();

    void replaceBank (std::unique_ptr<juce::XmlElement> newBank);
    void installFactory();
    bool setUnreadableFileAside (const juce::File& file, const juce::String& error);
    bool normaliseAll();
    static bool normaliseEvery (juce::XmlElement& programs, const std::vector<const Q7fxCore*>& effects);

    std::unique_ptr<juce::XmlElement>& bank;
    InstrumentSettings& settings;
    zor::platform::AppGroupContainer& appGroup;
    zor::platform::IcloudContainer& icloud;
    const juce::XmlElement* factory = nullptr;
    std::vector<const Q7fxCore*> effects;
    juce::int64 bankFileTime = 0;
};
