// The settings' bank export ("Backup Presets...") and import ("Load Presets...").
//
// An export replaces the chosen file only once the whole bank is on disk beside it (a
// temporary file renamed over it), so a failed export leaves the old file. An import reads
// through the safe XML reader and replaces the bank in memory only with a tree that is a
// bank; the bank file is written by the next operation that writes the bank.

#include "ui/shell/SettingsComponentBase.h"

#include "processor/ProgramBank.h"
#include "processor/SafeXml.h"
#include "processor/ZorAudioProcessor.h"

namespace
{
constexpr const char* bankExtension = ".zorpresets";
constexpr const char* bankPattern = "*.zorpresets";

void chooseFiles (SettingsComponentBase& page, const SettingsServices::FileRequest& request,
                  std::function<void (SettingsComponentBase&, const juce::Array<juce::File>&)> chosen)
{
    if (! page.services.chooseFiles)
        return;

    // A page deleted while its dialog is open takes the chooser with it; an answer that
    // still arrives finds no page and is dropped.
    juce::Component::SafePointer<SettingsComponentBase> owner (&page);
    page.services.chooseFiles (page.fileChooser, request, [owner, chosen = std::move (chosen)] (const juce::Array<juce::File>& files) {
        if (owner != nullptr)
            chosen (*owner, files);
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
    SettingsServices::FileRequest request;
    request.forSaving = true;
    request.title = TRANS ("Specify a file to save...");
    request.initialFile = juce::File::getCurrentWorkingDirectory().getChildFile (
        "ZORPresets " + exportTimeText (juce::Time::getCurrentTime()) + bankExtension);
    request.pattern = bankPattern;

    chooseFiles (*this, request, [] (SettingsComponentBase& page, const juce::Array<juce::File>& files) {
        if (files.size() == 1)
            page.writeBankTo (files.getFirst());
    });
}

void SettingsComponentBase::loadPresets()
{
    SettingsServices::FileRequest request;
    request.title = TRANS ("Select a presets file to load...");
    request.pattern = bankPattern;

    chooseFiles (*this, request, [] (SettingsComponentBase& page, const juce::Array<juce::File>& files) {
        if (! files.isEmpty())
            page.readBankFrom (files.getFirst());
    });
}

void SettingsComponentBase::writeBankTo (const juce::File& chosen)
{
    // A name typed without any extension gets the bank's, so the load dialog lists it.
    const auto target = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (bankExtension) : chosen;

    const auto* bank = processor->programBank.get();
    if (bank == nullptr || ! ProgramBank::writeFileSafely (target, ProgramBank::toExportBytes (*bank)))
        showAlert (SettingsServices::AlertKind::ok, TRANS ("Error"), TRANS ("Failed to write data to file."), {});
}

void SettingsComponentBase::readBankFrom (const juce::File& source)
{
    auto result = SafeXml::parseFile (source);

    if (result.root == nullptr)
    {
        if (result.refused)
            SafeXml::report (source.getFullPathName().toRawUTF8(), result);
    }
    else if (ProgramBank::checkImportedBank (*result.root).isEmpty()
             && processor->getProgramBankHelper()->adoptImportedBank (std::move (result.root)))
    {
        processor->setCurrentProgram (0);
        return;
    }

    showAlert (SettingsServices::AlertKind::ok, TRANS ("Failed to load presets"),
               TRANS ("The specified file is unable to load or not an ZOR presets file."), {});
}
