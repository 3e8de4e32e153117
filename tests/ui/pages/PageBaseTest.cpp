/*
 * Exercises what the pages inherit from their common base: turning mouse gestures into flick
 * reports, and tying controls to parameters for as long as the page lives. A minimal page with one
 * knob and a recorder that logs the flick calls keep the gesture tests free of any real layout,
 * with synthetic event times making the velocities exact. The remaining tests follow the
 * listener's life: it is registered once per page, goes quiet when closing begins, and is gone
 * after destruction, even while another thread keeps changing parameters.
 */
#include "PageTestSupport.h"

#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneOscEditor.h"

#include <atomic>
#include <thread>

using namespace page_test;

namespace
{
// A bare page: one slider bound to a parameter, and access to the closing step.
struct BarePage : IphoneEditorBase
{
    // Binding comes before initialize(), because bindings added once the page listens are turned
    // away.
    BarePage(ZorAudioProcessor* p, FlickListener* f, int parameter = 52) : IphoneEditorBase(p, f)
    {
        addAndMakeVisible(knob);
        knob.setRange(0, 10, 0.1);
        bindParameter(parameter, &knob);
        setSize(pageWidth, pageHeight);
        initialize();
    }
    // Leaves the listener lists while the knob still exists: members are destroyed after this
    // body, and a callback arriving then would reach a dead slider.
    ~BarePage() override { stopListening(); }
    using IphoneEditorBase::stopListening;
    juce::Slider knob;
};

struct FlickRecorder : IphoneEditorBase::FlickListener
{
    juce::StringArray calls;
    int lastDx = 0;
    float lastVelocity = 0.0f;
    void flickStarted() override { calls.add("started"); }
    void flickMoved(int dx) override { calls.add("moved " + juce::String(dx)); lastDx = dx; }
    void flickEnded(int dx, float velocity) override
    {
        calls.add("ended " + juce::String(dx));
        lastDx = dx;
        lastVelocity = velocity;
    }
};

// Press at x 100 at 0 ms, drags by the given (dx, dt) steps, release after the last one.
float flick(IphoneEditorBase& page, std::initializer_list<std::pair<int, int>> steps)
{
    float x = 100.0f;
    juce::int64 t = 0;
    page.mouseDown(mouseAt(page, x, t, 100.0f));
    // The last step becomes the release instead of a drag, so a list of one step makes a gesture
    // with no drag at all. The list must not be empty.
    const auto* last = steps.end() - 1;
    for (auto* s = steps.begin(); s != steps.end(); ++s)
    {
        x += s->first;
        t += s->second;
        if (s == last)
            page.mouseUp(mouseAt(page, x, t, 100.0f));
        else
            page.mouseDrag(mouseAt(page, x, t, 100.0f));
    }
    return 0.0f;
}
} // namespace

class PageBaseTest : public PageTest
{
};

TEST_F(PageBaseTest, FlickVelocityIsTheMeanSpeedOverTheLastTenthOfASecond)
{
    // Declared before the page, so it outlives the page that holds a pointer to it.
    FlickRecorder recorder;
    BarePage page(&proc(), &recorder);

    // One release without a drag: its one sample.
    flick(page, { { 10, 5 } });
    // 10 pixels in 5 ms, in pixels per millisecond.
    EXPECT_FLOAT_EQ(recorder.lastVelocity, 2.0f);
    EXPECT_EQ(recorder.lastDx, 10);
    EXPECT_EQ(recorder.calls.joinIntoString(","), "started,ended 10");

    // A release in the same millisecond as the press leaves no time to divide by; the velocity is
    // then zero, though the distance is 7.
    flick(page, { { 7, 0 } });
    EXPECT_FLOAT_EQ(recorder.lastVelocity, 0.0f);

    // Ten-millisecond samples: the walk stops after the one that takes the sum past 99 ms.
    flick(page, { { 50, 10 }, { 50, 10 }, { 5, 10 }, { 5, 10 }, { 5, 10 }, { 5, 10 }, { 5, 10 }, { 5, 10 },
                  { 5, 10 }, { 5, 10 }, { 5, 10 }, { 5, 10 } });
    // Going back from the release, nine samples make 90 ms and the tenth makes 100, which ends the
    // walk. Those ten moved 50 pixels, so 50 / 100 = 0.5, and the two fast samples at the start
    // are left out. The distance still counts them: 100 + 50 = 150.
    EXPECT_FLOAT_EQ(recorder.lastVelocity, 0.5f);
    EXPECT_EQ(recorder.lastDx, 150);
}

TEST_F(PageBaseTest, AFlickUsesAtMostThirtyTwoSamplesAndNoneOfAnEarlierGesture)
{
    FlickRecorder recorder;
    BarePage page(&proc(), &recorder);

    // 8 fast samples, then 32 slow ones, all within 99 ms: only the last 32 count.
    float x = 0.0f;
    page.mouseDown(mouseAt(page, x, 0));
    juce::int64 t = 0;
    // 39 drags and the release make 40 samples of 1 ms each. At 40 ms in total the time limit
    // never applies, so only the sample limit can drop the fast ones; with them the mean would be
    // 832 / 40 = 20.8.
    for (int i = 0; i < 39; ++i)
    {
        x += i < 8 ? 100.0f : 1.0f;
        page.mouseDrag(mouseAt(page, x, ++t));
    }
    page.mouseUp(mouseAt(page, x + 1.0f, ++t));
    EXPECT_FLOAT_EQ(recorder.lastVelocity, 1.0f);

    // A short gesture right after: its own two samples only.
    flick(page, { { -4, 2 }, { -4, 2 } });
    // -8 pixels in 4 ms. Any sample kept from the gesture before would pull this towards positive.
    EXPECT_FLOAT_EQ(recorder.lastVelocity, -2.0f);
    EXPECT_EQ(recorder.lastDx, -8);
}

