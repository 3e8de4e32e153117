/*
 * Pins the contents of ZorCore's static tables and the text made from them. Written-out cases go
 * through the two value-text calls; then the parameter rows, the modulation sources and
 * destinations, and the copying of a Program are compared with literal values. No ZorCore object
 * is created and the tests share no changing state, so they can run in any order. Rows are
 * addressed by plain index throughout, so inserting or moving a row shifts what these cases look
 * at.
 */
#include "engine/ZorCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace
{
struct TextCase
{
    unsigned index;
    // In the parameter's own units, not normalised to 0..1: -50 cents or list position 61 is
    // passed as it stands.
    float value;
    const char* text;
};

const TextCase textCases[] = {
    { 36, 2.7f, "HPF12" },          // list: truncation
    { 36, 3.0f, "BPF12" },
    { 36, 4.0f, "4.00" },           // list value outside its range: a number
    { 46, -1.0f, "-1.00" },
    { 0, 0.5f, "On" },              // switch
    { 0, 0.49f, "Off" },
    { 70, 1.0f, "On" },             // the switch with the odd step
    { 1, -2.9f, "-2" },             // integer: toward zero
    { 1, -0.5f, "0" },
    { 48, 22.0f, "22" },
    { 116, 24.0f, "24" },
    { 2, 5.0f, "5.00" },            // cents
    { 128, -50.0f, "-50.00" },
    { 37, 1.7f, "1.70" },           // continuous
    { 125, 10.0f, "10.00" },
    { 87, -0.25f, "-0.25" },
    { 160, 0.0f, "0.00" },          // placeholder rows
    { 140, 3.5f, "3.50" },
    { 200, 1.0f, "" },              // past the table
    { 4000000000u, 1.0f, "" },
    { 130, 0.0f, "Ext.In L+R" },
    { 130, 4.0f, "SIN" },
    { 133, 61.0f, "LC_TC_MH_T8" },
    { 84, 12.0f, "EG 1 (+)" },
    { 113, 55.0f, "OSC 4 Noise (+-)" },
    { 86, 3.0f, "OSC 1 Pitch" },
    { 114, 44.0f, "Enhancer Mix" },
    { 138, 8.0f, "1/4" },
    { 139, 22.0f, "1/128" },
    { 119, 1.0f, "Rate" },
    { 149, 4.0f, "BRxEG4" },
    { 76, 2.0f, "SQU" },
};
} // namespace

TEST(ParameterValueText, MatchesTheStoredForms)
{
    for (const auto& c : textCases)
        EXPECT_EQ(c.text, ZorCore::getParameterValueString(c.index, c.value)) << "parameter " << c.index << " value " << c.value;
}

// Parameter 1 is cut to an integer and parameter 36 to a list position. Converting NaN or infinity
// to an integer type is undefined in C++, so such values have to be caught before the cut. The
// wording is left open for these two.
TEST(ParameterValueText, NonFiniteValuesStillGiveText)
{
    // A broken program must not crash the text path.
    EXPECT_FALSE(ZorCore::getParameterValueString(1, NAN).empty());
    EXPECT_FALSE(ZorCore::getParameterValueString(36, INFINITY).empty());
    // NaN fails every ordered comparison, so a test like value >= 0.5 gives Off; turned round into
    // value < 0.5 for Off, it would give On.
    EXPECT_EQ("Off", ZorCore::getParameterValueString(0, NAN));
}

TEST(ParameterValueText, ValueNameTablesPerParameter)
{
    struct Case
    {
        unsigned index;
        unsigned count;
    };
    const Case cases[] = { { 200, 0 }, { 1, 0 }, { 0, 0 }, { 87, 0 }, { 37, 0 }, { 130, 62 }, { 36, 4 }, { 41, 4 },
                           { 46, 3 },  { 76, 3 }, { 80, 3 }, { 119, 2 }, { 146, 5 }, { 149, 5 }, { 138, 23 },
                           { 84, 56 }, { 85, 56 }, { 86, 45 }, { 112, 56 }, { 113, 56 }, { 114, 45 } };
    for (const auto& c : cases)
    {
        // Starts at a count that no case expects, so a call that leaves it untouched fails. The
        // count has to be written even when there is no table, as for index 200.
        unsigned count = 99;
        const char* const* table = ZorCore::getParameterValueStringArray(c.index, &count);
        EXPECT_EQ(c.count, count) << c.index;
        EXPECT_EQ(c.count == 0, table == nullptr) << c.index;
    }
}

