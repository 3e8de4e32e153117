// Snapshots of the LFO, modulation, master, exciter and effect pages and of the pagers that
// hold them. States: index=N picks the modulation page (1 to 4: slots 1-2 to 7-8) or the
// delay (1 or 2); bypassed=1 sets the page's global effect bypass flag first; page=N and
// flick=DX as for every pager.

#include "PageSnapshotSupport.h"

#include "engine/ZorCore.h"

#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneMasterEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphoneReverbEditor.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;
using namespace zor::snapshot::pageshots;

// An effect page, with the global bypass flag of effect `fxIndex` as the states ask (or as
// `bypassed` says) while it is built.
template <typename Page, typename... Args>
Registration effectPage(const juce::String& name, int fxIndex, bool bypassed, Args... args)
{
    return Registration(name, [=](Context& c) -> std::unique_ptr<juce::Component> {
        c.processor().setFxBypass(fxIndex, bypassed || c.state("bypassed", "0") == "1");
        return std::make_unique<Page>(&c.processor(), nullptr, args...);
    });
}

Registration lfoPage = page<IphoneLfoEditor>("IphoneLfoEditor");
// Tempo sync on for LFO 1: its beat knob in place of the speed knob; LFO 2 at 3/4 level.
Registration lfoSynced("IphoneLfoEditor:synced", [](Context& c) -> std::unique_ptr<juce::Component> {
    c.processor().setHostParameterValue(IphoneLfoEditor::tempoSyncParameter(0), 1.0f);
    auto lfo = std::make_unique<IphoneLfoEditor>(&c.processor(), nullptr);
    c.processor().engine->lfoActivitySum[0] = 10.0f;
    c.processor().engine->lfoActivityCount[0] = 10;
    c.processor().engine->lfoActivitySum[1] = 3.0f;
    c.processor().engine->lfoActivityCount[1] = 4;
    lfo->timerCallback();
    return lfo;
});
Registration modPage("IphoneModEditor", [](Context& c) -> std::unique_ptr<juce::Component> {
    return std::make_unique<IphoneModEditor>(&c.processor(), nullptr, 2 * indexState(c, 0, 3));
});
Registration masterPage = page<IphoneMasterEditor>("IphoneMasterEditor");
Registration exciterPage = page<IphoneExciterEditor>("IphoneExciterEditor");

Registration phaserPage = effectPage<IphonePhaserEditor>("IphonePhaserEditor", 0, false);
Registration chorusPage = effectPage<IphoneChorusEditor>("IphoneChorusEditor", 1, false);
Registration delayPage("IphoneDelayEditor", [](Context& c) -> std::unique_ptr<juce::Component> {
    const int index = indexState(c, 0, 1);
    c.processor().setFxBypass(2 + index, c.state("bypassed", "0") == "1");
    return std::make_unique<IphoneDelayEditor>(&c.processor(), nullptr, index);
});
Registration reverbPage = effectPage<IphoneReverbEditor>("IphoneReverbEditor", 4, false);
Registration disabledPage = effectPage<IphoneChorusEditor>("IphoneChorusEditor:bypassed", 1, true);

//==============================================================================
// Pagers.

Registration modFrame = frame<IphoneModEditorFrame>("IphoneModEditorFrame", [](auto* p, auto& f) {
    for (int slot = 0; slot < 8; slot += 2)
        f.pages.add(new IphoneModEditor(p, &f, slot));
});
Registration fxFrame = frame<IphoneFxEditorFrame>("IphoneFxEditorFrame", [](auto* p, auto& f) {
    f.pages.add(new IphoneExciterEditor(p, &f));
    f.pages.add(new IphonePhaserEditor(p, &f));
    f.pages.add(new IphoneChorusEditor(p, &f));
    f.pages.add(new IphoneDelayEditor(p, &f, 0));
    f.pages.add(new IphoneDelayEditor(p, &f, 1));
    f.pages.add(new IphoneReverbEditor(p, &f));
});
Registration masterFrame = frame<IphoneMasterEditorFrame>("IphoneMasterEditorFrame", [](auto* p, auto& f) {
    f.pages.add(new IphoneMasterEditor(p, &f));
});
} // namespace
