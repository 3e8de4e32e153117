#pragma once

#include "ui/shell/StandInView.h"

class MacPresetListComponent;
class MacUserPresetListComponent;

// The desktop program browser (1752 x 888) in a simple form: the bank list below a row of
// buttons, and in browse mode the folder list on a second page. In browse mode it keeps the
// current program as the browsing backup and loads it back when it goes without a choice.
class MacProgramListComponent : public StandInView
{
public:
    MacProgramListComponent (ZorAudioProcessor* processor, bool writeMode);
    ~MacProgramListComponent() override;

    void resized() override;

    MacPresetListComponent* getPresetList() const { return presetList.get(); }
    MacUserPresetListComponent* getFolderList() const { return folderList.get(); }
    // Shows the folder list (true) or the bank list.
    void showFolder (bool folder);

    const bool writeMode;

private:
    std::unique_ptr<MacPresetListComponent> presetList;
    std::unique_ptr<MacUserPresetListComponent> folderList;
};
