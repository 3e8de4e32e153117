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

Registration oscFrame = frame<IphoneOscEditorFrame>("IphoneOscEditorFrame", [](auto* p, auto& f) {
    for (int i = 0; i < 4; ++i)
        f.pages.add(new IphoneOscEditor(p, &f, i));
    f.pages.add(new IphonePitchGlideEditor(p, &f));
});
Registration filterFrame = frame<IphoneFilterEditorFrame>("IphoneFilterEditorFrame", [](auto* p, auto& f) {
    for (int i = 0; i < 2; ++i)
        f.pages.add(new IphoneFilterEditor(p, &f, i));
    f.pages.add(new IphoneFilter3Editor(p, &f));
    f.pages.add(new IphoneRoutingEditor(p, &f));
});
Registration ampFrame = frame<IphoneAmpEditorFrame>("IphoneAmpEditorFrame", [](auto* p, auto& f) {
    f.pages.add(new IphoneAmpEditor(p, &f));
});
// The envelope pages; the LFO page that follows them is not built yet.
Registration egFrame = frame<IphoneEgLfoEditorFrame>("IphoneEgLfoEditorFrame", [](auto* p, auto& f) {
    for (int i = 0; i < 4; ++i)
        f.pages.add(new IphoneEgEditor(p, &f, i));
});
} // namespace
