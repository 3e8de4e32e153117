#pragma once

#include "ui/pages/SectionPage.h"

// The filter connection: a combo box for the choice and a picture of the chosen routing,
// both bound to the same parameter so the picture follows every change.
class IphoneRoutingEditor : public SectionPage
{
public:
    IphoneRoutingEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneRoutingEditor() override;

    static constexpr int connectionParameter = 46;
    static constexpr int numRoutingFrames = 3;
};
