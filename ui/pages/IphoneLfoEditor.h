#pragma once

#include "ui/ZorLed.h"
#include "ui/ZorLookAndFeel.h"
#include "ui/pages/SectionPage.h"

// Both LFOs: waveform, speed (or, with tempo sync on, beat division), key sync and tempo
// sync, and an activity LED per LFO that glows with its mean level since the last tick.
//
// Threads: parameterValueChanged (any thread) only marks bindings dirty and sets the atomic
// syncDisplayDirty; the 20 ms tick on the message thread reads the engine's activity sums and
// swaps the speed and beat knobs.
class IphoneLfoEditor : public SectionPage
{
public:
    IphoneLfoEditor(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneLfoEditor() override;

    void timerCallback() override;
    void parameterValueChanged(int parameterIndex, float newValue) override;

    static constexpr int numLfos = 2;
    // Host parameters of LFO n (0 or 1).
    static constexpr int waveformParameter(int n) { return 76 + 4 * n; }
    static constexpr int tempoSyncParameter(int n) { return 78 + 4 * n; }
    static constexpr int speedParameter(int n) { return 79 + 4 * n; }
    static constexpr int beatParameter(int n) { return 138 + n; }

    juce::Slider& speedKnob(int n) const { return control<juce::Slider>(speedRow + n); }
    juce::Slider& beatKnob(int n) const { return control<juce::Slider>(beatRow + n); }
    ZorLed& activityLed(int n) const { return control<ZorLed>(ledRow + n); }

private:
    // Shows the beat knob of each LFO whose tempo sync is on, else its speed knob.
    void showSyncedKnobs();

    ZorLookAndFeelBpm bpmLookAndFeel;
    std::atomic<bool> syncDisplayDirty { false };
    int speedRow = 0, ledRow = 0, beatRow = 0;
};
