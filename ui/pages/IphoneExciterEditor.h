#pragma once

#include "ui/pages/SectionPage.h"

// The exciter (frequency, mix) and the stereo enhancer (left and right delay, mix).
class IphoneExciterEditor : public SectionPage
{
public:
    IphoneExciterEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneExciterEditor() override;
};
