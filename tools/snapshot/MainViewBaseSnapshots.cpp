// The main view base with every optional control filled (568 x 320). States: program=N
// selects a program first; breath=N (0..127) and bend=N (-8192..8191) set the indicators'
// sources; edited=1 changes a parameter so the edited mark shows.

#include "SnapshotRegistry.h"

#include "engine/ZorCore.h"
#include "tests/support/MainViewBaseTestView.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

const Registration testView ("MainViewBaseTestView", [] (Context& c) -> std::unique_ptr<juce::Component> {
    auto& processor = c.processorOnProgram (0);
    processor.handleDeferredWork();
    auto& engine = *processor.engine;
    engine.breathValueMsb = c.state ("breath", "90").getIntValue();
    engine.pitchBendValue = c.state ("bend", "2048").getIntValue();
    engine.vibratoValue = 64;
    engine.glideValue = 32;
    if (c.state ("edited", "0") == "1")
        processor.setHostParameterValue (0, processor.getHostParameterValue (0) == 0.0f ? 1.0f : 0.0f);

    auto view = std::make_unique<zor::test::MainViewBaseTestView> (&processor);
    view->dirty = true;
    view->handleAsyncUpdate();
    view->timerCallback();
    return view;
});
} // namespace
