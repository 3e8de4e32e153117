/*
 * Builds the title, bypass toggle and knobs shared by effect pages. A derived constructor adds its
 * knobs first and then calls finishEffectPage.
 */
#include "ui/pages/EffectPage.h"

using namespace pages;

EffectPage::EffectPage(ZorAudioProcessor* p, FlickListener* f, int index, const juce::String& instanceName,
                       const juce::String& titleText)
    : SectionPage(p, f), fxIndex(index), fxParameterBase(p->getFxParameterBase(instanceName))
{
    addRows({
        plainTitle(titleText, mid(-276, 8, 150, 24)),
        toggle("BYPASS", fx(0), mid(-164, 8, 96, 24)),
    });
}

juce::Slider& EffectPage::addKnob(int offset, const juce::String& caption, int centre, int captionWidth, double minimum,
                         double maximum, double interval, juce::uint32 colour, double skew)
{
    // addRows gives the index of the first row added, so the knob is at first + 1. For centre 200
    // and width 88 the caption spans 156 to 244 and the knob 172 to 228.
    const int first = addRows({
        label(caption, mid(centre - captionWidth / 2, 48, captionWidth, 24)),
        knob(fx(offset), mid(centre - 28, 80, 56, 56), minimum, maximum, interval, colour).withSkew(skew),
    });
    return control<juce::Slider>(first + 1);
}

void EffectPage::finishEffectPage()
{
    bindRows();
    // The flag is applied after all knobs are added, since fxBypassChanged only reaches controls
    // that already exist.
    fxBypassChanged(fxIndex, processor->getFxBypass(fxIndex));
    finishPage();
}

void EffectPage::fxBypassChanged(int32_t index, bool bypassed)
{
    if (index != fxIndex)
        return;
    const bool enabled = !bypassed && fxParameterBase >= 0;
    for (int i = 0; i < getNumControls(); ++i)
    {
        auto* c = getControl(i);
        if (dynamic_cast<juce::Slider*>(c) != nullptr || dynamic_cast<juce::ToggleButton*>(c) != nullptr)
            c->setEnabled(enabled);
    }
}
