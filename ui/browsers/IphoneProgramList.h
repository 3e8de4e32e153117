#pragma once

#include "ui/shell/StandInView.h"

// The mobile program browser (568 x 320) in its simplest form: it keeps the current program
// as the browsing backup; confirming or cancelling gives the backup up before it closes.
class IphoneProgramList : public StandInView
{
public:
    explicit IphoneProgramList (ZorAudioProcessor* processor);
};
