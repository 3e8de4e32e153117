#pragma once

#include "ui/shell/StandInView.h"

// The desktop card view (1752 x 960) in its simplest form: its buttons open the editor's
// panels as the full view's header buttons do.
class MacCardComponent : public StandInView
{
public:
    explicit MacCardComponent (ZorAudioProcessor* processor);
};
