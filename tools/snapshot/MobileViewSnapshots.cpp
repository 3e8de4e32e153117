// Snapshots of the mobile main view, the live view and the mini program list.
//   IphoneMainComponent      --state tab=NAME (a tab's name, "OSC" when not given)
//                            --state page=N (the pager's page, from 1) --state keyboard=1
//                            --state overlay=1 (the loading overlay) --state live=1
//                            --state rename=TEXT (the program name being edited, TEXT typed)
//   IphoneLiveViewComponent  --state program=N
//   IphoneMiniProgramList    --state program=N (the current program, outlined and scrolled to)

#include "SnapshotRegistry.h"

#include "ui/browsers/IphoneMiniProgramList.h"
#include "ui/pages/IphoneEditorFrameBase.h"
#include "ui/views/IphoneLiveViewComponent.h"
#include "ui/views/IphoneMainComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

void selectProgram (Context& c)
{
    if (const auto program = c.state ("program"); program.isNotEmpty())
        c.processor().setCurrentProgram (program.getIntValue());
}

std::unique_ptr<juce::Component> makeMainView (Context& c)
{
    selectProgram (c);
    // The view as a player sees it once the sounds are ready; overlay=1 lays the loading
    // overlay over it.
    while (c.state ("overlay") != "1" && c.processor().isLoadingWaveTables())
        juce::Thread::sleep (10);
    auto view = std::make_unique<IphoneMainComponent> (&c.processor());
    auto& tabs = view->getSectionTabs();
    const auto names = tabs.getTabNames();
    if (const int index = names.indexOf (c.state ("tab", "OSC")); index >= 0)
        tabs.setCurrentTabIndex (index);
    if (auto* pager = dynamic_cast<IphoneEditorFrameBase*> (tabs.getCurrentContentComponent()))
        pager->goToPage (c.state ("page", "1").getIntValue() - 1, false);
    if (c.state ("keyboard") == "1")
        view->toggleKeyboard();
    if (c.state ("overlay") == "1")
        view->showLoadingOverlay();
    if (c.state ("live") == "1")
        view->setLiveView (true);
    if (const auto typed = c.state ("rename"); typed.isNotEmpty())
    {
        view->programNameLabel->showEditor();
        if (auto* editor = view->programNameLabel->getCurrentTextEditor())
        {
            editor->setText (typed, false);
            editor->setHighlightedRegion ({});
        }
    }
    return view;
}

std::unique_ptr<juce::Component> makeLiveView (Context& c)
{
    selectProgram (c);
    return std::make_unique<IphoneLiveViewComponent> (&c.processor());
}

std::unique_ptr<juce::Component> makeMiniList (Context& c)
{
    selectProgram (c);
    auto list = std::make_unique<IphoneMiniProgramList> (&c.processor());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // its scroll to the program
    return list;
}

const Registration mainView ("IphoneMainComponent", makeMainView);
const Registration liveView ("IphoneLiveViewComponent", makeLiveView);
const Registration miniList ("IphoneMiniProgramList", makeMiniList);
} // namespace
