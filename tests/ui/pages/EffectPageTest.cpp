/*
 * Builds the effect, LFO, modulation, master and exciter pages against the test processor and
 * checks how parameters, bypass flags and controls follow one another. Tests find controls by
 * parameter number through the page's bindings, or by position where nothing is bound. Parameter
 * changes reach a page only once it is settled, so most tests set a value, settle, then read the
 * control. In the other direction a control is changed with a synchronous notification and the
 * recorded host calls are read, usually after clearing them. The fixture supplies the
 * look-and-feel that formats knob values and resets every bypass flag around each test.
 */
#include "PageTestSupport.h"

#include "ui/ZorLookAndFeel.h"
#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneMasterEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphoneReverbEditor.h"

#include <atomic>
#include <thread>

using namespace page_test;

namespace
{
// Lets tables list different page classes in one column: each lambda returns the SectionPage base.
// The extra arguments are copied into the lambda and follow the processor and a null second
// argument, so sectionMaker<IphoneDelayEditor>(1) later builds IphoneDelayEditor(p, nullptr, 1).
template <typename Page, typename... Args>
auto sectionMaker(Args... args)
{
    return [=](ZorAudioProcessor* p) -> std::unique_ptr<SectionPage> { return std::make_unique<Page>(p, nullptr, args...); };
}

// Gives the control of the first binding with this parameter number, or null if the page binds
// none.
juce::Component* boundControl(IphoneEditorBase& page, int parameter)
{
    for (auto& b : page.getBindings())
        if (b->parameterIndex == parameter)
            return b->control;
    return nullptr;
}

// The parameter must be bound on this page, as the pointer is dereferenced unchecked. A bound
// control of another kind makes the reference cast throw std::bad_cast, which fails the test.
juce::Slider& knobOf(IphoneEditorBase& page, int parameter)
{
    return dynamic_cast<juce::Slider&>(*boundControl(page, parameter));
}

// Works only while the knob resolves to a ZorLookAndFeel, which the fixture arranges by making one
// the default.
juce::String valueText(juce::Slider& knob)
{
    return dynamic_cast<ZorLookAndFeel&>(knob.getLookAndFeel()).getValueText(knob);
}

// An effect page of an effect the processor does not have.
struct UnknownEffectPage : EffectPage
{
    // Calls the same steps in order as a page does: knobs first, then finishEffectPage. The effect
    // name has no match, so the page gets no parameter base and nothing to bind.
    explicit UnknownEffectPage(ZorAudioProcessor* p) : EffectPage(p, nullptr, 1, "ZOR Flanger", "FLANGER")
    {
        addKnob(1, "RATE", -200, 88, 0, 10, 0.1, pages::green);
        finishEffectPage();
    }
};

// Collects the sliders and toggles, the controls that bypass acts on, and leaves labels out. The
// pointers belong to the page and are valid only as long as it lives.
std::vector<juce::Component*> enableableControls(SectionPage& page)
{
    std::vector<juce::Component*> result;
    for (int i = 0; i < page.getNumControls(); ++i)
        if (auto* c = page.getControl(i); dynamic_cast<juce::Slider*>(c) || dynamic_cast<juce::ToggleButton*>(c))
            result.push_back(c);
    return result;
}
} // namespace

// Gives each test a processor with all five effects switched on and a ZorLookAndFeel as the
// default, in place before any page is built.
class EffectPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the bypass loop already needs the processor.
        PageTest::SetUp();
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        for (int e = 0; e < 5; ++e)
            proc().setFxBypass(e, false);
    }
    void TearDown() override
    {
        // Some tests end with a flag still set, as the first one does for the second delay.
        for (int e = 0; e < 5; ++e)
            proc().setFxBypass(e, false);
        // The default is handed back while lookAndFeel still exists, so JUCE is not left pointing
        // at a destroyed member.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        PageTest::TearDown();
    }
    ZorLookAndFeel lookAndFeel;
};

