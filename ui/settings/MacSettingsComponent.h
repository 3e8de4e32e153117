#pragma once

#include "ui/shell/StandInView.h"

// The desktop settings panel in its simplest form: 876 x 444, drawn at twice its size so
// that it covers 1752 x 888 of the desktop view.
class MacSettingsComponent : public StandInView
{
public:
    explicit MacSettingsComponent (ZorAudioProcessor* processor);
};