TEST(ParameterTable, EveryRowIsConsistent)
{
    std::set<std::string> ids;
    for (unsigned i = 0; i < 200; ++i)
    {
        const ParameterInfo& p = ZorCore::parameterInfo[i];
        ASSERT_NE(nullptr, p.name);
        // Fatal, because the id becomes a std::string below and building one from a null pointer
        // is undefined.
        ASSERT_NE(nullptr, p.id);
        ASSERT_NE(nullptr, p.unit);
        EXPECT_LT(p.min, p.max) << i;
        EXPECT_GE(p.defaultValue, p.min) << i;
        EXPECT_LE(p.defaultValue, p.max) << i;
        EXPECT_GT(p.step, 0.0f) << i;
        // insert().second is false when the id is already in the set. The comparison is
        // case-sensitive.
        EXPECT_TRUE(ids.insert(p.id).second) << "duplicate id " << p.id;

        unsigned count = 0;
        ZorCore::getParameterValueStringArray(i, &count);
        // List positions run in whole steps with both ends included: the 4 names of parameter 36
        // need max - min = 3. Adding a name without raising max fails here.
        if (p.kind == ParameterKind::List)
            EXPECT_EQ(static_cast<unsigned>(p.max - p.min) + 1, count) << i;
        else
            EXPECT_EQ(0u, count) << i;

        // Index 140 sits alone among the real rows; the rest fill the end of the table, 152 to
        // 199.
        const bool placeholder = i == 140 || i >= 152;
        if (placeholder)
        {
            // The std::string on the left makes this compare characters; two plain char pointers
            // would be compared by address.
            EXPECT_EQ("dummy " + std::to_string(i), p.name);
            EXPECT_EQ("Dummy" + std::to_string(i), p.id);
            EXPECT_STREQ("", p.unit);
            EXPECT_EQ(ParameterKind::Continuous, p.kind);
            EXPECT_EQ(0.0f, p.min);
            EXPECT_EQ(10.0f, p.max);
            EXPECT_EQ(0.0f, p.defaultValue);
            EXPECT_FLOAT_EQ(0.1f, p.step);
        }
    }
}

// Names, ids, units and steps here don't follow one pattern, so none can be derived from another
// or from a neighbouring row: the two sync ids differ in the case of BPM. Evening out a spelling
// fails this test.
TEST(ParameterTable, IrregularRowsAreKept)
{
    const auto& t = ZorCore::parameterInfo;
    EXPECT_STREQ("Filter 1 Cutoff", t[37].name);
    EXPECT_STREQ("Filter1Frequency", t[37].id);
    EXPECT_STREQ("Filter2Frequency", t[42].id);
    EXPECT_STREQ("Lfo1BPMSync", t[78].id);
    EXPECT_STREQ("Lfo2BpmSync", t[82].id);
    EXPECT_FLOAT_EQ(0.1f, t[70].step);
    EXPECT_EQ(1.0f, t[65].step);
    EXPECT_STREQ("AMP 1 Level", t[52].name);
    EXPECT_STREQ("Amp 1 Breath Sub Mod", t[148].name);
    EXPECT_STREQ("Seminotes", t[116].unit);
    EXPECT_STREQ("Seminotes", t[117].unit);
    EXPECT_EQ(0.5f, t[117].step);
    EXPECT_STREQ("OSC 4 Noise Lo-Fi", t[33].name);
    EXPECT_STREQ("Osc4NoiseLoFi", t[33].id);
    // A maximum of 1 does not make a row a switch; the kind has to be read from the row.
    EXPECT_EQ(ParameterKind::Continuous, t[134].kind);
    EXPECT_EQ(1.0f, t[134].max);
    EXPECT_EQ(0.1f, t[141].min);
    EXPECT_EQ(1000.0f, t[141].max);
    // Defaults that shape the fresh program.
    EXPECT_FLOAT_EQ(1.7f, t[37].defaultValue);
    EXPECT_EQ(5.0f, t[11].defaultValue);
    // Defaults of list rows are positions: by the text cases above, 12 here reads "EG 1 (+)" and 3
    // in row 86 reads "OSC 1 Pitch".
    EXPECT_EQ(12.0f, t[84].defaultValue);
    EXPECT_EQ(3.0f, t[86].defaultValue);
    EXPECT_EQ(1.0f, t[87].defaultValue);
    EXPECT_EQ(22.0f, t[48].defaultValue);
}

