/*
 * Opens the live view from the main view's button and checks its layout, lights, keyboard and
 * program buttons. Controls are driven by direct buttonClicked and timerCallback calls, so these
 * tests need no mouse input or running timer. Closing goes through the live view's own button and
 * deletes it, so a reference taken at opening is dead from then on. The last test repeats opening
 * and closing while an audio thread feeds blocks to the processor.
 */
#include "MobileTestSupport.h"
#include "support/AudioBlockThread.h"

#include "engine/ZorCore.h"
#include "ui/views/IphoneLiveViewComponent.h"
#include "ui/views/IphoneMainComponent.h"
#include "widgets/Q7Led.h"

#include <atomic>
#include <thread>

namespace mobile_test
{
namespace
{
class LiveViewTest : public MobileMainViewTest
{
protected:
    // The main view's button handler creates the live view as its child. The reference holds only
    // until closeWithMainView().
    IphoneLiveViewComponent& open()
    {
        view->buttonClicked (view->liveViewButton);
        EXPECT_NE (view->liveView, nullptr);
        return *view->getLiveView();
    }

    // Presses the live view's own button, whose handler removes the very view it belongs to. To go
    // on, a test has to call open() again.
    void closeWithMainView()
    {
        auto& live = *view->getLiveView();
        live.buttonClicked (&live.getMainViewButton());
    }
};

TEST_F (LiveViewTest, CoversTheMainViewOnBlack)
{
    auto& live = open();
    EXPECT_TRUE (view->liveViewOpen);
    EXPECT_EQ (live.getParentComponent(), view.get());
    EXPECT_EQ (live.getBounds(), view->getLocalBounds());
    EXPECT_TRUE (live.isParentOf (view->getComponentAt (300, 100)));
    EXPECT_EQ (view->getIndexOfChildComponent (&live), view->getNumChildComponents() - 1);

    EXPECT_EQ (live.programNumberLabel->getBounds(), juce::Rectangle<int> (16, 8, 104, 56));
    EXPECT_FLOAT_EQ (live.programNumberLabel->getFont().getHeight(), 50.0f);
    EXPECT_EQ (live.programNumberLabel->getText(), " 000");
    EXPECT_EQ (live.programNameLabel->getText(), proc().getCurrentProgramName());
    EXPECT_FALSE (live.programNameLabel->isEditable());
    EXPECT_EQ (live.prevButton->getBounds(), juce::Rectangle<int> (16, 72, 120, 112));
    EXPECT_EQ (live.nextButton->getBounds(), juce::Rectangle<int> (152, 72, 120, 112));
    EXPECT_EQ (live.breathLed->getBounds(), juce::Rectangle<int> (376, 72, 176, 16));
    EXPECT_EQ (live.pitchBendLed->getBounds(), juce::Rectangle<int> (376, 168, 176, 16));
    EXPECT_TRUE (live.keyboard->isVisible());
    EXPECT_EQ (live.keyboard->getBounds(), juce::Rectangle<int> (29, 200, 510, 64));
    EXPECT_EQ (live.octaveUpButton->getBounds(), juce::Rectangle<int> (539, 200, 29, 64));
    EXPECT_EQ (live.visualiser->getBounds(), juce::Rectangle<int> (0, 264, 568, 56));
    for (auto* slot : std::initializer_list<void*> { live.programListButton, live.infoButton, live.settingsButton,
                                                     live.saveToSlotButton, live.uploadButton, live.keyboardButton,
                                                     live.versionLabel, live.liveViewButton })
        EXPECT_EQ (slot, nullptr);

    const auto image = snapshot (*view);
    // These points lie between the controls: y 190 and 192 fall below the program buttons, which
    // end at 72 + 112 = 184, and above the keyboard at 200.
    for (auto p : { juce::Point<int> (290, 40 + 150), juce::Point<int> (560, 60), juce::Point<int> (5, 190), juce::Point<int> (290, 192) })
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), juce::Colours::black)) << p.toString();
}

