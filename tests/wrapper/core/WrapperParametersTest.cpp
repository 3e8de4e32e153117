/*
 * Checks the parameter list the wrapper shows the host: how many entries there are, of which
 * kinds, and with which identifiers, names, units and value texts. Both tests first bring the
 * wrapper into its failed state, so what they expect has to hold with no instrument behind it.
 */
#include "WrapperFixture.h"

#include "engine/ZorCore.h"

using namespace wrappertest;

TEST_F(WrapperTest, TheHostSeesTheInstrumentsParametersByKind)
{
    makeFailed(); // the list does not depend on the instrument
    ASSERT_EQ(wrapper->getNumWrapperParameters(), 227);
    ASSERT_EQ(wrapper->getParameters().size(), 227);

    int floats = 0, switches = 0, choices = 0, integers = 0;
    for (int i = 0; i < 227; ++i)
    {
        auto* p = wrapper->getWrapperParameter(i);
        if (dynamic_cast<juce::AudioParameterFloat*>(p) != nullptr)
            ++floats;
        else if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
            ++switches;
        else if (dynamic_cast<juce::AudioParameterChoice*>(p) != nullptr)
            ++choices;
        else if (dynamic_cast<juce::AudioParameterInt*>(p) != nullptr)
            ++integers;
        EXPECT_EQ(p->getVersionHint(), 1);
    }
    // The four counts add up to 227 (154 + 27 + 40 + 6), so no entry falls outside these kinds.
    EXPECT_EQ(floats, 154);
    EXPECT_EQ(switches, 27);
    EXPECT_EQ(choices, 40);
    EXPECT_EQ(integers, 6);
}

TEST_F(WrapperTest, IdentifiersNamesLabelsAndTexts)
{
    makeFailed();
    auto p = [this](int i) { return wrapper->getWrapperParameter(i); };

    EXPECT_EQ(p(0)->getParameterID(), "0");
    EXPECT_EQ(p(199)->getParameterID(), "199");
    EXPECT_EQ(p(199)->getName(100), "dummy 199");
    // A parameter and its record in the instrument's table share the same index.
    EXPECT_EQ(p(3)->getName(100), juce::String(ZorCore::parameterInfo[3].name));

    // Five parameters are named "Bypass"; their identifiers tell them apart.
    const int bypasses[] = { 200, 206, 210, 216, 222 };
    for (int e = 0; e < 5; ++e)
    {
        EXPECT_EQ(p(bypasses[e])->getName(100), "Bypass");
        EXPECT_EQ(p(bypasses[e])->getParameterID(), "Fx" + juce::String(e) + ",0");
    }
    // The number after the comma is the place within the effect: 226 lies four past that effect's
    // Bypass at 222.
    EXPECT_EQ(p(226)->getParameterID(), "Fx4,4");

    // A float reads in display units with six significant digits, without the unit.
    auto* level = p(129); // Master Level 0..10
    // getText takes the host's 0..1 value, so the display value is converted first.
    EXPECT_EQ(level->getText(level->convertTo0to1(2.5f), 100), "2.5");
    EXPECT_EQ(level->getText(level->convertTo0to1(10.0f), 100), "10");
    auto* lowpass = p(213); // Delay 1 Lowpass, 10..20000 Hz
    EXPECT_EQ(lowpass->getText(lowpass->convertTo0to1(12.0f), 100), "12");
    EXPECT_EQ(lowpass->getLabel(), "Hz");
    EXPECT_EQ(p(201)->getText(p(201)->getDefaultValue(), 100), "2.5");

    // A switch reads On/Off; a list its value name.
    EXPECT_EQ(p(200)->getText(1.0f, 100), "On");
    EXPECT_EQ(p(200)->getText(0.0f, 100), "Off");
    auto* waveform = dynamic_cast<juce::AudioParameterChoice*>(p(76));
    ASSERT_NE(waveform, nullptr);
    EXPECT_EQ(waveform->choices, juce::StringArray({ "SAW", "TRI", "SQU" }));
    // Nothing has been set here, so index 1 is the default: TRI.
    EXPECT_EQ(waveform->getIndex(), 1);

    // Labels are the record's units.
    for (int i = 0; i < 200; ++i)
        if (juce::String(ZorCore::parameterInfo[i].name) == "OSC 1 Semi")
            EXPECT_EQ(p(i)->getLabel(), "Semitones");
}
