#pragma once

#include "ui/shell/MainComponentBase.h"
#include "ui/views/ViewControls.h"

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
    zor::views::Indicators indicators;
    std::unique_ptr<juce::Label> nameLabel, numberLabel;
    zor::views::KeyboardStrip keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IphoneLiveViewComponent)
};