TEST_F(EffectPageTest, TheGlobalBypassFlagDisablesTogglesAndKnobsOfItsOwnEffectOnly)
{
    // Set before the pages exist, so the first pattern checks that a constructor reads the flag;
    // the later calls check the notification.
    proc().setFxBypass(EffectPage::chorus, true);
    IphonePhaserEditor phaser(&proc(), nullptr);
    IphoneChorusEditor chorus(&proc(), nullptr);
    IphoneDelayEditor delay1(&proc(), nullptr, 0), delay2(&proc(), nullptr, 1);
    IphoneReverbEditor reverb(&proc(), nullptr);
    // This order gives the digits of the pattern: phaser, chorus, delay 1, delay 2, reverb.
    // "10111" thus means that only chorus is disabled.
    SectionPage* effectPages[] = { &phaser, &chorus, &delay1, &delay2, &reverb };

    auto enabledPattern = [&] {
        juce::String s;
        for (auto* page : effectPages)
        {
            bool allOn = true, allOff = true;
            // Each control rules out one of the two outcomes: an enabled one clears allOff, a
            // disabled one clears allOn. A page with some of both ends with neither and shows "?".
            for (auto* c : enableableControls(*page))
                (c->isEnabled() ? allOff : allOn) = false;
            s << (allOn ? "1" : allOff ? "0" : "?");
            // Titles and captions are never disabled.
            for (auto* child : page->getChildren())
                if (dynamic_cast<juce::Label*>(child) != nullptr)
                    EXPECT_TRUE(child->isEnabled());
        }
        return s;
    };

    EXPECT_EQ(enabledPattern(), "10111"); // from the flag at construction
    proc().setFxBypass(EffectPage::delay1, true);
    EXPECT_EQ(enabledPattern(), "10011");
    proc().setFxBypass(EffectPage::delay2, true);
    EXPECT_EQ(enabledPattern(), "10001");
    proc().setFxBypass(EffectPage::chorus, false);
    proc().setFxBypass(EffectPage::delay1, false);
    EXPECT_EQ(enabledPattern(), "11101");
    // Calls the listener directly with an index outside the five effects; the phaser must not take
    // it for its own.
    phaser.fxBypassChanged(7, true); // no such effect
    EXPECT_EQ(enabledPattern(), "11101");

    // The toggle keeps showing the program's own Bypass value, and it can still be refreshed.
    setParameter(216, 1.0f);
    // Delay 2 is still bypassed by the global flag here, so its toggle is disabled while it is
    // refreshed.
    settle(delay2);
    EXPECT_TRUE(dynamic_cast<juce::ToggleButton&>(*boundControl(delay2, 216)).getToggleState());
    setParameter(216, 0.0f);
    settle(delay2);
    EXPECT_FALSE(dynamic_cast<juce::ToggleButton&>(*boundControl(delay2, 216)).getToggleState());
}

TEST_F(EffectPageTest, ADisabledKnobDrawsItsSectorGrey)
{
    // At full value the sector covers the ring's whole sweep, so the point probed below is sure to
    // lie in it.
    setParameter(208, 10.0f); // chorus depth at its maximum: the whole ring is value sector
    IphoneChorusEditor page(&proc(), nullptr);
    settle(page);
    auto& knob = knobOf(page, 208);
    // The knob is 56 wide, so its radius is 28; 24 pixels above the centre lands on the ring near
    // the rim.
    const auto ringTop = knob.getBounds().getCentre().translated(0, -24);

    // Over the ground 0xff323e44 the ring is drawn, then the knob's shade 0x40000000.
    auto expected = [](juce::Colour sector) {
        // Layers are mixed in painting order. For the grey sector's red channel: the ground is 50,
        // 128 at about half opacity gives 89, and a quarter of black on top leaves about 67.
        return juce::Colour(0xff323e44).interpolatedWith(sector.withAlpha(1.0f), sector.getFloatAlpha())
            .interpolatedWith(juce::Colours::black, 0.25f);
    };
    // Takes a new snapshot on each call, so a bypass change shows without settling the page.
    auto probe = [&] { return page.createComponentSnapshot(page.getLocalBounds()).getPixelAt(ringTop.x, ringTop.y); };
    // Three steps per channel leave room for rounding in the blending.
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3
               && std::abs(a.getBlue() - b.getBlue()) <= 3;
    };

    const auto enabled = probe();
    EXPECT_TRUE(near(enabled, expected(juce::Colour(0xffffff00).withAlpha(0.7f)))) << enabled.toString();
    proc().setFxBypass(EffectPage::chorus, true);
    const auto disabled = probe();
    EXPECT_TRUE(near(disabled, expected(juce::Colour(0x80808080)))) << disabled.toString();
    proc().setFxBypass(EffectPage::chorus, false);
    // Compared with the first probe, so re-enabling has to restore the same colour.
    EXPECT_TRUE(near(probe(), enabled));
}

