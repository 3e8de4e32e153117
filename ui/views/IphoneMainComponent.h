#pragma once

#include "ui/shell/StandInView.h"

// The mobile main view (568 x 320) in its simplest form.
class IphoneMainComponent : public StandInView
{
public:
    explicit IphoneMainComponent (ZorAudioProcessor* processor);
};
