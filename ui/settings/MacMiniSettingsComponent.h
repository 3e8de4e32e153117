#pragma once

#include "ui/settings/SettingsPanel.h"

// The compact settings panel (568 x 320), opened instead of the desktop panel while the
// mobile view is the chosen view: the view switch and size beside the common settings, no
// effect bypass, Bluetooth, language or headings. Its iCloud toggle is always hidden.
class MacMiniSettingsComponent : public SettingsPanel
{
public:
    static constexpr int width = 568;
    static constexpr int height = 320;

    explicit MacMiniSettingsComponent (ZorAudioProcessor* processor);

    void paint (juce::Graphics&) override;
};
