#include "ui/browsers/MacProgramListComponent.h"

#include "ui/browsers/MacPresetListComponent.h"
#include "ui/browsers/MacUserPresetListComponent.h"
#include "ui/browsers/ProgramBrowsing.h"

namespace
{
constexpr int buttonRowHeight = 44;
}

MacProgramListComponent::MacProgramListComponent (ZorAudioProcessor* p, bool write)
    : StandInView (p, write ? "Write a program" : "MacProgramListComponent", 1752, 888),
      writeMode (write)
{
    // The backup is taken before the lists are built, the bank re-read after them.
    if (! writeMode)
        ProgramBrowsing::begin (*processor);

    presetList = std::make_unique<MacPresetListComponent> (processor, writeMode);
    addAndMakeVisible (*presetList);
    if (! writeMode)
    {
        folderList = std::make_unique<MacUserPresetListComponent> (processor);
        addChildComponent (*folderList);
        addButton ("Preset", [this] { showFolder (false); });
        addButton ("Folder", [this] { showFolder (true); });
        processor->reloadProgramBank (false);
    }

    addButton (TRANS ("Close"), [this] { ProgramBrowsing::close (*processor); });
    resized();
}

MacProgramListComponent::~MacProgramListComponent()
{
    // Closing while a row is auditioned brings the earlier program back.
    ProgramBrowsing::restore (*processor);
}

void MacProgramListComponent::showFolder (bool folder)
{
    presetList->setVisible (! folder);
    if (folderList != nullptr)
        folderList->setVisible (folder);
}

void MacProgramListComponent::resized()
{
    StandInView::resized();
    const auto area = getLocalBounds().withTrimmedTop (buttonRowHeight);
    if (presetList != nullptr)
        presetList->setBounds (area);
    if (folderList != nullptr)
        folderList->setBounds (area);
}
