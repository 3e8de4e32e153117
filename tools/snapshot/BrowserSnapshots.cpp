// Snapshots of the program browsers' lists, at the size they take in their browsers.
// --state keys: program (the current program, selected), insertRow (the desktop bank list's
// drop marker, -1 for none), presets (the number of program files in the folder list).

#include "SnapshotRegistry.h"

#include "processor/UserPresets.h"
#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/IphonePresetListComponent.h"
#include "ui/browsers/MacPresetListComponent.h"
#include "ui/browsers/MacUserPresetListComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

// Builds the bank list on program 2 and, unless the row is negative, fakes a drag over it so that
// the list itself shows its drop marker.
std::unique_ptr<juce::Component> makeDesktopBankList (Context& context, bool writeMode)
{
    auto list = std::make_unique<MacPresetListComponent> (&context.processorOnProgram (2), writeMode);
    list->setSize (1752, 844);

    // Without an insertRow state the browsing list gets a marker at row 5 and the write list gets
    // none.
    const auto insertRow = context.state ("insertRow", writeMode ? "-1" : "5").getIntValue();
    if (insertRow >= 0)
    {
        // The point lies 20 pixels below the top of the chosen row: row 5 gives headerHeight + 5 *
        // rowHeight + 20.
        const juce::Point<int> over (300, MacPresetListComponent::headerHeight
                                              + insertRow * MacPresetListComponent::rowHeight + 20);
        // The list's own table is named as the drag's source, as when a row is dragged within the
        // list.
        list->itemDragEnter ({ MacPresetListComponent::dragDescription, &list->getTable(), over });
    }
    return list;
}

const Registration desktopBank ("MacPresetListComponent", [] (Context& c) { return makeDesktopBankList (c, false); });
const Registration desktopBankWrite ("MacPresetListComponent:write", [] (Context& c) { return makeDesktopBankList (c, true); });

const Registration mobileBank ("IphonePresetListComponent", [] (Context& context) {
    // No size is set here, so the list keeps the one it has after construction.
    return std::make_unique<IphonePresetListComponent> (&context.processorOnProgram (2));
});

const Registration folder ("MacUserPresetListComponent", [] (Context& context) -> std::unique_ptr<juce::Component> {
    auto& p = context.processor();
    const auto folderPath = UserPresets::getFolder();
    static const char* const names[] = { "Breathy Flute", "Growl Sax", "Soft Clarinet Pad",
                                         "A very long preset name that no column could ever hold without shortening it",
                                         "Bright Trumpet", "Night Oboe" };
    // The upper limit matches the six names, so presets=9 still writes six files; text that isn't
    // a number counts as 0 and writes none.
    const auto count = juce::jlimit (0, 6, context.state ("presets", "6").getIntValue());
    for (int i = 0; i < count; ++i)
    {
        auto tree = p.createCurrentProgramXml();
        if (auto* name = tree->getChildByName ("CurrentProgram")->getChildByName ("ZORProgram")->getChildByName ("Name"))
        {
            // addTextElement appends, so the current program's name has to go first.
            name->deleteAllTextElements();
            name->addTextElement (names[i]);
        }
        // Files are named by index, 0.xml to 5.xml, and written before the list below is
        // constructed.
        tree->writeTo (folderPath.getChildFile (juce::String (i) + ".xml"));
    }

    auto list = std::make_unique<MacUserPresetListComponent> (&p);
    list->setSize (1752, 844);
    return list;
});
} // namespace