TEST_F(EffectPageTest, TheBypassToggleWritesItsParameterWithoutAGesture)
{
    IphoneReverbEditor page(&proc(), nullptr);
    settle(page);
    auto& toggle = dynamic_cast<juce::ToggleButton&>(*boundControl(page, 222));
    for (bool on : { true, false })
    {
        host.calls.clear();
        // The synchronous notification runs the listeners before returning, so the parameter can
        // be read on the next line.
        toggle.setToggleState(on, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(parameterValue(222), on ? 1.0f : 0.0f);
        // The sequence has one letter per call: "b" begins a gesture, "v" sets a value, "e" ends
        // it. A lone "v" is one change with no gesture around it.
        EXPECT_EQ(host.sequence(222), "v");
    }
}

TEST_F(EffectPageTest, AnUnknownEffectBindsNothingAndStaysDisabled)
{
    // A page that finds no parameters must not steer any by accident, so both directions are
    // tried: bypass changes coming in and control changes going out.
    UnknownEffectPage page(&proc());
    EXPECT_EQ(page.getFxParameterBase(), -1);
    EXPECT_TRUE(page.getBindings().empty());
    for (bool bypassed : { false, true, false })
    {
        // Index 1 is the page's own, so it does not ignore the call; even bypassed = false must
        // leave the controls disabled.
        page.fxBypassChanged(1, bypassed);
        for (auto* c : enableableControls(page))
            EXPECT_FALSE(c->isEnabled());
    }
    host.calls.clear();
    // Being disabled stops the mouse but not setValue, so the change does notify. With no binding
    // behind the control nothing reaches the host.
    dynamic_cast<juce::Slider&>(*page.getControl(3)).setValue(5.0, juce::sendNotificationSync);
    dynamic_cast<juce::ToggleButton&>(*page.getControl(1)).setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(EffectPageTest, KnobsShowTheirValuesInTheirUnits)
{
    struct Case { std::function<std::unique_ptr<SectionPage>(ZorAudioProcessor*)> make; int parameter; float value; const char* text; };
    // The unit changes with size: 0.25 shows as "250ms" but 1.5 as "1.50s", and 2500 as "2.50k"
    // but 12000 as "12.0k", keeping three digits. For parameters 138 and 139 the value is a
    // position in a list of note lengths, 0 being "4/1" and 22 "1/128".
    const Case cases[] = {
        { sectionMaker<IphoneDelayEditor>(0), 211, 0.25f, "250ms" },
        { sectionMaker<IphoneDelayEditor>(1), 217, 1.5f, "1.50s" },
        { sectionMaker<IphoneDelayEditor>(0), 213, 440.0f, "440" },
        { sectionMaker<IphoneDelayEditor>(0), 213, 2500.0f, "2.50k" },
        { sectionMaker<IphoneDelayEditor>(1), 220, 12000.0f, "12.0k" },
        { sectionMaker<IphoneChorusEditor>(), 207, 1.0f, "1.00" },
        { sectionMaker<IphonePhaserEditor>(), 203, -10.0f, "-10.0" },
        { sectionMaker<IphonePhaserEditor>(), 202, 0.5f, "0.50" },
        { sectionMaker<IphoneReverbEditor>(), 223, 3.0f, "3.0" },
        { sectionMaker<IphoneLfoEditor>(), 138, 0.0f, "4/1" },
        { sectionMaker<IphoneLfoEditor>(), 139, 8.0f, "1/4" },
        { sectionMaker<IphoneLfoEditor>(), 138, 22.0f, "1/128" },
        { sectionMaker<IphoneLfoEditor>(), 79, 2.0f, "2.0" },
        { sectionMaker<IphoneMasterEditor>(), 128, -12.0f, "-12" },
        { sectionMaker<IphoneExciterEditor>(), 125, 12.5f, "12.5" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The value is set before the page is made; settling then brings it into the knob.
        setParameter(c.parameter, c.value);
        auto page = c.make(&proc());
        settle(*page);
        EXPECT_EQ(valueText(knobOf(*page, c.parameter)), c.text);
    }
}

TEST_F(EffectPageTest, SkewedKnobsGiveTheirMidpointHalfwayAlongTheirTravel)
{
    struct Case { std::function<std::unique_ptr<SectionPage>(ZorAudioProcessor*)> make; int parameter; float value; const char* text; };
    // The skew gives the low end more of the travel, so halfway is far below the arithmetic
    // middle: 1260 instead of about 10000 on the knobs that reach 20000.
    const Case cases[] = {
        { sectionMaker<IphoneChorusEditor>(), 207, 2.52f, "2.52" },     // 0.02 + 9.98 * 0.5^2
        { sectionMaker<IphonePhaserEditor>(), 202, 2.52f, "2.52" },
        { sectionMaker<IphoneDelayEditor>(0), 213, 1260.0f, "1.26k" },  // 10 + 19990 * 0.5^4
        { sectionMaker<IphoneDelayEditor>(1), 220, 1260.0f, "1.26k" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto page = c.make(&proc());
        settle(*page);
        auto& knob = knobOf(*page, c.parameter);
        // Setting the value also snaps it to the knob's step: 10 + 19990 / 16 = 1259.375 becomes
        // 1260, and 2.515 becomes 2.52.
        knob.setValue(knob.proportionOfLengthToValue(0.5), juce::sendNotificationSync);
        EXPECT_EQ(valueText(knob), c.text);
        EXPECT_NEAR(parameterValue(c.parameter), c.value, 1e-3);
    }
}

TEST_F(EffectPageTest, AWiderPageMovesTheCentredControlsAndKeepsTheFixedTitles)
{
    // The second column names the titles that keep their place; every other control, including a
    // second title such as "LFO 2", is expected to move.
    struct Case { std::function<std::unique_ptr<SectionPage>(ZorAudioProcessor*)> make; juce::StringArray fixed; };
    const Case cases[] = {
        { sectionMaker<IphoneLfoEditor>(), { "LFO 1" } },
        { sectionMaker<IphoneModEditor>(2), { "MOD 3" } },
        { sectionMaker<IphoneMasterEditor>(), { "MASTER", "BREATH" } },
        { sectionMaker<IphoneExciterEditor>(), { "EXCITER", "ENHANCER" } },
        { sectionMaker<IphonePhaserEditor>(), {} },
        { sectionMaker<IphoneChorusEditor>(), {} },
        { sectionMaker<IphoneDelayEditor>(1), {} },
        { sectionMaker<IphoneReverbEditor>(), {} },
    };
    for (auto& c : cases)
    {
        auto page = c.make(&proc());
        // Bounds at the initial size, kept by control index; the resize must not reorder the
        // controls.
        std::vector<juce::Rectangle<int>> before;
        for (int i = 0; i < page->getNumControls(); ++i)
            before.push_back(page->getControl(i)->getBounds());
        page->setSize(700, 143);
        int fixedSeen = 0;
        for (int i = 0; i < page->getNumControls(); ++i)
        {
            auto* label = dynamic_cast<juce::Label*>(page->getControl(i));
            const bool fixed = label != nullptr && c.fixed.contains(label->getText());
            fixedSeen += fixed ? 1 : 0;
            SCOPED_TRACE(label != nullptr ? label->getText() : juce::String(i));
            // Controls keep their distance from the centre, which moves from 284 (half of 568) to
            // 350. All shift by 66, so a knob at x 56 goes to 122, with y and size unchanged.
            EXPECT_EQ(page->getControl(i)->getBounds(), before[(size_t) i].translated(fixed ? 0 : 350 - 284, 0));
        }
        // Guards the table itself: a listed title that no label carries, or one carried twice,
        // makes the count differ.
        EXPECT_EQ(fixedSeen, c.fixed.size());
    }
}

TEST_F(EffectPageTest, PlacesTitlesAndColoursFollowTheLayoutTables)
{
    using Rect = juce::Rectangle<int>;
    // The last argument counts from zero, so 1 is "DELAY 2" with parameters from 216 up.
    IphoneDelayEditor delay(&proc(), nullptr, 1);
    EXPECT_EQ(dynamic_cast<juce::Label&>(*delay.getControl(0)).getText(), "DELAY 2");
    EXPECT_EQ(delay.getControl(0)->getBounds(), Rect(8, 8, 150, 24));
    EXPECT_EQ(boundControl(delay, 216)->getBounds(), Rect(120, 8, 96, 24));
    EXPECT_EQ(knobOf(delay, 217).getBounds(), Rect(56, 80, 56, 56));
    EXPECT_EQ(knobOf(delay, 221).getBounds(), Rect(456, 80, 56, 56));
    EXPECT_EQ(knobOf(delay, 218).findColour(juce::Slider::thumbColourId).getARGB(), 0xffffff00u);

    IphoneReverbEditor reverb(&proc(), nullptr);
    // The two knobs lie evenly about the page centre: their middles are 216 and 352, each 68 from
    // 284.
    EXPECT_EQ(knobOf(reverb, 224).getBounds(), Rect(188, 80, 56, 56));
    EXPECT_EQ(knobOf(reverb, 225).getBounds(), Rect(324, 80, 56, 56));

    // A modulation page shows two slots, and the argument is the zero-based number of the left
    // one: 6 gives "MOD 7" and "MOD 8".
    IphoneModEditor mod(&proc(), nullptr, 6);
    EXPECT_EQ(dynamic_cast<juce::Label&>(*mod.getControl(0)).getText(), "MOD 7");
    EXPECT_EQ(dynamic_cast<juce::Label&>(*mod.getControl(1)).getText(), "MOD 8");
    EXPECT_EQ(mod.getControl(1)->getBounds(), Rect(292, 8, 88, 24));
    EXPECT_EQ(boundControl(mod, 110)->getBounds(), Rect(162, 48, 108, 24));
    EXPECT_EQ(knobOf(mod, 115).getBounds(), Rect(448, 80, 56, 56));

    IphoneMasterEditor master(&proc(), nullptr);
    EXPECT_EQ(knobOf(master, 144).getBounds(), Rect(24, 80, 56, 56));
    EXPECT_EQ(knobOf(master, 129).getBounds(), Rect(472, 80, 56, 56));
    EXPECT_EQ(knobOf(master, 129).findColour(juce::Slider::thumbColourId).getARGB(), 0xffff0000u);

    IphoneExciterEditor exciter(&proc(), nullptr);
    EXPECT_EQ(exciter.getControl(1)->getBounds(), Rect(240, 8, 128, 24));
    EXPECT_EQ(knobOf(exciter, 125).getBounds(), Rect(256, 80, 56, 56));

    IphoneLfoEditor lfo(&proc(), nullptr);
    EXPECT_EQ(lfo.activityLed(1).getBounds(), Rect(442, 78, 8, 8));
    EXPECT_EQ(boundControl(lfo, 82)->getBounds(), Rect(464, 112, 80, 24));
    // "LFO 1" in the pages' text colour, "LFO 2" in the look-and-feel's own.
    EXPECT_EQ(lfo.getControl(0)->findColour(juce::Label::textColourId).getARGB(), 0xc0ffffffu);
    // findColour falls back to the look-and-feel when a label has no colour of its own, hence the
    // opaque white here.
    EXPECT_EQ(lfo.getControl(7)->findColour(juce::Label::textColourId).getARGB(), 0xffffffffu);
}

TEST_F(EffectPageTest, ModulationChoicesAndTheHalfRangeEnhancerMix)
{
    IphoneModEditor mod(&proc(), nullptr, 0);
    settle(mod);
    auto& source2 = dynamic_cast<juce::ComboBox&>(*boundControl(mod, 85));
    EXPECT_EQ(source2.getItemText(21), "LFO 1 (+-)");
    // Settling comes first and the record is cleared after it, so just the selection below is
    // counted.
    host.calls.clear();
    source2.setSelectedItemIndex(21, juce::sendNotificationSync);
    // The parameter takes the zero-based item index, not a JUCE item id.
    EXPECT_FLOAT_EQ(parameterValue(85), 21.0f);
    EXPECT_EQ(host.sequence(85), "v");

    // Both parameters get -4, but knob 127 starts at 0 while knob 124 also covers negative values.
    // One clamps and the other shows the value as it is.
    setParameter(127, -4.0f);
    setParameter(124, -4.0f);
    IphoneExciterEditor exciter(&proc(), nullptr);
    // Cleared before settling this time, because the clamp happens during settling and any write
    // back to the host has to be caught.
    host.calls.clear();
    settle(exciter);
    EXPECT_DOUBLE_EQ(knobOf(exciter, 127).getValue(), 0.0);
    EXPECT_NEAR(knobOf(exciter, 124).getValue(), -4.0, 1e-6);
    EXPECT_FLOAT_EQ(parameterValue(127), -4.0f); // the clamp sent nothing back
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(EffectPageTest, KnobDragsAreFramedByOneGesture)
{
    IphoneDelayEditor page(&proc(), nullptr, 0);
    setParameter(212, 5.0f);
    settle(page);
    auto& knob = knobOf(page, 212);
    host.calls.clear();
    // Presses in the middle of the 56-pixel knob, so the drag starts at 28, 28.
    knob.mouseDown(mouseAt(knob, 28.0f, 0, 28.0f));
    // Each step goes 10 pixels right and 10 up while the press position stays the same. The last
    // one is at 68, -12, outside the knob, and still belongs to the drag.
    for (int i = 1; i <= 4; ++i)
        knob.mouseDrag(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                        { 28.0f + 10.0f * i, 28.0f - 10.0f * i },
                                        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, &knob, &knob, juce::Time(10 * i), { 28.0f, 28.0f }, juce::Time(0), 1,
                                        true));
    knob.mouseUp(mouseAt(knob, 68.0f, 50, 28.0f));
    const auto sequence = host.sequence(212);
    // The gesture must open before the first value and close after the last. How many values lie
    // between is left open, and the counts below rule out a second gesture.
    EXPECT_TRUE(sequence.startsWith("bv") && sequence.endsWith("ve")) << sequence;
    EXPECT_EQ(host.count(HostRecorder::Call::begin, 212), 1);
    EXPECT_EQ(host.count(HostRecorder::Call::end, 212), 1);
}

// Builds and destroys pages while a second thread keeps notifying listeners, so adding, updating
// and removing a listener all overlap with callbacks in progress.
TEST_F(EffectPageTest, PagesGoWhileAnotherThreadChangesTheirParameters)
{
    const int listenersBefore = proc().getNumListeners();
    // Written here and read on the other thread, so it has to be atomic.
    std::atomic<bool> stop { false };
    std::thread changer([&] {
        for (int i = 0; !stop.load(); ++i)
            for (int index : { 78, 79, 87, 121, 124, 201, 207, 212, 218, 223 })
            {
                auto* p = proc().getHostParameter(index);
                // Normalised values cycle through 0.0 to 0.9, so successive passes differ and keep
                // causing changes.
                p->setValueNotifyingHost((float) (i % 10) / 10.0f);
            }
    });
    for (int round = 0; round < 20; ++round)
    {
        std::vector<std::unique_ptr<SectionPage>> pages;
        pages.push_back(std::make_unique<IphoneLfoEditor>(&proc(), nullptr));
        pages.push_back(std::make_unique<IphoneModEditor>(&proc(), nullptr, 0));
        pages.push_back(std::make_unique<IphoneMasterEditor>(&proc(), nullptr));
        pages.push_back(std::make_unique<IphoneExciterEditor>(&proc(), nullptr));
        pages.push_back(std::make_unique<IphonePhaserEditor>(&proc(), nullptr));
        pages.push_back(std::make_unique<IphoneChorusEditor>(&proc(), nullptr));
        pages.push_back(std::make_unique<IphoneDelayEditor>(&proc(), nullptr, 0));
        pages.push_back(std::make_unique<IphoneReverbEditor>(&proc(), nullptr));
        // One listener per page, eight in all. This is an expectation rather than an assert, since
        // returning early would destroy a thread that is still joinable and end the program.
        EXPECT_EQ(proc().getNumListeners(), listenersBefore + 8);
        // Runs a page's pending update on this thread right away, without waiting for the message
        // loop.
        for (auto& page : pages)
            page->handleUpdateNowIfNeeded();
        // The pages go while the other thread is still writing; afterwards the listener count has
        // to be back at its starting value, or a callback could reach a deleted page.
        pages.clear();
        EXPECT_EQ(proc().getNumListeners(), listenersBefore);
    }
    stop = true;
    // After the join no more changes can arrive, so the deferred work handled next is complete and
    // nothing is left over from this test.
    changer.join();
    proc().handleDeferredWork();
}
