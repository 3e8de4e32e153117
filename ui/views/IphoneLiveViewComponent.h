#pragma once

#include "ui/shell/MainComponentBase.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace q7juce { class Q7Led; }

// The performance view, 568 x 320 on black: the program number and name in large type, big
// "<" and ">" program buttons, the five controller indicators, an always-visible keyboard with
// its octave buttons, a visualiser and "MAIN VIEW", which closes it on the main view that
// holds it.
class IphoneLiveViewComponent : public MainComponentBase,
                                public juce::Button::Listener
{
public:
    explicit IphoneLiveViewComponent (ZorAudioProcessor* processor);
    ~IphoneLiveViewComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::Button& getMainViewButton() { return *mainViewButton; }

private:
    // Releases every key the view still holds, so the engine gets their note-offs and breath 0.
    void releaseHeldNotes();

    std::unique_ptr<juce::AudioVisualiserComponent> visualiserView;
    std::unique_ptr<juce::TextButton> mainViewButton, previousButton, followingButton;
    std::unique_ptr<juce::Label> pitchBendLabel;
    std::unique_ptr<q7juce::Q7Led> pitchBendIndicator;
    std::unique_ptr<juce::Label> glideLabel;
    std::unique_ptr<q7juce::Q7Led> glideIndicator;
    std::unique_ptr<juce::Label> rawVibratoLabel;
    std::unique_ptr<q7juce::Q7Led> rawVibratoIndicator;
    std::unique_ptr<juce::Label> vibratoLabel;
    std::unique_ptr<q7juce::Q7Led> vibratoIndicator, breathIndicator;
    std::unique_ptr<juce::Label> breathLabel, nameLabel, numberLabel;
    std::unique_ptr<juce::MidiKeyboardComponent> keyboardView;
    std::unique_ptr<juce::TextButton> octaveUp, octaveDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneLiveViewComponent)
};
