#pragma once

#include "ui/shell/StandInView.h"

class IphonePresetListComponent;

// The mobile program browser (568 x 320) in a simple form: the bank list filling all but its
// top 24 rows. It keeps the current program as the browsing backup; confirming or
// cancelling in the list gives the backup up before the browser closes.
class IphoneProgramList : public StandInView
{
public:
    explicit IphoneProgramList (ZorAudioProcessor* processor);
    ~IphoneProgramList() override;

    void resized() override;

    IphonePresetListComponent* getPresetList() const { return presetList.get(); }

private:
    std::unique_ptr<IphonePresetListComponent> presetList;
};
