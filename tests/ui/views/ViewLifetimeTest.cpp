// Views and pages reach the processor's listener list only once they are whole, and leave it
// before any of their parts go: the audio thread hands blocks to every listener, from its own
// thread, at any moment.

#include "CardTestSupport.h"

#include "support/AudioBlockThread.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/views/IphoneMainComponent.h"

namespace
{
using card_test::CardTest;

// A page that looks at the processor's listeners while it is still being built.
class ProbePage : public SectionPage
{
public:
    explicit ProbePage (ZorAudioProcessor& p) : SectionPage (&p, nullptr)
    {
        listenersWhileBuilding = p.getNumListeners();
        finishPage();
    }

    int listenersWhileBuilding = -1;
};

using ViewLifetime = CardTest;

TEST_F (ViewLifetime, APageRegistersOnlyOnceBuiltAndUnregistersWhenItGoes)
{
    const int before = proc().getNumListeners();
    {
        ProbePage page (proc());
        EXPECT_EQ (page.listenersWhileBuilding, before) << "registered before its constructor finished";
        EXPECT_EQ (proc().getNumListeners(), before + 1);
    }
    EXPECT_EQ (proc().getNumListeners(), before);
}

// Built and destroyed while the audio thread runs: each view lives through audio blocks (so
// blocks reach it while it starts and stops listening). Checked under the sanitizers.
TEST_F (ViewLifetime, CardPageAndMobileViewComeAndGoWhileAudioBlocksArrive)
{
    const int listenersBefore = proc().getNumListeners();
    zor::test::AudioBlockThread audio (proc());
    for (int round = 0; round < 3; ++round)
    {
        {
            auto card = std::make_unique<MacCardComponent> (&proc());
            EXPECT_TRUE (audio.waitForBlocks (3));
        }
        {
            auto page = std::make_unique<IphoneOscEditor> (&proc(), nullptr, 0);
            EXPECT_TRUE (audio.waitForBlocks (3));
        }
        {
            auto view = std::make_unique<IphoneMainComponent> (&proc());
            EXPECT_TRUE (audio.waitForBlocks (3));
        }
    }
    audio.stop();
    EXPECT_EQ (proc().getNumListeners(), listenersBefore);
}
} // namespace
