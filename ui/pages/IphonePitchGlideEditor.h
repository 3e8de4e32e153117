/*
 * Declares a page that adds only construction and destruction to the shared section page.
 */
#pragma once

#include "ui/pages/SectionPage.h"

// Transposition, pitch-bend range and glide.
class IphonePitchGlideEditor : public SectionPage
{
public:
    IphonePitchGlideEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphonePitchGlideEditor() override;
};
