// Alerts over the views, as the editor shows them (alert scale 2, the view at its own size):
//   IphoneMainComponent:alert        the upload question over the mobile view
//   IphoneLiveViewComponent:alert    the release update offer over the live view
//   IphoneProgramListForWrite:alert  the write question over the write-slot picker
//                                    --state slot=N (the slot asked about, 7 when not given)
//   MacCardComponent:alert           the upload question over the desktop board

#include "SnapshotRegistry.h"

#include "online/UpdateCheck.h"
#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/IphoneProgramListForWrite.h"
#include "ui/browsers/ProgramBrowsing.h"
#include "ui/views/IphoneLiveViewComponent.h"
#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"
#include "widgets/Q7AlertComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

// The processor with its sounds ready, and the editor's alert scale.
ZorAudioProcessor& readyProcessor (Context& c)
{
    auto& processor = c.processorOnProgram (2);
    while (processor.isLoadingWaveTables())
        juce::Thread::sleep (10);
    q7juce::Q7AlertComponent::alertScale = 2.0f;
    return processor;
}

template <typename View>
std::unique_ptr<juce::Component> viewAskingToUpload (Context& c)
{
    auto view = std::make_unique<View> (&readyProcessor (c));
    view->uploadCurrentProgram();
    return view;
}

std::unique_ptr<juce::Component> liveViewWithUpdateOffer (Context& c)
{
    auto view = std::make_unique<IphoneLiveViewComponent> (&readyProcessor (c));
    zor::updatecheck::detail::presentUpdateAlert (*view, { "1.60.0", "https://zor3.example/product", {} }, "1.50.91", {});
    return view;
}

// The picker lies over the mobile view, and the question over both.
struct PickerOnView : juce::Component
{
    explicit PickerOnView (ZorAudioProcessor& p) : picker (&p)
    {
        setSize (picker.getWidth(), picker.getHeight());
        addAndMakeVisible (picker);
    }
    IphoneProgramListForWrite picker;
};

std::unique_ptr<juce::Component> pickerAskingToWrite (Context& c)
{
    auto& processor = readyProcessor (c);
    auto holder = std::make_unique<PickerOnView> (processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the picker's scroll to its slot
    const int slot = c.state ("slot", "7").getIntValue();
    q7juce::Q7AlertComponent::showYesNoAlert (holder.get(), TRANS ("Write a program"),
                                              ProgramBrowsing::writeConfirmationText (processor, slot, "\n\n"), {});
    return holder;
}

const Registration mainView ("IphoneMainComponent:alert", viewAskingToUpload<IphoneMainComponent>);
const Registration liveView ("IphoneLiveViewComponent:alert", liveViewWithUpdateOffer);
const Registration picker ("IphoneProgramListForWrite:alert", pickerAskingToWrite);
const Registration board ("MacCardComponent:alert", viewAskingToUpload<MacCardComponent>);
} // namespace
