/*
 * Compares the processor's 227 host parameters with the tables they are built from: indices 0 to
 * 199 with the engine's parameter records, 200 to 226 with the parameter lists of the five
 * effects, laid end to end. Identifiers, names, parameter classes, ranges, defaults and displayed
 * texts are each checked, then the state a new processor starts with. One processor is built for
 * the whole suite and the tests only query it, so they can run in any order, and a test that
 * changed it would disturb the checks of starting values.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace processor_test;

namespace
{
class HostParameterTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. Google Test has set up the global environments
    // by then, so JUCE and the temporary data home exist before the processor is constructed.
    static void SetUpTestSuite()
    {
        initialiseEnvironment();
        processor = new ZorAudioProcessor();
    }
    // Deletes the processor here and not at static destruction, because the global environment
    // shuts JUCE down after the last suite and the processor must be gone by then.
    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }
    static ZorAudioProcessor* processor;
};
ZorAudioProcessor* HostParameterTest::processor = nullptr;

// Counts the matches in the half-open range from `from` up to but not including `to`. The `auto`
// parameter makes this a template, so each generic lambda can be passed directly. A juce::Array
// gives a null pointer for an index past its end, which the dynamic_cast predicates below count as
// no match.
int countOf(const juce::Array<juce::AudioProcessorParameter*>& params, int from, int to, auto predicate)
{
    int n = 0;
    for (int i = from; i < to; ++i)
        n += predicate(params[i]) ? 1 : 0;
    return n;
}
} // namespace

TEST_F(HostParameterTest, EveryParameterHasItsIdentifierNameAndVersion)
{
    const auto& params = processor->getParameters();
    // Fatal on a mismatch, since the loops below index the array up to this size.
    ASSERT_EQ(params.size(), 227);
    EXPECT_EQ(processor->numHostParameters, 227);

    const char* const fxNames[5] = { "ZOR Phaser", "ZOR Chorus", "ZOR Delay1", "ZOR Delay2", "ZOR Reverb" };
    // Shared by both loops: the effects continue where the engine parameters stop, so a gap or an
    // overlap shows up as a wrong base or a wrong final count.
    int index = 0;
    for (; index < 200; ++index)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[index]);
        ASSERT_NE(p, nullptr) << index;
        EXPECT_EQ(p->getParameterID(), juce::String(index));
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_EQ(p->getName(1024), juce::String(ZorCore::parameterInfo[index].name));
        EXPECT_EQ(p->getParameterIndex(), index);
        EXPECT_TRUE(p->getLabel().isEmpty());
    }
    for (int f = 0; f < 5; ++f)
    {
        auto* fx = processor->effects[f];
        EXPECT_EQ(fx->getName(), fxNames[f]);
        // The base must equal the running index: 200 for the first effect, then 206 after its six
        // parameters, then 210, 216 and 222.
        EXPECT_EQ(processor->getFxParameterBase(fxNames[f]), index);
        for (unsigned q = 0; q < fx->getNumberOfParameters(); ++q, ++index)
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[index]);
            ASSERT_NE(p, nullptr) << index;
            EXPECT_EQ(p->getParameterID(), "Fx" + juce::String(f) + "," + juce::String(q));
            EXPECT_EQ(p->getName(1024), juce::String(fx->getParameterInfo(q)->name));
            EXPECT_EQ(p->getVersionHint(), 1);
        }
    }
    EXPECT_EQ(index, 227);

    // Literal spot checks. The loops above take the expected names from the program's own tables,
    // so a table that changed would still agree with itself there. Index 216 is 200 + 6 + 4 + 6,
    // the first parameter of effect 3, hence "Fx3,0".
    EXPECT_EQ(params[0]->getName(100), "OSC 1 Sync");
    EXPECT_EQ(params[199]->getName(100), "dummy 199");
    EXPECT_EQ(dynamic_cast<juce::RangedAudioParameter*>(params[216])->getParameterID(), "Fx3,0");
    EXPECT_EQ(params[216]->getName(100), "Bypass");
}

TEST_F(HostParameterTest, ClassesFollowTheParameterKinds)
{
    const auto& params = processor->getParameters();
    auto isBool = [](auto* p) { return dynamic_cast<juce::AudioParameterBool*>(p) != nullptr; };
    auto isInt = [](auto* p) { return dynamic_cast<juce::AudioParameterInt*>(p) != nullptr; };
    auto isChoice = [](auto* p) { return dynamic_cast<juce::AudioParameterChoice*>(p) != nullptr; };
    auto isFloat = [](auto* p) { return dynamic_cast<juce::AudioParameterFloat*>(p) != nullptr; };

    // The four counts add up to 200, and the two for the effects to 27. As the classes are
    // siblings, no parameter is counted twice and none is of another class.
    EXPECT_EQ(countOf(params, 0, 200, isBool), 22);
    EXPECT_EQ(countOf(params, 0, 200, isInt), 6);
    EXPECT_EQ(countOf(params, 0, 200, isChoice), 40);
    EXPECT_EQ(countOf(params, 0, 200, isFloat), 132);
    EXPECT_EQ(countOf(params, 200, 227, isBool), 5);
    EXPECT_EQ(countOf(params, 200, 227, isFloat), 22);

    // Every class maps its record's range onto 0..1.
    for (int i = 0; i < 200; ++i)
    {
        const auto& info = ZorCore::parameterInfo[i];
        auto* p = processor->getHostParameter(i);
        // A JUCE bool parameter runs from 0 to 1 whatever its record says, so there is no range to
        // compare.
        if (info.kind == ParameterKind::Switch)
            continue;
        // Integers and lists have whole-number ends, cut toward zero: a minimum of -36.0 stays
        // -36, while -0.5 would become 0.
        const bool whole = info.kind == ParameterKind::Integer || info.kind == ParameterKind::List;
        EXPECT_FLOAT_EQ(p->convertFrom0to1(0.0f), whole ? std::trunc(info.min) : info.min)
            << i;
        if (info.kind == ParameterKind::List)
        {
            unsigned count = 0;
            ZorCore::getParameterValueStringArray((unsigned) i, &count);
            auto* choice = dynamic_cast<juce::AudioParameterChoice*>(p);
            ASSERT_NE(choice, nullptr) << i;
            EXPECT_EQ(choice->choices.size(), (int) count) << i;
            // The cast to the base class is needed because AudioParameterChoice declares its
            // getDefaultValue override private. The default is normalised, so it is converted back
            // to a list index before the comparison.
            EXPECT_EQ((int) choice->convertFrom0to1(static_cast<juce::AudioProcessorParameter*>(choice)->getDefaultValue()), (int) info.defaultValue) << i;
        }
        else
        {
            EXPECT_FLOAT_EQ(p->convertFrom0to1(1.0f), info.kind == ParameterKind::Integer ? std::trunc(info.max) : info.max) << i;
        }
    }
}

TEST_F(HostParameterTest, DefaultsAreTheRecordDefaults)
{
    for (int i = 0; i < 200; ++i)
    {
        const auto& info = ZorCore::parameterInfo[i];
        const float expected = info.kind == ParameterKind::Switch ? (info.defaultValue >= 0.5f ? 1.0f : 0.0f)
                               : (info.kind == ParameterKind::Integer || info.kind == ParameterKind::List)
                                   ? std::trunc(info.defaultValue)
                                   : info.defaultValue;
        auto* p = processor->getHostParameter(i);
        // The default has gone to 0..1 and back in float, so the tolerance grows with the value:
        // 0.005 for a default of 50, but never less than 0.0001.
        EXPECT_NEAR(p->convertFrom0to1(p->getDefaultValue()), expected, 1e-4f * std::max(1.0f, std::abs(expected))) << i;
    }
}

struct ValueTextCase
{
    int index;
    // In the parameter's own units, not normalised to 0..1.
    float value;
    const char* text;
};

TEST_F(HostParameterTest, ValueTextsAtDefaultsAndRangeEnds)
{
    // Effect entries are the effect's base plus an offset: 201 is parameter 1 of the phaser (base
    // 200), 213 is parameter 3 of the first delay (base 210).
    const ValueTextCase cases[] = {
        { 0, 0.0f, "Off" },        // switch
        { 0, 1.0f, "On" },
        { 1, -36.0f, "-36" },      // integer at its minimum
        { 1, 36.0f, "36" },
        { 1, 0.0f, "0" },
        { 201, 2.5f, "2.5" },      // phaser stereo default
        { 201, 0.0f, "0" },
        { 201, 10.0f, "10" },
        { 202, 0.02f, "0.02" },    // speed minimum
        { 203, -10.0f, "-10" },
        { 211, 0.001f, "0.001" },  // delay time minimum
        { 211, 0.25f, "0.25" },
        { 211, 2.0f, "2" },
        { 213, 20000.0f, "20000" },
        { 213, 10.0f, "10" },
        { 200, 0.0f, "Off" },
        { 222, 1.0f, "On" },
        { 2, -50.0f, "-50" },      // cents are floats
        { 2, 50.0f, "50" },
        { 160, 0.0f, "0" },        // placeholder
        { 160, 10.0f, "10" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(processor->getHostValueText(c.index, c.value), c.text) << "index " << c.index << " value " << c.value;

    // Six significant digits for values that have more.
    auto* p = processor->getHostParameter(213);
    EXPECT_EQ(p->getText(p->convertTo0to1(12345.678f), 1024), "12345.7");
    EXPECT_EQ(p->getText(p->convertTo0to1(10.5f), 2), "10.5"); // the host's text length is ignored

    // List parameters show their value names.
    for (int i = 0; i < 200; ++i)
    {
        if (ZorCore::parameterInfo[i].kind != ParameterKind::List)
            continue;
        unsigned count = 0;
        const char* const* names = ZorCore::getParameterValueStringArray((unsigned) i, &count);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(processor->getHostValueText(i, 0.0f), juce::String(names[0])) << i;
        EXPECT_EQ(processor->getHostValueText(i, (float) (count - 1)), juce::String(names[count - 1])) << i;
    }

    // The texts at every default are those of the record's default.
    for (int i = 0; i < 200; ++i)
    {
        const auto& info = ZorCore::parameterInfo[i];
        auto* hp = processor->getHostParameter(i);
        const auto text = hp->getText(hp->getDefaultValue(), 1024);
        // Lists match none of these branches; their texts are checked at both ends by the loop
        // above.
        if (info.kind == ParameterKind::Switch)
            EXPECT_EQ(text, info.defaultValue >= 0.5f ? "On" : "Off") << i;
        else if (info.kind == ParameterKind::Integer)
            EXPECT_EQ(text, juce::String((int) info.defaultValue)) << i;
        else if (info.kind == ParameterKind::Continuous || info.kind == ParameterKind::Cents)
        {
            char expected[64];
            // Formats the value after its trip through 0..1, not the record's own number, so that
            // any rounding from the conversion is the same on both sides. A plain %g gives six
            // significant digits.
            std::snprintf(expected, sizeof expected, "%g", (double) hp->convertFrom0to1(hp->getDefaultValue()));
            EXPECT_EQ(text, expected) << i;
        }
    }
}

TEST_F(HostParameterTest, AnySwitchWithAnOnDefaultDefaultsToOn)
{
    int found = 0;
    for (int i = 0; i < 200; ++i)
    {
        const auto& info = ZorCore::parameterInfo[i];
        if (info.kind != ParameterKind::Switch)
            continue;
        auto* b = dynamic_cast<juce::AudioParameterBool*>(processor->getHostParameter(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(static_cast<juce::AudioProcessorParameter*>(b)->getDefaultValue() >= 0.5f, info.defaultValue >= 0.5f) << i;
        // Counts the switches that are on by default. Without at least one, the comparison above
        // would also pass if every switch simply defaulted to off.
        found += info.defaultValue >= 0.5f ? 1 : 0;
    }
    EXPECT_GT(found, 0);
}

TEST_F(HostParameterTest, FxParameterBaseByExactName)
{
    EXPECT_EQ(processor->getFxParameterBase("ZOR Phaser"), 200);
    EXPECT_EQ(processor->getFxParameterBase("ZOR Chorus"), 206);
    EXPECT_EQ(processor->getFxParameterBase("ZOR Delay1"), 210);
    EXPECT_EQ(processor->getFxParameterBase("ZOR Delay2"), 216);
    EXPECT_EQ(processor->getFxParameterBase("ZOR Reverb"), 222);
    // The beginning of two real names matches neither, and the next line shows that case matters.
    EXPECT_EQ(processor->getFxParameterBase("ZOR Delay"), -1);
    EXPECT_EQ(processor->getFxParameterBase("zor reverb"), -1);
    EXPECT_EQ(processor->getFxParameterBase(""), -1);
}

TEST_F(HostParameterTest, FixedAnswersAndConstructedState)
{
    EXPECT_EQ(processor->getName(), "ZOR3");
    EXPECT_EQ(processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_TRUE(processor->hasEditor());
    EXPECT_TRUE(processor->constructed.load());
    EXPECT_EQ(processor->effects.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(processor->getFxBypass(i));
    EXPECT_EQ(processor->knobMode, 1);
    EXPECT_EQ(processor->desktopEditorSize, 5);
    EXPECT_EQ(processor->mobileEditorSize, 1);
    EXPECT_EQ(processor->editorWidth, -1);
    EXPECT_EQ(processor->editorHeight, -1);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    // Not the standalone application: program changes are filtered by default.
    EXPECT_TRUE(processor->midiProgramChangeFilter.load());
    EXPECT_EQ(processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");

    // Every layout is accepted, including mono and none.
    juce::AudioProcessor::BusesLayout layout;
    // JUCE rejects a layout whose number of buses differs from the processor's, so the missing
    // input is passed as a disabled set and not left out. The call only asks; the processor keeps
    // its stereo buses.
    layout.inputBuses.add(juce::AudioChannelSet::disabled());
    layout.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_TRUE(processor->checkBusesLayoutSupported(layout));
}
