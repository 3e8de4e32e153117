#pragma once

#include "ui/shell/StandInView.h"

// The mobile write-to-slot picker (568 x 320) in its simplest form: a view opens it over
// itself and keeps it; its "Cancel" closes it.
class IphoneProgramListForWrite : public StandInView
{
public:
    explicit IphoneProgramListForWrite (ZorAudioProcessor* processor);
};
