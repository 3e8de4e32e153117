// Snapshots of the widget kit, the look-and-feel family and the shared small widgets.

#include "SnapshotRegistry.h"

#include "ui/LoadingComponent.h"
#include "ui/ZorFxTabbedComponent.h"
#include "ui/ZorImages.h"
#include "ui/ZorLed.h"
#include "ui/ZorLookAndFeel.h"
#include "widgets/Q7AlertComponent.h"
#include "widgets/Q7Led.h"
#include "widgets/Q7ScreenKeyboard.h"
#include "widgets/Q7TextEditor.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

// A stand-in for the view an alert covers: a grey ground with a lighter grid, so the
// dimming shows.
class CoveredView : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff5a6a70));
        g.setColour (juce::Colour (0xffb0c0c8));
        for (int x = 0; x < getWidth(); x += 40)
            g.drawVerticalLine (x, 0.0f, (float) getHeight());
        for (int y = 0; y < getHeight(); y += 40)
            g.drawHorizontalLine (y, 0.0f, (float) getWidth());
    }
};

// An alert over a view; at alert scale 2 (as in the editor) the view is twice as large. The
// alert deletes itself with the view.
template <void (*show) (juce::Component*, const juce::String&, const juce::String&, q7juce::Q7AlertComponent::Callback)>
std::unique_ptr<juce::Component> makeAlert (Context& context, float alertScale)
{
    alertScale = context.state ("alertScale", juce::String (alertScale)).getFloatValue();
    q7juce::Q7AlertComponent::alertScale = alertScale;
    auto view = std::make_unique<CoveredView>();
    view->setSize (juce::roundToInt (568 * alertScale), juce::roundToInt (320 * alertScale));
    show (view.get(), context.state ("title", "Save Program"),
          context.state ("message", "The program has been edited.\nDo you want to save it before loading another one?"),
          {});
    return view;
}

using Alert = q7juce::Q7AlertComponent;
Registration okAlert ("Q7AlertComponent:ok", [] (Context& c) { return makeAlert<&Alert::showOkAlert> (c, 1.0f); });
Registration yesNoAlert ("Q7AlertComponent:yesno", [] (Context& c) { return makeAlert<&Alert::showYesNoAlert> (c, 1.0f); });
Registration yesNoCancelAlert ("Q7AlertComponent:yesnocancel",
                               [] (Context& c) { return makeAlert<&Alert::showYesNoCancelAlert> (c, 1.0f); });
Registration okAlert2 ("Q7AlertComponent:ok-x2", [] (Context& c) { return makeAlert<&Alert::showOkAlert> (c, 2.0f); });
Registration yesNoAlert2 ("Q7AlertComponent:yesno-x2",
                          [] (Context& c) { return makeAlert<&Alert::showYesNoAlert> (c, 2.0f); });
Registration yesNoCancelAlert2 ("Q7AlertComponent:yesnocancel-x2",
                                [] (Context& c) { return makeAlert<&Alert::showYesNoCancelAlert> (c, 2.0f); });

// ---------------------------------------------------------------------------------------------
// Knobs, tabs, lamps, the loading overlay, LEDs and the on-screen keyboard.

const juce::Colour pageColour (0xff323e44);

// A row of 60 x 60 knobs on the section pages' ground, each showing one value with a
// look-and-feel of the family (text box 56 x 15, not shown, as the pages set it).
class KnobRow : public juce::Component
{
public:
    struct Knob
    {
        double minimum, maximum, interval, value;
        bool enabled = true;
        juce::Slider::SliderStyle style = juce::Slider::RotaryHorizontalVerticalDrag;
        int size = 60;
    };

    KnobRow (std::unique_ptr<ZorLookAndFeel> lookAndFeelToUse, const std::vector<Knob>& knobs)
        : lookAndFeel (std::move (lookAndFeelToUse))
    {
        int x = 8;
        for (const auto& k : knobs)
        {
            auto* slider = sliders.add (new juce::Slider());
            slider->setLookAndFeel (lookAndFeel.get());
            slider->setSliderStyle (k.style);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, true, k.size - 4, k.size / 4);
            slider->setRange (k.minimum, k.maximum, k.interval);
            slider->setValue (k.value, juce::dontSendNotification);
            slider->setEnabled (k.enabled);
            slider->setBounds (x, 8 + (60 - k.size) / 2, k.size, k.size);
            addAndMakeVisible (slider);
            x += k.size + 8;
        }
        setSize (x, 76);
    }

    ~KnobRow() override
    {
        for (auto* slider : sliders)
            slider->setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (pageColour); }

