#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Slides components to new bounds over a given time, with the framework animator's speed
// curve (a start speed and an end speed relative to a linear move). A component can slide
// itself, or an image of it can slide while the component is taken away at once.
//
// Unlike the framework's animator it reads its time from a clock that can be replaced, and
// advance() can be called directly, so a slide can be stepped through without waiting.
class PageSlideAnimator : private juce::Timer
{
public:
    using Clock = std::function<double()>; // milliseconds

    PageSlideAnimator();
    ~PageSlideAnimator() override;

    void setClock(Clock newClock);

    // Moves `component` itself to `target`.
    void slide(juce::Component& component, juce::Rectangle<int> target, int durationMs, double startSpeed,
               double endSpeed);
    // Puts an image of `component` in its place (just behind it) and moves the image; the
    // caller may take the component away at once. Returns the image.
    juce::Component* slideImage(juce::Component& component, juce::Rectangle<int> target, int durationMs,
                                double startSpeed, double endSpeed);

    // Moves every slide to where the clock says it should be; a slide whose time is up
    // reaches its target and ends (an image is removed).
    void advance();
    // Ends every slide at its target at once.
    void finishAll();

    bool isSliding(const juce::Component* component) const;
    juce::Rectangle<int> getTarget(const juce::Component* component) const;
    int getNumSlides() const { return static_cast<int>(slides.size()); }

    // Share of the way covered at a share of the time (both 0 to 1).
    static double distanceAt(double time, double startSpeed, double endSpeed);

private:
    struct Slide
    {
        juce::Component::SafePointer<juce::Component> component;
        std::unique_ptr<juce::Component> image; // set when an image slides
        juce::Rectangle<int> from, to;
        double startMs = 0.0;
        int durationMs = 1;
        double startSpeed = 0.0, endSpeed = 0.0;

        juce::Component* moving() const { return image != nullptr ? image.get() : component.getComponent(); }
    };

    void start(Slide slide);
    void timerCallback() override { advance(); }

    Clock clock;
    std::vector<Slide> slides;
};
