#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The instrument's drawing style: the embedded Alata font as the default sans-serif
// typeface, knobs that show their value inside a translucent disc between a value ring and
// an outline ring, equal-width tabs, larger menu and button fonts and wider scrollbars.
// Every other drawing operation and colour is the framework's V4 look.
class ZorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZorLookAndFeel();
    ~ZorLookAndFeel() override;

    int getDefaultScrollbarWidth() override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int width, int height) override;

    // The text a knob shows inside its disc; the variants below format their units.
    virtual juce::String getValueText (juce::Slider&);

    // The typeface made from the embedded font (with the system's CJK font for characters it
    // lacks); null when it could not be made (the framework's default typeface is then in use).
    juce::Typeface::Ptr getEmbeddedTypeface() const { return embeddedTypeface; }

    // Text of v rounded to exactly `decimals` places, halves away from zero (1.005 -> "1.01").
    static juce::String formatDecimals (double v, int decimals);

private:
    juce::Typeface::Ptr embeddedTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorLookAndFeel)
};

// Frequencies: "12.3k" from 10000, "1.50k" from 1000, the slider's own text below.
class ZorLookAndFeelHz : public ZorLookAndFeel
{
public:
    juce::String getValueText (juce::Slider&) override;
};

// Times: "250ms" below one second, "2.50s" below 10, "12.5s" below 100, the slider's own
// text followed by "s" from 100.
class ZorLookAndFeelSec : public ZorLookAndFeel
{
public:
    juce::String getValueText (juce::Slider&) override;
};

// Beat divisions of the LFO beat parameters (values 0 to 22).
class ZorLookAndFeelBpm : public ZorLookAndFeel
{
public:
    static constexpr int numBeatDivisions = 23;
    static const char* const beatDivisionName[numBeatDivisions];

    juce::String getValueText (juce::Slider&) override;
};