private:
    std::unique_ptr<ZorLookAndFeel> lookAndFeel;
    juce::OwnedArray<juce::Slider> sliders;
};

// --state value=V shows a single knob at V instead of the row.
template <typename LookAndFeel>
std::unique_ptr<juce::Component> makeKnobs (Context& context, double minimum, double maximum, double interval,
                                            std::initializer_list<double> values)
{
    std::vector<KnobRow::Knob> knobs;
    if (context.state ("value").isNotEmpty())
        knobs.push_back ({ minimum, maximum, interval, context.state ("value").getDoubleValue() });
    else
        for (double v : values)
            knobs.push_back ({ minimum, maximum, interval, v });
    return std::make_unique<KnobRow> (std::make_unique<LookAndFeel>(), knobs);
}

Registration knobsDrag ("ZorLookAndFeel:knobs", [] (Context&) {
    // Both knob modes, a disabled knob, a 30 x 30 knob and a tiny one.
    using Knob = KnobRow::Knob;
    return std::make_unique<KnobRow> (std::make_unique<ZorLookAndFeel>(),
                                      std::vector<Knob> { { 0.0, 127.0, 1.0, 0.0 },
                                                          { 0.0, 127.0, 1.0, 64.0, true, juce::Slider::Rotary },
                                                          { 0.0, 127.0, 1.0, 127.0 },
                                                          { 0.0, 1.0, 0.01, 0.35, false },
                                                          { 0.0, 10.0, 0.1, 7.5, true, juce::Slider::Rotary, 30 },
                                                          { 0.0, 10.0, 0.1, 7.5, true, juce::Slider::Rotary, 6 } });
});
Registration knobsHz ("ZorLookAndFeelHz", [] (Context& c) {
    return makeKnobs<ZorLookAndFeelHz> (c, 20.0, 20000.0, 0.1, { 440.0, 999.9, 1000.0, 1505.0, 9999.0, 12345.0 });
});
Registration knobsSec ("ZorLookAndFeelSec", [] (Context& c) {
    return makeKnobs<ZorLookAndFeelSec> (c, 0.0, 200.0, 0.0001, { 0.0255, 0.25, 2.5, 9.999, 12.34, 150.0 });
});
Registration knobsBpm ("ZorLookAndFeelBpm", [] (Context& c) {
    return makeKnobs<ZorLookAndFeelBpm> (c, 0.0, 22.0, 1.0, { 0.0, 5.0, 8.0, 13.0, 22.0 });
});

// The desktop view's effects tab box with the exciter tab unlit (it has no Bypass) and the
// effects on or off as --state lit=0,1,1,0,0,1 says.
Registration fxTabs ("ZorFxTabbedComponent", [] (Context& c) {
    auto tabs = std::make_unique<ZorFxTabbedComponent>();
    tabs->setTabBarDepth (30);
    tabs->setSize (552, 140);
    for (auto* name : { "EXCITER", "PHASER", "CHORUS", "DELAY 1", "DELAY 2", "REVERB" })
        tabs->addTab (name, pageColour, new juce::Component(), true);
    const auto lit = juce::StringArray::fromTokens (c.state ("lit", "0,1,1,0,0,1"), ",", {});
    for (int i = 0; i < lit.size() && i < 6; ++i)
        tabs->setLampLit (i, lit[i].getIntValue() != 0);
    return tabs;
});

std::unique_ptr<juce::Component> makeLamp (bool lit)
{
    auto lamp = std::make_unique<ZorFxTabbedComponent::CustomTabButton>();
    lamp->lit = lit;
    return lamp;
}
Registration lampLit ("ZorFxTabbedComponent::CustomTabButton:lit", [] (Context&) { return makeLamp (true); });
Registration lampUnlit ("ZorFxTabbedComponent::CustomTabButton:unlit", [] (Context&) { return makeLamp (false); });

// The overlay at its own size, and over a view of the mobile size.
Registration loading ("LoadingComponent", [] (Context&) { return std::make_unique<LoadingComponent>(); });
class LoadingOverView : public CoveredView
{
public:
    LoadingOverView()
    {
        addAndMakeVisible (overlay);
        setSize (568, 320);
    }
    void resized() override { overlay.setBounds (getLocalBounds()); }

private:
    LoadingComponent overlay;
};
Registration loadingOverView ("LoadingComponent:over-view", [] (Context&) { return std::make_unique<LoadingOverView>(); });

