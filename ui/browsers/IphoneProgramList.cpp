#include "ui/browsers/IphoneProgramList.h"

#include "ui/browsers/BrowsingBackup.h"
#include "ui/shell/ZorAudioProcessorEditor.h"

IphoneProgramList::IphoneProgramList (ZorAudioProcessor* p)
    : StandInView (p, "IphoneProgramList", 568, 320)
{
    BrowsingBackup::begin (*processor);

    addButton (TRANS ("Cancel"), [this] {
        BrowsingBackup::restore (*processor);
        if (auto* editor = ZorAudioProcessorEditor::of (*processor))
            editor->showProgramList (false, false);
    });
}
