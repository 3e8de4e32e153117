/*
 * Turns a value into a frame number and draws that frame of the strip stretched over the
 * component. Painting reads the public fields afresh, so a new value shows only after a repaint.
 */
#include "widgets/Q7Led.h"

#include <cmath>

namespace q7juce
{

Q7Led::Q7Led (const juce::Image& strip, int frames) : filmStrip (strip), numFrames (frames)
{
}

Q7Led::~Q7Led() = default;

int Q7Led::frameIndex (int frames, float v)
{
    if (frames < 1)
        return 0;
    // Out-of-range values (and NaN) are limited before the conversion.
    const double position = std::isnan (v) ? 0.0 : juce::jlimit (-1.0, (double) frames, (double) frames * v);
    // With 10 frames, 0.55 gives 5.5 and so frame 5; a value of 1 gives 10, one past the last
    // frame, and is limited to 9.
    return juce::jlimit (0, frames - 1, (int) position);
}

void Q7Led::mouseDown (const juce::MouseEvent& event)
{
    if (onMouseDown)
        onMouseDown (event);
}

void Q7Led::mouseUp (const juce::MouseEvent& event)
{
    if (onMouseUp)
        onMouseUp (event);
}

void Q7Led::paint (juce::Graphics& g)
{
    drawFilmStripFrame (g, filmStrip, numFrames, frameIndex (numFrames, value), getLocalBounds());
}

void Q7Led::resized()
{
}

void drawFilmStripFrame (juce::Graphics& g, const juce::Image& filmStrip, int numFrames, int index,
                         juce::Rectangle<int> area)
{
    if (! filmStrip.isValid() || numFrames < 1)
        return;
    const int frameHeight = filmStrip.getHeight() / numFrames;
    // A strip with more frames than pixel rows divides to a height of 0, which leaves nothing to
    // draw.
    if (frameHeight <= 0)
        return;
    g.drawImage (filmStrip, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, index * frameHeight, filmStrip.getWidth(), frameHeight);
}

} // namespace q7juce