TEST_F(PageBaseTest, DragsReportTheDistanceFromThePress)
{
    FlickRecorder recorder;
    BarePage page(&proc(), &recorder);
    flick(page, { { 30, 5 }, { -50, 5 }, { 5, 5 } });
    // Running totals from the press: 30, then 30 - 50 = -20, then -20 + 5 = -15.
    EXPECT_EQ(recorder.calls.joinIntoString(","), "started,moved 30,moved -20,ended -15");
}

TEST_F(PageBaseTest, APageWithoutAFlickListenerIgnoresDrags)
{
    BarePage page(&proc(), nullptr);
    page.setTopLeftPosition(0, 0);
    const auto knobValue = page.knob.getValue();
    const auto parameter = parameterValue(52);
    flick(page, { { 30, 5 }, { 30, 5 } }); // nothing to report to, nothing happens
    EXPECT_EQ(page.getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(page.knob.getValue(), knobValue);
    EXPECT_EQ(parameterValue(52), parameter);
}

TEST_F(PageBaseTest, LabelsLetPressesThroughToThePage)
{
    IphoneOscEditor page(&proc(), nullptr, 0);
    int labels = 0;
    for (auto* child : page.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
        {
            ++labels;
            // Both start as true, so a false below can only come from the call that fills them in.
            bool self = true, children = true;
            label->getInterceptsMouseClicks(self, children);
            EXPECT_FALSE(self);
            EXPECT_FALSE(children);
        }
    EXPECT_EQ(labels, 6);

    // getComponentAt finds nothing in an invisible component, and the page has no parent that
    // would show it.
    page.setVisible(true);
    // Where a press lands: on a label or the ground it is the page's (a flick), on a knob,
    // toggle or combo box it is the control's own.
    EXPECT_EQ(page.getComponentAt(juce::Point<int>(84, 60)), &page);  // "SEMI"
    EXPECT_EQ(page.getComponentAt(juce::Point<int>(30, 120)), &page); // ground
    for (auto& b : page.getBindings())
    {
        auto* hit = page.getComponentAt(b->control->getBounds().getCentre());
        // The deepest component is returned, which may be a child inside the control, such as the
        // text of a combo box.
        EXPECT_TRUE(hit == b->control || b->control->isParentOf(hit)) << b->parameterIndex;
    }
}

TEST_F(PageBaseTest, APageLeavesNoListenerBehind)
{
    const int before = proc().getNumListeners();
    {
        IphoneEgEditor page(&proc(), nullptr, 0);
        // One registration serves the whole page, however many controls it binds.
        EXPECT_EQ(proc().getNumListeners(), before + 1);
    }
    EXPECT_EQ(proc().getNumListeners(), before);
    setParameter(56, 3.0f); // would reach a dead page if it were still registered
    EXPECT_FLOAT_EQ(parameterValue(56), 3.0f);
}

TEST_F(PageBaseTest, ACallbackAfterClosingBeganChangesNothing)
{
    BarePage page(&proc(), nullptr);
    settle(page);
    auto& binding = *page.getBindings()[0];
    // The flag must be clear beforehand, or the check after the callbacks would prove nothing.
    ASSERT_FALSE(binding.dirty.load());

    page.stopListening();
    page.parameterValueChanged(52, 0.3f);
    page.editedStateChanged(true);
    EXPECT_FALSE(binding.dirty.load());
    EXPECT_FALSE(page.isUpdatePending());
    const double shown = page.knob.getValue();
    // Picks a value on the other side of 5 from the one shown, so a refresh that still ran would
    // visibly move the knob.
    setParameter(52, shown > 5 ? 1.0f : 9.0f);
    page.handleAsyncUpdate();
    EXPECT_DOUBLE_EQ(page.knob.getValue(), shown);
}

TEST_F(PageBaseTest, BindingsAreClosedOnceThePageListens)
{
    BarePage page(&proc(), nullptr);
    juce::Slider late;
    page.bindParameter(53, &late);
    EXPECT_EQ(page.getBindings().size(), 1u);
}

TEST_F(PageBaseTest, PagesComeAndGoWhileAnotherThreadChangesTheirParameters)
{
    std::atomic<bool> stop { false };
    std::thread hostThread([&] {
        int i = 0;
        while (!stop.load())
        {
            // Parameters 56 to 60 are the ones the first EG page binds. Each gets two alternating
            // values, 56 for example 0.0 and 0.5, so the writes keep making real changes.
            auto* p = proc().getHostParameter(56 + (i % 5));
            p->setValueNotifyingHost(static_cast<float>(i % 10) / 10.0f);
            ++i;
        }
    });
    for (int round = 0; round < 30; ++round)
    {
        IphoneEgEditor page(&proc(), nullptr, 0);
        settle(page);
    }
    stop.store(true);
    hostThread.join();

    // Compared only after the writer has ended; during the rounds a value could change between
    // reading the knob and reading the parameter.
    IphoneEgEditor page(&proc(), nullptr, 0);
    settle(page);
    for (auto& b : page.getBindings())
        if (auto* knob = dynamic_cast<juce::Slider*>(b->control))
            EXPECT_NEAR(knob->getValue(), parameterValue(b->parameterIndex), 1e-4) << b->parameterIndex;
}