TEST_F (LiveViewTest, TheMainViewsIndicatorsRestWhileItIsOpen)
{
    auto& e = *proc().engine;
    // Brings the main view's glide light to 0 before opening, so that a later 1.0 can only come
    // from a tick after this one.
    e.glideValue = 0;
    view->timerCallback();
    auto& live = open();

    // The light shows 127 as 1.0. Both views get a tick, but only the live one may follow.
    e.glideValue = 127;
    view->timerCallback();
    live.timerCallback();
    EXPECT_FLOAT_EQ (view->glideLed->value, 0.0f);
    EXPECT_FLOAT_EQ (live.glideLed->value, 1.0f);

    closeWithMainView();
    EXPECT_EQ (view->liveView, nullptr);
    EXPECT_FALSE (view->liveViewOpen);
    view->timerCallback(); // the next tick
    EXPECT_FLOAT_EQ (view->glideLed->value, 1.0f);
}

TEST_F (LiveViewTest, EachOpeningStartsAtTheTwoMiddleOctaves)
{
    auto* live = &open();
    live->buttonClicked (live->octaveUpButton);
    EXPECT_EQ (live->keyboard->getRangeStart(), 60);
    closeWithMainView();
    live = &open();
    EXPECT_EQ (live->keyboard->getRangeStart(), 48);
    EXPECT_EQ (live->keyboard->getRangeEnd(), 72);
}

TEST_F (LiveViewTest, ProgramButtonsStopAtTheEnds)
{
    auto& live = open();
    live.buttonClicked (live.prevButton);
    EXPECT_EQ (proc().getCurrentProgram(), 0);
    live.buttonClicked (live.nextButton);
    EXPECT_EQ (proc().getCurrentProgram(), 1);
    proc().setCurrentProgram (proc().getNumPrograms() - 1);
    live.buttonClicked (live.nextButton);
    EXPECT_EQ (proc().getCurrentProgram(), proc().getNumPrograms() - 1);
}

TEST_F (LiveViewTest, ClosingReleasesAHeldNote)
{
    auto& e = *proc().engine;
    auto& live = open();
    live.keyboardState.noteOn (1, 60, 1.0f);
    // Breath must be up first, or the zero at the end would prove nothing.
    ASSERT_EQ (e.breathValueMsb.load(), 100);

    // Records the released notes. It needs no removal from the keyboard state, because that state
    // dies with the live view while this object still stands.
    struct Releases : juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
        void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { notes.add (note); }
        juce::Array<int> notes;
    } releases;
    live.keyboardState.addListener (&releases);

    closeWithMainView(); // the view and its keyboard state are gone afterwards
    EXPECT_EQ (releases.notes, juce::Array<int> { 60 });
    EXPECT_EQ (e.breathValueMsb.load(), 0);
}

TEST_F (LiveViewTest, MainViewWithoutAMainViewParentDoesNothing)
{
    // The parent is a plain component, so the button finds no main view to act on and has to leave
    // the view where it is.
    IphoneLiveViewComponent alone (&proc());
    juce::Component holder;
    holder.addAndMakeVisible (alone);
    alone.buttonClicked (&alone.getMainViewButton());
    EXPECT_EQ (alone.getParentComponent(), &holder);
    holder.removeChildComponent (&alone);
}

// The audio thread hands blocks to every listener; opening and closing the live view while it
// does must never let a block reach a view that is being deleted.
TEST_F (LiveViewTest, OpensAndClosesWhileTheAudioThreadRuns)
{
    ASSERT_TRUE (processor_test::waitForWaveTables (proc()));
    zor::test::AudioBlockThread audio (proc());
    // The pause gives blocks time to arrive while the view is open; forty rounds vary where in a
    // block the opening and closing fall.
    for (int i = 0; i < 40; ++i)
    {
        open();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        closeWithMainView();
    }
    audio.stop();
    // Without a processed block the two threads never overlapped and the loop tested nothing.
    EXPECT_GT (audio.blocksProcessed(), 0);
    EXPECT_EQ (view->liveView, nullptr);
}
} // namespace
} // namespace mobile_test
