// Snapshots of the mobile program browser and the write-slot picker, their slides finished.
//   IphoneProgramList          --state program=N (the current program, selected in "Presets")
//                              --state keyboard=hidden --state tab=Community
//   IphoneProgramListForWrite  --state program=N (the current program, outlined and scrolled to)

#include "SnapshotRegistry.h"

#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/IphoneProgramList.h"
#include "ui/browsers/IphoneProgramListForWrite.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

std::unique_ptr<juce::Component> makeBrowser (Context& c)
{
    auto browser = std::make_unique<IphoneProgramList> (&c.processorOnProgram (2));
    if (c.state ("tab") == "Community")
        browser->getTabs().setCurrentTabIndex (1);
    if (c.state ("keyboard") == "hidden")
        browser->buttonClicked (&browser->getKeyboardButton());
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the list's scroll to its row
    return browser;
}

std::unique_ptr<juce::Component> makePicker (Context& c)
{
    auto picker = std::make_unique<IphoneProgramListForWrite> (&c.processorOnProgram (2));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // its scroll to the slot
    return picker;
}

const Registration browser ("IphoneProgramList", makeBrowser);
const Registration picker ("IphoneProgramListForWrite", makePicker);
} // namespace
