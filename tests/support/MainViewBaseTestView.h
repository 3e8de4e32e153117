/*
 * Owns the controls the base can drive, hands their addresses to the base's pointers and leaves
 * the behaviour to it. The constructor configures the controls, makes them children, fills the
 * pointers, and only then sets the size and calls initialize(). Clicks come back through
 * buttonClicked(), which passes them to handleButton(), and createPanel() builds the panels asked
 * of this view. The destructor takes the view off its buttons while they still exist.
 */
#pragma once

// A main view that fills every optional control of MainComponentBase (568 x 320), so that
// the base can be seen and tested before the real main views exist. Used by the main view
// tests and the snapshot tool.

#include "ui/ZorImages.h"
#include "ui/browsers/IphoneProgramListForWrite.h"
#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/shell/MainComponentBase.h"
#include "ui/views/IphoneLiveViewComponent.h"
#include "widgets/Q7Led.h"

namespace zor::test
{
class MainViewBaseTestView : public MainComponentBase,
                             private juce::Button::Listener
{
public:
    explicit MainViewBaseTestView (ZorAudioProcessor* p)
        : MainComponentBase (p),
          keyboardComponent (keyboardState),
          visualiserComponent (2)
    {
        setName ("MainViewBaseTestView");
        numberLabel.setColour (juce::Label::textColourId, juce::Colours::white);
        nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
        versionText.setColour (juce::Label::textColourId, juce::Colour (0xffadadad));
        // Edited by a double click; a single click does not open the editor.
        nameLabel.setEditable (false, true);
        // The parent takes no ownership here: the controls are members, and a component leaves its
        // parent when it is destroyed.
        for (auto* c : std::initializer_list<juce::Component*> { &numberLabel, &nameLabel, &versionText,
                                                                 &keyboardComponent, &visualiserComponent })
            addAndMakeVisible (c);
        for (auto* b : buttons())
        {
            addAndMakeVisible (b);
            b->addListener (this);
        }
        for (auto* led : leds())
            addAndMakeVisible (led);

        // These pointers are filled before setSize(), because that runs resized() at once, and
        // with it the base's resized().
        programNumberLabel = &numberLabel;
        programNameLabel = &nameLabel;
        programListButton = &listButton;
        prevButton = &prev;
        nextButton = &next;
        infoButton = &info;
        settingsButton = &settings;
        saveToSlotButton = &saveToSlot;
        uploadButton = &upload;
        keyboardButton = &keys;
        breathLed = &breath;
        vibratoLed = &vibrato;
        rawVibratoLed = &rawVibrato;
        glideLed = &glide;
        pitchBendLed = &pitchBend;
        keyboard = &keyboardComponent;
        octaveUpButton = &octaveUp;
        octaveDownButton = &octaveDown;
        visualiser = &visualiserComponent;
        versionLabel = &versionText;
        liveViewButton = &live;

        setSize (568, 320);
        initialize();
    }

    ~MainViewBaseTestView() override
    {
        // Members of this class are destroyed before the base, so this is called here, while the
        // base's pointers still lead to live controls.
        stopListening();
        for (auto* b : buttons())
            b->removeListener (this);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff323e44)); }

    void resized() override
    {
        auto area = getLocalBounds().reduced (4);
        auto top = area.removeFromTop (28);
        listButton.setBounds (top.removeFromLeft (48));
        prev.setBounds (top.removeFromLeft (28));
        numberLabel.setBounds (top.removeFromLeft (48));
        nameLabel.setBounds (top.removeFromLeft (180));
        next.setBounds (top.removeFromLeft (28));
        // At 568 pixels wide the row has 560, and the parts before this take 332, leaving 228.
        // Four buttons take 46 each and the last gets the remaining 44, since removeFromLeft gives
        // no more than there is.
        for (auto* b : { &info, &settings, &saveToSlot, &upload, &live })
            b->setBounds (top.removeFromLeft (46).reduced (1, 0));

        area.removeFromTop (6);
        auto middle = area.removeFromTop (120);
        auto ledColumn = middle.removeFromLeft (180);
        // Five rows of 24 use up the 120 pixels of the middle band exactly, so a sixth LED would
        // get no height.
        for (auto* led : leds())
            led->setBounds (ledColumn.removeFromTop (24).withSizeKeepingCentre (140, 6));
        visualiserComponent.setBounds (middle.removeFromLeft (260).reduced (4, 0));
        auto right = middle.reduced (4, 0);
        versionText.setBounds (right.removeFromTop (24));
        keys.setBounds (right.removeFromTop (28));
        octaveUp.setBounds (right.removeFromTop (28));
        octaveDown.setBounds (right.removeFromTop (28));

        area.removeFromTop (6);
        // The keyboard takes what is left: 312 - 28 - 6 - 120 - 6 = 152 pixels high.
        keyboardComponent.setBounds (area);
        MainComponentBase::resized();
    }

    juce::Label numberLabel, nameLabel, versionText;
    juce::TextButton listButton { "List" }, prev { "<" }, next { ">" }, info { "Info" }, settings { "Set" },
        saveToSlot { "Write" }, upload { "Up" }, keys { "Keys" }, octaveUp { "Oct +" }, octaveDown { "Oct -" },
        live { "Live" };
    q7juce::Q7Led breath { zor::images::unipolarIndicatorStrip(), zor::images::indicatorFrames },
        vibrato { zor::images::bipolarIndicatorStrip(), zor::images::indicatorFrames },
        rawVibrato { zor::images::unipolarIndicatorStrip(), zor::images::indicatorFrames },
        glide { zor::images::unipolarIndicatorStrip(), zor::images::indicatorFrames },
        pitchBend { zor::images::bipolarIndicatorStrip(), zor::images::indicatorFrames };
    ZorKeyboard keyboardComponent;
    juce::AudioVisualiserComponent visualiserComponent;

protected:
    // The mobile view's panels.
    std::unique_ptr<juce::Component> createPanel (Panel panel) override
    {
        switch (panel)
        {
            case Panel::writeToSlot: return std::make_unique<IphoneProgramListForWrite> (processor);
            case Panel::settings:    return std::make_unique<IphoneSettingsComponent> (processor);
            case Panel::liveView:    return std::make_unique<IphoneLiveViewComponent> (processor);
        }
        // A panel without a case above gets no component.
        return nullptr;
    }

private:
    // Built anew on each call from the members' addresses, so the constructor and destructor walk
    // the same buttons. A button left out here is neither shown nor listened to.
    std::vector<juce::Button*> buttons()
    {
        return { &listButton, &prev, &next, &info, &settings, &saveToSlot, &upload, &keys, &octaveUp, &octaveDown, &live };
    }
    // Also the order of the LED column, top to bottom.
    std::vector<q7juce::Q7Led*> leds() { return { &breath, &vibrato, &rawVibrato, &glide, &pitchBend }; }

    void buttonClicked (juce::Button* b) override { handleButton (b); }
};
} // namespace zor::test
