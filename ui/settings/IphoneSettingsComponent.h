#pragma once

#include "ui/shell/StandInView.h"

// The mobile settings panel (568 x 320) in its simplest form: a view opens it over itself and
// keeps it; its "Close" removes and deletes it.
class IphoneSettingsComponent : public StandInView
{
public:
    explicit IphoneSettingsComponent (ZorAudioProcessor* processor);
};
