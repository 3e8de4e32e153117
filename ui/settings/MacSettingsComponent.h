#pragma once

#include "ui/settings/SettingsPanel.h"

// The desktop settings panel: 876 x 444, drawn at twice its size over the top 1752 x 888 of
// the desktop view. Three columns divided by thin lines: "AUDIO" above "MIDI", "PRESETS",
// and "UI".
class MacSettingsComponent : public SettingsPanel
{
public:
    static constexpr int width = 876;
    static constexpr int height = 444;

    explicit MacSettingsComponent (ZorAudioProcessor* processor);

    void paint (juce::Graphics&) override;

    // The two column dividers, in the panel's own coordinates.
    static inline const juce::Rectangle<int> dividers[2] { { 296, 32, 1, 392 }, { 576, 24, 1, 400 } };
};
