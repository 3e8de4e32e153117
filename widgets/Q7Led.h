#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace q7juce
{

// Shows one frame of a film strip (frames stacked from top to bottom, each as wide as the
// image), chosen by `value` from 0 (first frame) to 1 (last). The owner writes the fields and
// repaints; mouse presses and releases go to the optional callbacks.
class Q7Led : public juce::Component
{
public:
    Q7Led (const juce::Image& filmStrip, int numFrames);
    ~Q7Led() override;

    // The frame `value` picks: numFrames x value truncated, limited to 0 .. numFrames - 1.
    static int frameIndex (int numFrames, float value);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Image filmStrip;
    int numFrames = 1;
    float value = 0.0f;
    std::function<void (const juce::MouseEvent&)> onMouseDown;
    std::function<void (const juce::MouseEvent&)> onMouseUp;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Q7Led)
};

// Draws frame `index` of a strip of `numFrames` frames stretched over `area`; the rows left
// over when the height is not a multiple of the frame count are never shown.
void drawFilmStripFrame (juce::Graphics&, const juce::Image& filmStrip, int numFrames, int index,
                         juce::Rectangle<int> area);

} // namespace q7juce
