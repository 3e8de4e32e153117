#pragma once

#include "ui/pages/SectionPage.h"

// The common part of the insert-effect pages: a title, a "BYPASS" toggle on the effect's
// parameter 0 and one knob per further parameter. The effect's host parameters are found
// once, by its instance name; the page follows the processor's global bypass flag of its
// effect by enabling or disabling its toggle and knobs (never its labels).
//
// An instance name the processor does not know binds nothing and leaves the toggle and the
// knobs disabled for good.
class EffectPage : public SectionPage
{
public:
    // Effect indices in chain order.
    enum { phaser = 0, chorus = 1, delay1 = 2, delay2 = 3, reverb = 4 };

    void fxBypassChanged(int32_t fxIndex, bool bypassed) override;

    // The host index of the effect's parameter 0, or -1 when its instance name is unknown.
    int getFxParameterBase() const noexcept { return fxParameterBase; }
    int getFxIndex() const noexcept { return fxIndex; }

protected:
    EffectPage(ZorAudioProcessor* processor, FlickListener* flickListener, int fxIndex,
               const juce::String& instanceName, const juce::String& title);

    // Host index of the effect's parameter `offset`; -1 (bind nothing) when the effect is unknown.
    int fx(int offset) const noexcept { return fxParameterBase < 0 ? -1 : fxParameterBase + offset; }

    // The last step of every effect page: binds the rows, applies the processor's global
    // flag and finishes the page.
    void finishEffectPage();

    // A knob of the effect's parameter `offset` with the caption above it, both centred on
    // the knob's centre (cx + centre); the caption is `captionWidth` wide. Returns the knob.
    juce::Slider& addKnob(int offset, const juce::String& caption, int centre, int captionWidth, double minimum,
                 double maximum, double interval, juce::uint32 colour, double skew = 1.0);

private:
    const int fxIndex;
    const int fxParameterBase;
};