// A row of lamps: green discs at several values (or --state value=V), 16 x 16 each.
class LampRow : public juce::Component
{
public:
    explicit LampRow (const std::vector<float>& values)
    {
        int x = 8;
        for (float v : values)
        {
            auto* led = leds.add (new ZorLed());
            led->ledColour = juce::Colour (0xff00ff00);
            led->value = v;
            led->setBounds (x, 8, 16, 16);
            addAndMakeVisible (led);
            x += 24;
        }
        setSize (x, 32);
    }
    void paint (juce::Graphics& g) override { g.fillAll (pageColour); }

private:
    juce::OwnedArray<ZorLed> leds;
};
Registration lamps ("ZorLed", [] (Context& c) {
    if (c.state ("value").isNotEmpty())
        return std::make_unique<LampRow> (std::vector<float> { c.state ("value").getFloatValue() });
    return std::make_unique<LampRow> (std::vector<float> { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f });
});

// Film-strip LEDs: the indicators as the main views size them (152 x 8) at several values,
// and the routing picture (352 x 112) in each of its three frames.
class LedColumn : public juce::Component
{
public:
    LedColumn (const juce::Image& strip, int frames, juce::Rectangle<int> size, const std::vector<float>& values)
    {
        int y = 8;
        for (float v : values)
        {
            auto* led = leds.add (new q7juce::Q7Led (strip, frames));
            led->value = v;
            led->setBounds (8, y, size.getWidth(), size.getHeight());
            addAndMakeVisible (led);
            y += size.getHeight() + 8;
        }
        setSize (size.getWidth() + 16, y);
    }
    void paint (juce::Graphics& g) override { g.fillAll (pageColour); }

private:
    juce::OwnedArray<q7juce::Q7Led> leds;
};
std::vector<float> ledValues (Context& c, std::vector<float> fallback)
{
    return c.state ("value").isNotEmpty() ? std::vector<float> { c.state ("value").getFloatValue() } : fallback;
}
Registration unipolarLed ("Q7Led:unipolar", [] (Context& c) {
    return std::make_unique<LedColumn> (zor::images::unipolarIndicatorStrip(), zor::images::indicatorFrames,
                                        juce::Rectangle<int> (152, 8), ledValues (c, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));
});
Registration bipolarLed ("Q7Led:bipolar", [] (Context& c) {
    return std::make_unique<LedColumn> (zor::images::bipolarIndicatorStrip(), zor::images::indicatorFrames,
                                        juce::Rectangle<int> (152, 8), ledValues (c, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));
});
Registration routingLed ("Q7Led:routing", [] (Context& c) {
    return std::make_unique<LedColumn> (zor::images::routingStrip(), zor::images::routingFrames,
                                        juce::Rectangle<int> (352, 112), ledValues (c, { 0.0f, 0.5f, 1.0f }));
});

// The on-screen keyboard in each layout, and a text field with the keyboard docked below it.
std::unique_ptr<juce::Component> makeKeyboard (bool shift, bool numbers)
{
    auto keyboard = std::make_unique<q7juce::Q7ScreenKeyboard>();
    keyboard->shiftOn = shift;
    keyboard->numbersOn = numbers;
    keyboard->updateKeyLabels();
    return keyboard;
}
Registration keyboardLower ("Q7ScreenKeyboard:lower", [] (Context&) { return makeKeyboard (false, false); });
Registration keyboardUpper ("Q7ScreenKeyboard:upper", [] (Context&) { return makeKeyboard (true, false); });
Registration keyboardDigits ("Q7ScreenKeyboard:digits", [] (Context&) { return makeKeyboard (false, true); });
Registration keyboardSymbols ("Q7ScreenKeyboard:symbols", [] (Context&) { return makeKeyboard (true, true); });

class FieldWithKeyboard : public juce::Component
{
public:
    FieldWithKeyboard()
    {
        field.setText ("Password 123", false);
        field.screenKeyboardEnabled = true;
        addAndMakeVisible (field);
        setSize (568, 320);
        field.setBounds (134, 60, 300, 32);
        field.focusGained (focusChangedDirectly); // headless: the focus change itself
    }
    void paint (juce::Graphics& g) override { g.fillAll (pageColour); }

private:
    q7juce::Q7TextEditor field { "field" };
};
Registration textEditor ("Q7TextEditor:keyboard", [] (Context&) { return std::make_unique<FieldWithKeyboard>(); });
} // namespace
