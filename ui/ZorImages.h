#pragma once

#include <juce_graphics/juce_graphics.h>

// The pictures built into the program, loaded once through the framework's image cache.
namespace zor::images
{
// Controller indicators for Q7Led: 101 frames of 280 x 12 stacked from top to bottom, a bar
// in 0xff00ffbc on a transparent ground. Unipolar: a bar from the left edge that grows with
// the frame; bipolar: a centre mark (x 138 to 141) with a bar towards the left edge below
// frame 50 and towards the right edge above it.
constexpr int indicatorFrames = 101;
juce::Image unipolarIndicatorStrip();
juce::Image bipolarIndicatorStrip();

// The routing picture: 3 frames of 704 x 224 (serial, parallel 1, parallel 2).
constexpr int routingFrames = 3;
juce::Image routingStrip();

// The header buttons' icons of the main views, 128 x 128, each in three states.
enum class HeaderIcon { prev, next, list, info, load, save, write, upload, settings, keyboard };
enum class IconState { normal, over, down };
constexpr int headerIconSize = 128;
juce::Image headerIcon (HeaderIcon icon, IconState state);

// The delete button of the community lists: a 128 x 128 trash can.
juce::Image trashCan();
} // namespace zor::images
