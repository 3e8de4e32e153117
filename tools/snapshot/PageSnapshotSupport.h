#pragma once

// Registration helpers shared by the section pages' snapshot files.

#include "SnapshotRegistry.h"

#include "ui/pages/IphoneEditorFrameBase.h"

#include <functional>

namespace zor::snapshot::pageshots
{

inline int indexState(Context& c, int fallback, int last)
{
    return juce::jlimit(0, last, c.state("index", juce::String(fallback + 1)).getIntValue() - 1);
}

template <typename Page>
Registration page(const juce::String& name)
{
    return Registration(name, [](Context& c) -> std::unique_ptr<juce::Component> {
        return std::make_unique<Page>(&c.processor(), nullptr);
    });
}

template <typename Page>
Registration indexedPage(const juce::String& name, int fallback, int last)
{
    return Registration(name, [fallback, last](Context& c) -> std::unique_ptr<juce::Component> {
        return std::make_unique<Page>(&c.processor(), nullptr, indexState(c, fallback, last));
    });
}

// A pager filled by `fill` (page makers given the processor and the pager), showing the
// page and flick the states ask for.
template <typename Frame>
Registration frame(const juce::String& name,
                   std::function<void(ZorAudioProcessor*, IphoneEditorFrameBase&)> fill)
{
    return Registration(name, [fill](Context& c) -> std::unique_ptr<juce::Component> {
        auto pager = std::make_unique<Frame>(&c.processor());
        fill(&c.processor(), *pager);
        pager->goToPage(0, false);
        const int target = c.state("page", "1").getIntValue() - 1;
        if (target > 0)
            pager->goToPage(target, false);
        if (const int dx = c.state("flick", "0").getIntValue(); dx != 0)
        {
            pager->flickStarted();
            pager->flickMoved(dx);
        }
        return pager;
    });
}

} // namespace zor::snapshot::pageshots
