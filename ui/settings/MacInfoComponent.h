#pragma once

#include "ui/shell/StandInView.h"

// The program comment panel (1752 x 888) in its simplest form.
class MacInfoComponent : public StandInView
{
public:
    explicit MacInfoComponent (ZorAudioProcessor* processor);
};
