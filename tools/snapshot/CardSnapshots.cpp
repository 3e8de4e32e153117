// Snapshots of the desktop board. "MacCardComponent" is the board as a player sees it once the
// wave tables are ready; "MacCardComponent:loading" is the board built while they are still
// being prepared, under its loading overlay. State bypass=0,1,... sets the effects' Bypass
// parameters (Phaser to Reverb) before the board is built; standalone=1 builds it on the
// standalone program's processor (with the save and load buttons) instead of a plug-in's.

#include "SnapshotRegistry.h"

#include "tests/support/HeldWaveTableLoading.h"
#include "ui/views/MacCardComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

void applyBypassState (Context& c)
{
    // The processor is made on first use, with the wrapper type asked for.
    if (c.state ("standalone") == "1")
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    c.processor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    const auto values = juce::StringArray::fromTokens (c.state ("bypass"), ",", {});
    const char* names[] = { "ZOR Phaser", "ZOR Chorus", "ZOR Delay1", "ZOR Delay2", "ZOR Reverb" };
    for (int i = 0; i < values.size() && i < 5; ++i)
        if (auto* p = c.processor().getHostParameter (c.processor().getFxParameterBase (names[i])))
            p->setValueNotifyingHost (values[i].getIntValue() != 0 ? 1.0f : 0.0f);
}

// The board under its overlay: keeps the processor "loading" for as long as it is shown.
class LoadingBoard : public juce::Component
{
public:
    explicit LoadingBoard (ZorAudioProcessor& p) : held (p), card (&p)
    {
        addAndMakeVisible (card);
        setSize (card.getWidth(), card.getHeight());
    }

private:
    zor::test::HeldWaveTableLoading held;
    MacCardComponent card;
};

Registration board ("MacCardComponent", [] (Context& c) -> std::unique_ptr<juce::Component> {
    applyBypassState (c);
    while (c.processor().isLoadingWaveTables())
        juce::Thread::sleep (10);
    return std::make_unique<MacCardComponent> (&c.processor());
});

Registration loadingBoard ("MacCardComponent:loading", [] (Context& c) -> std::unique_ptr<juce::Component> {
    applyBypassState (c);
    return std::make_unique<LoadingBoard> (c.processor());
});
} // namespace
