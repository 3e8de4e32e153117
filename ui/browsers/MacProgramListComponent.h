#pragma once

#include "ui/shell/StandInView.h"

// The desktop program browser (1752 x 888) in its simplest form: in browse mode it keeps the
// current program as the browsing backup and loads it back when it goes without a choice.
class MacProgramListComponent : public StandInView
{
public:
    MacProgramListComponent (ZorAudioProcessor* processor, bool writeMode);
    ~MacProgramListComponent() override;

    const bool writeMode;
};
