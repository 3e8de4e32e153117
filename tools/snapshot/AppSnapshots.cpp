// Snapshots of the editor: the view it shows at the size chosen, with a panel over it.
//   --state size=N       desktop size 1..5 (or mobile size 1..2); none: the saved or default size
//   --state panel=NAME   settings, info, programs or write

#include "SnapshotRegistry.h"

#include "processor/ZorAudioProcessor.h"
#include "ui/app/ZorAudioProcessorEditor.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

std::unique_ptr<juce::Component> makeEditor (Context& context, bool mobile)
{
    auto& processor = context.processor();
    processor.mobileEditor = mobile;
    auto editor = std::make_unique<ZorAudioProcessorEditor> (processor);

    if (const auto size = context.state ("size"); size.isNotEmpty())
    {
        if (mobile)
            editor->applyMobileViewSize (size.getIntValue());
        else
            editor->applyDesktopViewSize (size.getIntValue());
    }

    const auto panel = context.state ("panel");
    if (panel == "settings")
        editor->showSettings (true);
    else if (panel == "info")
        editor->showInfo (true);
    else if (panel == "programs" || panel == "write")
        editor->showProgramList (true, panel == "write");

    return editor;
}

const Registration desktop ("ZorAudioProcessorEditor", [] (Context& c) { return makeEditor (c, false); });
const Registration mobile ("ZorAudioProcessorEditor:mobile", [] (Context& c) { return makeEditor (c, true); });
} // namespace
