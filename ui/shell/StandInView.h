#pragma once

#include "processor/ZorAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The common ground of the simple views and panels the editor shows until their full
// versions exist: a component of a fixed size that names itself, registers with the
// processor as the full view does (and unregisters first when it goes), and offers a row of
// buttons at its top left.
class StandInView : public juce::Component,
                    public ZorAudioProcessor::Listener
{
public:
    StandInView (ZorAudioProcessor* processor, const juce::String& title, int width, int height);
    ~StandInView() override;

    // Adds a button to the row at the top left; `onClick` runs when it is clicked.
    juce::TextButton& addButton (const juce::String& text, std::function<void()> onClick);

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    ZorAudioProcessor* const processor;

private:
    juce::OwnedArray<juce::TextButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInView)
};
