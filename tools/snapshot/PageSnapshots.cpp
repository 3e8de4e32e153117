// Snapshots of the section pages and their pagers. Every page shows the processor's current
// program. States: index=N picks the oscillator, filter or envelope (from 1); page=N shows
// a pager's page N (from 1); flick=DX holds a pager in the middle of a flick.

#include "SnapshotRegistry.h"

#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneEditorFrameBase.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

int indexState(Context& c, int fallback, int last)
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

Registration oscPage = indexedPage<IphoneOscEditor>("IphoneOscEditor", 0, 3);
Registration osc4Page = indexedPage<IphoneOscEditor>("IphoneOscEditor:osc4", 3, 3);
Registration filter3Page = page<IphoneFilter3Editor>("IphoneFilter3Editor");
Registration pitchPage = page<IphonePitchGlideEditor>("IphonePitchGlideEditor");
Registration filterPage = indexedPage<IphoneFilterEditor>("IphoneFilterEditor", 0, 1);
Registration filter2Page = indexedPage<IphoneFilterEditor>("IphoneFilterEditor:filter2", 1, 1);
Registration ampPage = page<IphoneAmpEditor>("IphoneAmpEditor");
Registration routingPage = page<IphoneRoutingEditor>("IphoneRoutingEditor");
// The routing page for each connection ("Serial", "Parallel 1", "Parallel 2").
Registration routingVariant(const juce::String& name, float connection)
{
    return Registration(name, [connection](Context& c) -> std::unique_ptr<juce::Component> {
        c.processor().setHostParameterValue(IphoneRoutingEditor::connectionParameter, connection);
        return std::make_unique<IphoneRoutingEditor>(&c.processor(), nullptr);
    });
}
Registration routingSerial = routingVariant("IphoneRoutingEditor:serial", 0.0f);
Registration routingParallel1 = routingVariant("IphoneRoutingEditor:parallel1", 1.0f);
Registration routingParallel2 = routingVariant("IphoneRoutingEditor:parallel2", 2.0f);
Registration egPage = indexedPage<IphoneEgEditor>("IphoneEgEditor", 0, 3);

//==============================================================================
// Pagers, filled with the pages the mobile view gives them (those built so far).

template <typename Frame>
std::unique_ptr<juce::Component> showFrame(Context& c, std::unique_ptr<Frame> frame)
{
    frame->goToPage(0, false);
    const int target = c.state("page", "1").getIntValue() - 1;
    if (target > 0)
        frame->goToPage(target, false);
    const int dx = c.state("flick", "0").getIntValue();
    if (dx != 0)
    {
        frame->flickStarted();
        frame->flickMoved(dx);
    }
    return frame;
}

Registration oscFrame("IphoneOscEditorFrame", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto frame = std::make_unique<IphoneOscEditorFrame>(&c.processor());
    for (int i = 0; i < 4; ++i)
        frame->pages.add(new IphoneOscEditor(&c.processor(), frame.get(), i));
    frame->pages.add(new IphonePitchGlideEditor(&c.processor(), frame.get()));
    return showFrame(c, std::move(frame));
});

Registration filterFrame("IphoneFilterEditorFrame", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto frame = std::make_unique<IphoneFilterEditorFrame>(&c.processor());
    for (int i = 0; i < 2; ++i)
        frame->pages.add(new IphoneFilterEditor(&c.processor(), frame.get(), i));
    frame->pages.add(new IphoneFilter3Editor(&c.processor(), frame.get()));
    frame->pages.add(new IphoneRoutingEditor(&c.processor(), frame.get()));
    return showFrame(c, std::move(frame));
});

Registration ampFrame("IphoneAmpEditorFrame", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto frame = std::make_unique<IphoneAmpEditorFrame>(&c.processor());
    frame->pages.add(new IphoneAmpEditor(&c.processor(), frame.get()));
    return showFrame(c, std::move(frame));
});

Registration egFrame("IphoneEgLfoEditorFrame", [](Context& c) -> std::unique_ptr<juce::Component> {
    auto frame = std::make_unique<IphoneEgLfoEditorFrame>(&c.processor());
    for (int i = 0; i < 4; ++i)
        frame->pages.add(new IphoneEgEditor(&c.processor(), frame.get(), i));
    return showFrame(c, std::move(frame));
});
} // namespace
