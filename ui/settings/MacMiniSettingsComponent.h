#pragma once

#include "ui/shell/StandInView.h"

// The compact settings panel (568 x 320) shown over the mobile view, in its simplest form.
class MacMiniSettingsComponent : public StandInView
{
public:
    explicit MacMiniSettingsComponent (ZorAudioProcessor* processor);
};
