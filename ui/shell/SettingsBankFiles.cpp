// The settings' bank export ("Backup Presets...") and import ("Load Presets...").
//
// An export replaces the chosen file only once the whole bank is on disk beside it (a
// temporary file renamed over it), so a failed export leaves the old file. An import reads
// through the safe XML reader and replaces the bank in memory only with a tree that is a
// bank; the bank file is written by the next operation that writes the bank.

#include "ui/shell/SettingsComponentBase.h"

#include "platform/FileChooser.h"
#include "processor/ProgramBank.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"
#include "processor/ZorAudioProcessor.h"

namespace
{
constexpr const char* bankExtension = ".zorpresets";
constexpr const char* bankPattern = "*.zorpresets";

using Request = zor::platform::FileChooserRequest;

void chooseFile (SettingsComponentBase& page, const Request& request,
                 std::function<void (SettingsComponentBase&, const juce::File&)> chosen)
{
    juce::Component::SafePointer<SettingsComponentBase> owner (&page);
    zor::platform::chooseFile (request, [owner, chosen = std::move (chosen)] (const juce::File& file) {
        // Cancelled: nothing. A page closed meanwhile: the answer is dropped.
        if (owner != nullptr && file != juce::File())
            chosen (*owner, file);
    });
}
} // namespace

juce::String SettingsComponentBase::exportTimeText (juce::Time time)
{
    // English month names whatever the interface language.
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    return juce::String (time.getDayOfMonth()) + " " + months[time.getMonth()] + " "
         + juce::String (time.getYear()).paddedLeft ('0', 4) + " " + juce::String (time.getHours()) + "-"
         + juce::String (time.getMinutes()).paddedLeft ('0', 2) + "-"
         + juce::String (time.getSeconds()).paddedLeft ('0', 2);
}

void SettingsComponentBase::savePresetsAs()
{
    Request request;
    request.mode = Request::Mode::save;
    request.title = TRANS ("Specify a file to save...");
    request.initialLocation = juce::File::getCurrentWorkingDirectory().getChildFile (
        "ZORPresets " + exportTimeText (juce::Time::getCurrentTime()) + bankExtension);
    request.patterns = bankPattern;

    chooseFile (*this, request, [] (SettingsComponentBase& page, const juce::File& file) { page.writeBankTo (file); });
}

void SettingsComponentBase::loadPresets()
{
    Request request;
    request.mode = Request::Mode::open;
    request.title = TRANS ("Select a presets file to load...");
    request.patterns = bankPattern;

    chooseFile (*this, request, [] (SettingsComponentBase& page, const juce::File& file) { page.readBankFrom (file); });
}

void SettingsComponentBase::writeBankTo (const juce::File& chosen)
{
    // A name typed without any extension gets the bank's, so the load dialog lists it.
    const auto target = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (bankExtension) : chosen;

    // An exported bank is read back as the bank file is, so it is checked as that is.
    const auto* bank = processor->programBank.get();
    if (bank == nullptr || ProgramBank::checkFileBytes (ProgramBank::toFileBytes (*bank)).isNotEmpty()
        || ! ProgramBank::writeFileSafely (target, ProgramBank::toExportBytes (*bank)))
        showAlert (SettingsServices::AlertKind::ok, TRANS ("Error"), TRANS ("Failed to write data to file."), {});
}

void SettingsComponentBase::readBankFrom (const juce::File& source)
{
    auto result = SafeXml::parseFile (source, ProgramBank::maxFileBytes, ProgramBank::maxFileNodes,
                                      ProgramBank::maxFileAttributes, &ProgramXml::knownNames());
    juce::String limitProblem;

    if (result.root == nullptr)
    {
        if (result.refused)
            SafeXml::report (source.getFullPathName().toRawUTF8(), result);
    }
    else if (processor->getProgramBankHelper()->adoptImportedBank (std::move (result.root), &limitProblem))
    {
        processor->setCurrentProgram (0);
        return;
    }

    // A bank beyond the bank's limit is named as such: the file itself is fine.
    showAlert (SettingsServices::AlertKind::ok, TRANS ("Failed to load presets"),
               limitProblem.isNotEmpty() ? limitProblem + "\n" + TRANS ("The bank is unchanged.")
                                         : TRANS ("The specified file is unable to load or not an ZOR presets file."),
               {});
}