TEST(ModulationTables, NamesIdsAndScales)
{
    // The names exist twice, in a plain array and in the info rows, so a rename has to be made in
    // both.
    for (int i = 0; i < ZorCore::numModSources; ++i)
        EXPECT_STREQ(ZorCore::modSourceName[i], ZorCore::modSourceInfo[i].name) << i;
    for (int i = 0; i < ZorCore::numModDestinations; ++i)
    {
        EXPECT_STREQ(ZorCore::modDestinationName[i], ZorCore::modDestinationInfo[i].name) << i;
        EXPECT_EQ(0.0f, ZorCore::modDestinationInfo[i].offset);
    }

    struct SourceCase
    {
        int index;
        const char* id;
        float scale, offset;
    };
    // Read as x * scale + offset, 2 and -1 spread 0..1 over -1..1, and 1/64 with -1 puts 64 at
    // zero. The id does not tell the scale: entries 3, 31 and 55 are called Bipoler but keep 1 and
    // 0. These scales are powers of two, so exact comparison holds.
    const SourceCase sources[] = {
        { 0, "ModSourceNone", 1, 0 },
        { 2, "ModSourceBreathBipoler", 2, -1 },
        { 3, "ModSourceVibratoBipoler", 1, 0 },
        { 4, "ModSourceVibratoRaw", 1, 0 },
        { 7, "ModSourceNote", 0.0078125f, 0 },
        { 8, "ModSourceNoteBipolar", 0.015625f, -1 },
        { 13, "ModSourceEg1Bipoler", 2, -1 },
        { 23, "ModSourceLfo2Bipoler", 2, -1 },
        { 24, "ModSourceOsc1", 0.5f, 0.5f },
        { 31, "ModSourceOsc1PwmBipoler", 1, 0 },
        { 54, "ModSourceOsc4Noise", 0.5f, 0.5f },
        { 55, "ModSourceOsc4NoiseBipoler", 1, 0 },
    };
    for (const auto& c : sources)
    {
        EXPECT_STREQ(c.id, ZorCore::modSourceInfo[c.index].id);
        EXPECT_EQ(c.scale, ZorCore::modSourceInfo[c.index].scale) << c.index;
        EXPECT_EQ(c.offset, ZorCore::modSourceInfo[c.index].offset) << c.index;
    }

    struct DestinationCase
    {
        int index;
        const char* name;
        const char* id;
        float depthScale;
    };
    const DestinationCase destinations[] = {
        { 0, "None", "ModDestinationNone", 0 },
        { 1, "OSC Master Pitch", "ModDestinationOscMasterPitch", 24 },
        { 2, "OSC Master PWM Width", "ModDestinationOscMasterPwmWidth", 1 },
        { 4, "OSC 1 FM", "ModDestinationOsc1FM", 1 },
        { 21, "OSC 4 Pitch", "ModDestinationOsc4Pitch", 24 },
        { 25, "OSC 4 Noise Level", "ModDestinationOsc4NoiseLevel", 1 },
        { 26, "OSC 4 PWM Phase", "ModDestinationOsc4PwmPhase", 1 },
        { 29, "Filter 2 Frequency", "ModDestinationFilter2Frequency", 150 },
        { 40, "EG 4 Rate", "ModDestinationEg4Rate", 1 },
        { 43, "Enhancer Delay", "ModDestinationEnhancerDelay", 0.05f },
        { 44, "Enhancer Mix", "ModDestinationEnhancerMix", 1 },
    };
    for (const auto& c : destinations)
    {
        EXPECT_STREQ(c.name, ZorCore::modDestinationName[c.index]);
        EXPECT_STREQ(c.id, ZorCore::modDestinationInfo[c.index].id);
        EXPECT_EQ(c.depthScale, ZorCore::modDestinationInfo[c.index].depthScale) << c.index;
    }
    // The same two names stand at 20 and 38 in HarmonicData, five places lower, so the two
    // numberings must not be mixed.
    EXPECT_STREQ("LC_BO_LH_RO25_T0", ZorCore::oscWaveform2Name[25]);
    EXPECT_STREQ("LC_WO_LH_RO2", ZorCore::oscWaveform2Name[43]);
}

TEST(ProgramRecord, CopiesAllFields)
{
    ZorCore::Program a;
    // The last of the 200 values, so a copy that stops short is noticed.
    a.values[199] = 3.0f;
    a.name = "Lead";
    a.author = "me";
    a.comment = "c";
    a.patchMD5 = "abc";
    const ZorCore::Program b = a;
    EXPECT_EQ(3.0f, b.values[199]);
    EXPECT_EQ("Lead", b.name);
    EXPECT_EQ("me", b.author);
    EXPECT_EQ("c", b.comment);
    EXPECT_EQ("abc", b.patchMD5);
}
