// The on-screen keyboards in a real window (a virtual display): a key is hit where the mouse
// goes down only on a window, and the focus moves only where a window has it.

#include "processor/core/ProcessorTestSupport.h"
#include "engine/ZorCore.h"
#include "support/FocusedWindow.h"
#include "ui/ZorLookAndFeel.h"
#include "ui/browsers/IphoneProgramList.h"
#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Counted as a standalone application, the process gets the framework's X error handlers,
// which let a window manager's missing atoms pass. No application object is ever made.
const bool standaloneProcess = [] {
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

constexpr int blockSize = 441;

// A view with an on-screen keyboard, inside a window that takes the focus when it gets it
// itself (as the program's window does).
struct Place
{
    const char* name;
    std::function<std::unique_ptr<juce::Component> (ZorAudioProcessor&)> make;
    std::function<juce::MidiKeyboardComponent& (juce::Component&)> keyboard;
    std::function<juce::MidiKeyboardState& (juce::Component&)> state;
};

const Place places[] = {
    { "desktop board",
      [] (ZorAudioProcessor& p) { return std::make_unique<MacCardComponent> (&p); },
      [] (juce::Component& v) -> juce::MidiKeyboardComponent& { return static_cast<MacCardComponent&> (v).getKeyboard(); },
      [] (juce::Component& v) -> juce::MidiKeyboardState& { return static_cast<MacCardComponent&> (v).keyboardState; } },
    { "mobile view",
      [] (ZorAudioProcessor& p) {
          auto view = std::make_unique<IphoneMainComponent> (&p);
          view->toggleKeyboard(); // it starts hidden
          return view;
      },
      [] (juce::Component& v) -> juce::MidiKeyboardComponent& { return *static_cast<IphoneMainComponent&> (v).keyboard; },
      [] (juce::Component& v) -> juce::MidiKeyboardState& { return static_cast<IphoneMainComponent&> (v).keyboardState; } },
    { "mobile browser",
      [] (ZorAudioProcessor& p) { return std::make_unique<IphoneProgramList> (&p); },
      [] (juce::Component& v) -> juce::MidiKeyboardComponent& { return static_cast<IphoneProgramList&> (v).getKeyboard(); },
      [] (juce::Component& v) -> juce::MidiKeyboardState& { return static_cast<IphoneProgramList&> (v).getKeyboardState(); } },
};

struct HeldKeyWindow : ::testing::Test
{
    HeldKeyWindow() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~HeldKeyWindow() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // A quarter of a second of the instrument, rendered here; the level of its last tenth.
    float levelDb()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        double power = 0.0;
        for (int i = 0; i < 25; ++i)
        {
            block.clear();
            processor.processBlock (block, midi);
            if (i >= 15)
                power += juce::square ((double) block.getRMSLevel (0, 0, blockSize)) / 10.0;
        }
        return (float) juce::Decibels::gainToDecibels (std::sqrt (power), -200.0);
    }

    // The mouse at `at` of the window, its button down or up, as the system hands it over.
    void mouse (juce::ComponentPeer& peer, juce::Point<float> at, bool down)
    {
        time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                               down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    ZorLookAndFeel lookAndFeel;
    ZorAudioProcessor processor;
    juce::int64 time = 0;
};

// The focus leaves the keyboard while a key is held with the mouse: to the window, whose
// focus-in may come after the player's first click, or to a text field that takes it. The
// note sounds on, and ends when the mouse lets go.
TEST_F (HeldKeyWindow, AKeyHeldWithTheMouseSoundsUntilTheMouseLetsGo)
{
    ASSERT_TRUE (processor_test::prepareWhenReady (processor, 0, 2, blockSize));
    auto& engine = *processor.engine;
    constexpr int note = 60;

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        auto view = place.make (processor);
        auto& keyboard = place.keyboard (*view);
        auto& state = place.state (*view);
        juce::Component window;
        window.setWantsKeyboardFocus (true);
        window.addAndMakeVisible (*view);
        window.setSize (view->getWidth(), view->getHeight());
        juce::TextEditor field;
        window.addAndMakeVisible (field);
        field.setBounds (0, 0, 100, 20);
        zor::test::FocusedWindow shown (window);
        ASSERT_TRUE (shown.focused);
        auto& peer = *window.getPeer();

        const auto key = keyboard.getRectangleForKey (note);
        const auto at = window.getLocalPoint (&keyboard, juce::Point<float> (key.getCentreX(), key.getBottom() - 6.0f));
        const std::function<void()> moves[] = {
            [&] { peer.handleFocusGain(); }, // the window's focus-in, as the system's event hands it over
            [&] { field.grabKeyboardFocus(); },
        };
        for (const auto& moveTheFocus : moves)
        {
            mouse (peer, at, false);
            mouse (peer, at, true);
            ASSERT_TRUE (state.isNoteOn (1, note));
            ASSERT_TRUE (keyboard.hasKeyboardFocus (false));
            const float pressed = levelDb();
            ASSERT_GT (pressed, -40.0f);

            moveTheFocus();
            ASSERT_FALSE (keyboard.hasKeyboardFocus (false));
            EXPECT_TRUE (state.isNoteOn (1, note));
            EXPECT_EQ (engine.breathValueMsb.load(), 100);
            EXPECT_GT (levelDb(), pressed - 3.0f) << "the note died away";
            EXPECT_EQ (engine.control.heldCount, 1);
            EXPECT_EQ (engine.control.currentNote, note);

            mouse (peer, at, false);
            EXPECT_FALSE (state.isNoteOn (1, note));
            EXPECT_EQ (engine.breathValueMsb.load(), 0);
            levelDb();
            EXPECT_EQ (engine.control.heldCount, 0);
            EXPECT_EQ (engine.control.rawBreath, 0.0f);
        }
    }
    processor.releaseResources();
}
} // namespace
