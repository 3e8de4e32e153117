// Snapshots of the section pages and their pagers. Every page shows the processor's current
// program. States: index=N picks the oscillator, filter or envelope (from 1); page=N shows
// a pager's page N (from 1); flick=DX holds a pager in the middle of a flick.

#include "PageSnapshotSupport.h"

#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneEditorFrameBase.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;
using namespace zor::snapshot::pageshots;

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
// The envelope pages, then the LFO page.
Registration egFrame = frame<IphoneEgLfoEditorFrame>("IphoneEgLfoEditorFrame", [](auto* p, auto& f) {
    for (int i = 0; i < 4; ++i)
        f.pages.add(new IphoneEgEditor(p, &f, i));
    f.pages.add(new IphoneLfoEditor(p, &f));
});
} // namespace
