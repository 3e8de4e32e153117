#include "ui/browsers/IphoneProgramList.h"

#include "ui/browsers/IphonePresetListComponent.h"
#include "ui/browsers/ProgramBrowsing.h"

IphoneProgramList::IphoneProgramList (ZorAudioProcessor* p)
    : StandInView (p, "IphoneProgramList", 568, 320)
{
    // The list first, then the backup, then the bank is re-read.
    presetList = std::make_unique<IphonePresetListComponent> (processor);
    addAndMakeVisible (*presetList);
    ProgramBrowsing::begin (*processor);
    processor->reloadProgramBank (false);
    resized();
}

IphoneProgramList::~IphoneProgramList() = default;

void IphoneProgramList::resized()
{
    StandInView::resized();
    if (presetList != nullptr)
        presetList->setBounds (0, getHeight() - 296, getWidth(), 296);
}
