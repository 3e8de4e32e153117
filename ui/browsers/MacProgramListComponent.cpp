#include "ui/browsers/MacProgramListComponent.h"

#include "ui/browsers/BrowsingBackup.h"
#include "ui/shell/ZorAudioProcessorEditor.h"

MacProgramListComponent::MacProgramListComponent (ZorAudioProcessor* p, bool write)
    : StandInView (p, write ? "Write a program" : "MacProgramListComponent", 1752, 888),
      writeMode (write)
{
    if (! writeMode)
        BrowsingBackup::begin (*processor);

    addButton (TRANS ("Close"), [this] {
        if (auto* editor = ZorAudioProcessorEditor::of (*processor))
            editor->showProgramList (false, false);
    });
}

MacProgramListComponent::~MacProgramListComponent()
{
    // Closing while a row is auditioned brings the earlier program back.
    BrowsingBackup::restore (*processor);
}
