/*
 * Moves components, or still images of them, to target bounds along an eased curve. Each request
 * becomes an entry in one list with its start time, and a 60 Hz timer runs only while that list
 * has entries. Every tick works out positions from the clock rather than from the previous step,
 * so late ticks cause no drift.
 */
#include "ui/pages/PageSlideAnimator.h"

namespace
{
// A still image of a component, standing where the component stood.
class ImageOfComponent : public juce::Component
{
public:
    explicit ImageOfComponent(juce::Component& original)
    {
        setWantsKeyboardFocus(false);
        setInterceptsMouseClicks(false, false);
        setBounds(original.getBounds());
        // The snapshot leaves out the component's own alpha, so it is carried over here.
        setAlpha(original.getAlpha());
        // The snapshot is taken at screen scale to stay sharp and drawn back by the inverse: at
        // scale 2, 568 x 143 becomes 1136 x 286 pixels, painted at half size.
        scale = juce::Component::getApproximateScaleFactorForComponent(&original);
        image = original.createComponentSnapshot(original.getLocalBounds(), false, scale);
    }

    void paint(juce::Graphics& g) override
    {
        g.setOpacity(1.0f);
        g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / scale), false);
    }

private:
    juce::Image image;
    float scale = 1.0f;
};
} // namespace

PageSlideAnimator::PageSlideAnimator()
    : clock([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

PageSlideAnimator::~PageSlideAnimator()
{
    stopTimer();
}

void PageSlideAnimator::setClock(Clock newClock)
{
    // Running slides keep start times read from the old clock, so a new clock belongs before the
    // first slide.
    clock = std::move(newClock);
}

// The speed changes linearly from start to middle in the first half and from middle to end in the
// second. With both speeds 0, norm is 2 and times 0.25, 0.5 and 0.75 give 0.125, 0.5 and 0.875;
// with both 1 the move is linear.
double PageSlideAnimator::distanceAt(double time, double startSpeed, double endSpeed)
{
    // Speeds relative to a linear move, scaled so the whole way is covered at time 1.
    const double norm = 4.0 / (startSpeed + endSpeed + 2.0);
    const double start = juce::jmax(0.0, startSpeed * norm);
    const double middle = norm;
    const double end = juce::jmax(0.0, endSpeed * norm);
    time = juce::jlimit(0.0, 1.0, time);
    if (time < 0.5)
        return time * (start + time * (middle - start));
    return 0.5 * (start + 0.5 * (middle - start)) + (time - 0.5) * (middle + (time - 0.5) * (end - middle));
}

void PageSlideAnimator::slide(juce::Component& component, juce::Rectangle<int> target, int durationMs,
                              double startSpeed, double endSpeed)
{
    Slide s;
    s.component = &component;
    s.from = component.getBounds();
    s.to = target;
    // At least 1 ms, because advance divides by the duration.
    s.durationMs = juce::jmax(1, durationMs);
    s.startSpeed = startSpeed;
    s.endSpeed = endSpeed;
    start(std::move(s));
}

juce::Component* PageSlideAnimator::slideImage(juce::Component& component, juce::Rectangle<int> target,
                                               int durationMs, double startSpeed, double endSpeed)
{
    Slide s;
    s.image = std::make_unique<ImageOfComponent>(component);
    // Without a parent the image is never shown, but its slide still runs and ends.
    if (auto* parent = component.getParentComponent())
    {
        parent->addAndMakeVisible(*s.image);
        s.image->toBehind(&component);
    }
    s.from = component.getBounds();
    s.to = target;
    s.durationMs = juce::jmax(1, durationMs);
    s.startSpeed = startSpeed;
    s.endSpeed = endSpeed;
    // Taken before the slide is moved away. The animator owns the image, so the pointer is valid
    // only until the slide ends.
    auto* image = s.image.get();
    start(std::move(s));
    return image;
}

void PageSlideAnimator::start(Slide s)
{
    // A component that is already sliding starts again from where it stands.
    if (s.image == nullptr)
        slides.erase(std::remove_if(slides.begin(), slides.end(),
                                    [&](const Slide& other) {
                                        return other.image == nullptr && other.component == s.component;
                                    }),
                     slides.end());
    // The starting bounds were read by the caller, so a replaced slide continues from its current
    // position without a jump.
    s.startMs = clock();
    slides.push_back(std::move(s));
    if (!isTimerRunning())
        startTimerHz(60);
}

void PageSlideAnimator::advance()
{
    const double now = clock();
    for (auto it = slides.begin(); it != slides.end();)
    {
        auto* c = it->moving();
        const double t = (now - it->startMs) / it->durationMs;
        // A component deleted during its slide reads as null here, and its entry is dropped.
        if (c == nullptr || t >= 1.0)
        {
            // Setting the exact target avoids any rounding left over from the curve.
            if (c != nullptr)
                c->setBounds(it->to);
            it = slides.erase(it); // an image goes with its slide
            continue;
        }
        const double d = distanceAt(t, it->startSpeed, it->endSpeed);
        // Going from x 0 to 568 with a quarter of the time gone and both speeds 0, d is 0.125 and
        // x is 71.
        auto lerp = [d](int a, int b) { return juce::roundToInt(a + (b - a) * d); };
        c->setBounds(lerp(it->from.getX(), it->to.getX()), lerp(it->from.getY(), it->to.getY()),
                     lerp(it->from.getWidth(), it->to.getWidth()), lerp(it->from.getHeight(), it->to.getHeight()));
        ++it;
    }
    if (slides.empty())
        stopTimer();
}

void PageSlideAnimator::finishAll()
{
    for (auto& s : slides)
        if (auto* c = s.moving())
            c->setBounds(s.to);
    slides.clear();
    stopTimer();
}

// An image slide does not record the original component, so ask with the pointer slideImage
// returned.
bool PageSlideAnimator::isSliding(const juce::Component* component) const
{
    for (auto& s : slides)
        if (s.component.getComponent() == component || s.image.get() == component)
            return true;
    return false;
}

juce::Rectangle<int> PageSlideAnimator::getTarget(const juce::Component* component) const
{
    for (auto& s : slides)
        if (s.component.getComponent() == component || s.image.get() == component)
            return s.to;
    // An empty rectangle means the component is not sliding.
    return {};
}
