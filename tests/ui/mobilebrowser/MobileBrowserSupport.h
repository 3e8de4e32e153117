#pragma once

#include "ui/browsers/BrowserTestSupport.h"

#include "engine/ZorCore.h"
#include "ui/views/IphoneMainComponent.h"

namespace mobile_browser_test
{
// The mobile view in its editor, bank programs named "Program 0" to "Program 127".
struct MobileFixture : browser_test::BrowserFixture
{
    void SetUp() override
    {
        BrowserFixture::SetUp();
        processor->mobileEditor = true;
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        BrowserFixture::TearDown();
    }

    IphoneMainComponent& view()
    {
        if (editor == nullptr)
            openEditor();
        return *editor->getMobileView();
    }

    // Where a slide ends (the bounds at once when nothing slides the component).
    static juce::Rectangle<int> destination (juce::Component& c)
    {
        return juce::Desktop::getInstance().getAnimator().getComponentDestination (&c);
    }

    // The engine takes what waits in its rings, as at the start of a block.
    void drainEngine()
    {
        p().engine->processDataEntries (0);
        p().engine->processEvents (0);
    }

    // A click at (x, y) of `c`, as the framework delivers it.
    static juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
    {
        const juce::Point<float> at ((float) x, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    }
};
} // namespace mobile_browser_test
