// Reference renders of the whole voice signal path. The fixture holds the output of a few
// fixed programs as rendered by a trusted build; any rewrite of the signal path (vector
// layouts, regrouped arithmetic, fused multiply-add builds) must reproduce it to within
// float rounding. Regenerate only after a deliberate change of the sound:
//   ZOR_WRITE_DSP_GOLDEN=1 dsp_tests --gtest_filter='GoldenRender*'

#include "engine/dsp/VoiceDsp.h"
#include "support/BusyVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zor::dsp;

namespace
{
// The length is a multiple of extrasEvery, so the last sample, 319, carries the extra values (319
// % 8 is 7). The test sizes its scale table from the last row, so a length of 321 would end on a
// two-value row and leave the longer rows without a scale for their other columns.
constexpr int numSamples = 320;
constexpr int extrasEvery = 8; // modulation sources and inner paths are kept every 8th sample

// Every note gets the same three tables, so the reference does not depend on per-note table
// building. Slot 0 holds the saw; among the others, odd slots hold the 9-harmonic table and even
// slots the sine, so slot 20 is a sine and slot 21 is not.
void bindGoldenTables(Oscillators& o)
{
    static const float* saw = zor::test::harmonicTable(40, 1.0);
    static const float* soft = zor::test::harmonicTable(9, 2.0);
    static const float* sine = zor::test::harmonicTable(1, 1.0);
    for (int n = 0; n < Oscillators::numNotes; ++n)
    {
        o.setTable(0, n, saw);
        for (int w = 1; w < Oscillators::numWaves; ++w)
            o.setTable(w, n, (w % 2) != 0 ? soft : sine);
    }
    // Comes after the loops, when each slot of each note has its table.
    o.markTablesBound(true);
}

// Inputs of one renderSample call. render() builds a new one for each sample, so nothing carries
// over: a drive function must set a modulation value on every sample for which it should apply.
struct Frame
{
    float mod[numModDestinations] = {};
    VoiceControls controls;
    float inputLeft = 0.0f, inputRight = 0.0f;
};

struct GoldenCase
{
    // Becomes part of the fixture's file name and of the test's name, so it must be unique and
    // hold only letters, digits and underscores, as GoogleTest requires of parameter names.
    const char* name;
    double rate;
    // Run once per render, after the rate is set, the voice reset and the tables bound.
    std::function<void(VoiceDsp&)> program;
    std::function<void(int, Frame&)> drive; // per-sample modulation and controls
};

// Serial routing with a driven, fully resonant LPF12 into an HPF12, oscillators synced to
// the virtual master, the audio input as a waveform, filter 3 with negative feedback.
void serialProgram(VoiceDsp& v)
{
    auto& o = v.oscillators;
    for (int i = 0; i < 4; ++i)
    {
        o.semitoneOffset[i] = static_cast<float>(5 * i);
        o.sawLevel[i] = 0.8f;
        o.waveLevel[i] = 0.6f;
        // The fourth oscillator gets no pulse here; its noise level is raised below instead.
        o.pulseLevel[i] = i < 3 ? 0.7f : 0.0f;
        o.pulseWidth[i] = 0.5f;
        o.bus1Gain[i] = 1.0f;
        o.bus2Gain[i] = 1.0f;
        // Oscillator 2 takes item 0, the audio input, while the others take items 10, 11 and 13.
        // All four result fields are copied, because an input item works through the two input
        // gains and a table item through the index and wave gain.
        const auto sel = Oscillators::waveSelection(i == 2 ? 0 : 10 + i);
        o.waveIndex[i] = sel.waveIndex;
        o.waveGain[i] = sel.waveGain;
        o.inputLeftGain[i] = sel.inputLeftGain;
        o.inputRightGain[i] = sel.inputRightGain;
    }
    o.noiseLevel[3] = 0.6f;
    o.loFiAmount[3] = 0.9f;
    o.syncFlag[0] = 1;
    o.syncFlag[2] = 1;
    // The masters are derived from the flags, so the flags must be set first. Oscillator 0 has no
    // oscillator below it, so its master is the virtual one.
    Oscillators::computeSyncMasters(o.syncFlag, o.syncMaster);
    auto& f = v.filters;
    f.type[0] = VoiceFilters::lpf12;
    f.type[1] = VoiceFilters::hpf12;
    f.baseCutoff[0] = 70.0f;
    f.baseCutoff[1] = 40.0f;
    f.resonance[0] = 1.0f;
    f.resonance[1] = 0.8f;
    f.breathSource[1] = 2;
    f.breathAmount[1] = -20.0f;
    f.connection = VoiceFilters::serial;
    auto& f3 = v.filter3;
    f3.enable = 1.0f;
    f3.stages = 7;
    f3.frequency = 0.3f;
    f3.feedback = -0.9f;
    f3.mix = -0.6f;
    auto& out = v.output;
    out.ampLevel[0] = 0.8f;
    out.ampLevel[1] = 0.0f;
    out.ampBreathAmount[0] = 1.0f;
    out.ampBreathSource[0] = 1;
    // Reads the rate stored in the output stage, so render() has to call setSampleRate before it
    // runs the program.
    out.setShelves(-6.0, 9.0, v.output.sampleRate);
    out.exciterFrequency = 0.2f;
    out.exciterMix = -0.7f;
    out.enhancerDelayLeft = 0.0f;
    out.enhancerDelayRight = 0.0005f;
    out.enhancerMix = -0.4f;
    out.masterLevel = 1.0f;
}

// Parallel 1 with both filters summed into path 1, filter 3 off, high pitches (several
// wraps per base sample), no shelves.
void highProgram(VoiceDsp& v)
{
    auto& o = v.oscillators;
    for (int i = 0; i < 4; ++i)
    {
        // Offsets of 24, 36, 48 and 60 semitones on top of a master pitch that reaches 100.9, so
        // oscillator 3 goes up to 160.9 before modulation.
        o.semitoneOffset[i] = static_cast<float>(24 + 12 * i);
        o.sawLevel[i] = 0.3f;
        o.waveLevel[i] = 0.9f;
        o.pulseLevel[i] = i < 3 ? 0.4f : 0.0f;
        o.pulseWidth[i] = 0.95f;
        // Oscillators 0 and 1 feed bus 1 alone, 2 and 3 bus 2 alone, so each filter input has its
        // own material.
        o.bus1Gain[i] = i < 2 ? 1.0f : 0.0f;
        o.bus2Gain[i] = i < 2 ? 0.0f : 1.0f;
        o.waveIndex[i] = 20 + i;
        o.waveGain[i] = 1.0f;
    }
    o.syncFlag[3] = 1;
    Oscillators::computeSyncMasters(o.syncFlag, o.syncMaster);
    o.analogAmount = 1.0f;
    auto& f = v.filters;
    f.type[0] = VoiceFilters::bpf12;
    f.type[1] = VoiceFilters::lpf24;
    f.baseCutoff[0] = 100.0f;
    f.baseCutoff[1] = 20.0f;
    f.resonance[0] = 0.2f;
    f.resonance[1] = 0.95f;
    f.keyTrack[1] = -1.0f;
    f.connection = VoiceFilters::parallel1;
    auto& f3 = v.filter3;
    f3.enable = 0.0f;
    f3.stages = 12;
    f3.frequency = 0.5f;
    f3.feedback = 0.99f;
    f3.mix = 1.0f;
    auto& out = v.output;
    out.ampLevel[0] = out.ampLevel[1] = 1.0f;
    out.ampBreathAmount[0] = 0.5f;
    out.exciterFrequency = 0.0f;
    out.exciterMix = 1.0f;
    out.enhancerDelayLeft = 0.0007f;
    out.enhancerDelayRight = 0.0f;
    out.enhancerMix = 1.0f;
    out.masterLevel = 1.0f;
}

// The pitch rises from 50 to 65.95 over the 320 samples. It follows the sample index, not time, so
// at 96 kHz the same glide takes less than half as long as at 44.1 kHz.
void glide(int i, Frame& fr)
{
    fr.controls.masterPitch = 50.0f + 0.05f * static_cast<float>(i);
    fr.controls.smoothedBreath = 0.7f;
    fr.controls.breathSource[0] = 1.0f;
}

void sweep(int i, Frame& fr)
{
    const float t = static_cast<float>(i);
    fr.controls.masterPitch = 62.0f + 3.0f * std::sin(0.02f * t);
    fr.controls.smoothedBreath = 0.5f + 0.4f * std::sin(0.013f * t);
    fr.controls.breathSource[0] = 1.0f;
    fr.controls.breathSource[1] = 0.8f;
    fr.controls.breathSource[2] = 0.3f + 0.001f * t;
    fr.mod[dest::oscFm(1)] = 0.8f * std::sin(0.05f * t);
    // More than two whole cycles backwards, so the table position goes negative and has to be
    // wrapped.
    fr.mod[dest::oscFm(3)] = -2.3f;
    fr.mod[dest::oscPwmPhase(0)] = 0.2f * std::sin(0.07f * t);
    fr.mod[dest::oscMasterPwmWidth] = 0.1f;
    fr.mod[dest::osc4PwmPhase] = -0.5f;
    fr.mod[dest::osc4NoiseLevel] = 0.2f;
    fr.mod[dest::oscSawLevel(2)] = -0.3f;
    fr.mod[dest::filter1Frequency] = 12.0f * std::sin(0.03f * t);
    fr.mod[dest::filter2Resonance] = 0.1f;
    fr.mod[dest::filter3Frequency] = 0.2f * std::sin(0.011f * t);
    fr.mod[dest::filter3Resonance] = -0.1f;
    fr.mod[dest::filter3Mix] = 0.1f;
    fr.mod[dest::amp1Level] = 0.1f;
    fr.mod[dest::exciterFrequency] = 0.3f;
    fr.mod[dest::enhancerDelay] = 0.0004f;
    fr.inputLeft = 0.5f * std::sin(0.09f * t);
    fr.inputRight = 0.3f * std::cos(0.04f * t);
}

void high(int i, Frame& fr)
{
    // The pitch climbs 4.9 semitones over 50 samples and then drops back in one step, which covers
    // a sudden pitch change as well as a gradual one.
    fr.controls.masterPitch = 96.0f + 0.1f * static_cast<float>(i % 50);
    fr.controls.smoothedBreath = 1.0f;
    fr.controls.breathSource[0] = 1.0f;
    fr.mod[dest::oscPitch(2)] = 10.0f;
    fr.mod[dest::oscMasterPitch] = -2.0f;
    fr.mod[dest::filter2Frequency] = -6.0f;
    fr.mod[dest::enhancerMix] = -0.3f;
}

// Built on first use, since both the tests and the test name generator call it. A case is known by
// its index here, and the range at the end of the file must cover every entry.
const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases = {
        { "busy44k", 44100.0, zor::test::busyProgram, glide },
        { "serial44k", 44100.0, serialProgram, sweep },
        { "high44k", 44100.0, highProgram, high },
        { "busy96k", 96000.0, zor::test::busyProgram, glide },
        { "serial192k", 192000.0, serialProgram, sweep },
    };
    return cases;
}

// One rendered line per sample: left, right and, every `extrasEvery` samples, the values
// other parts of the engine read (oscillator outputs, both paths, filter 3).
std::vector<std::vector<float>> render(const GoldenCase& c)
{
    auto v = std::make_unique<VoiceDsp>();
    v->setSampleRate(c.rate);
    v->reset();
    bindGoldenTables(v->oscillators);
    c.program(*v);
    std::vector<std::vector<float>> rows;
    for (int i = 0; i < numSamples; ++i)
    {
        Frame fr;
        c.drive(i, fr);
        float l = 0.0f, r = 0.0f;
        v->renderSample(fr.mod, fr.controls, fr.inputLeft, fr.inputRight, l, r);
        std::vector<float> row { l, r };
        // True for samples 7, 15 and so on up to 319. Those 40 rows hold 21 values (2 outputs, 4
        // for each of 4 oscillators, 3 filter values); the others hold 2.
        if (i % extrasEvery == extrasEvery - 1)
        {
            const auto& o = v->oscillators;
            for (int k = 0; k < 4; ++k)
                row.insert(row.end(), { o.value[k], o.saw[k], o.wave[k], o.pulse[k] });
            row.insert(row.end(), { v->filters.path1Value, v->filters.path2Value, v->filter3.output });
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string fixturePath(const GoldenCase& c) { return std::string(ZOR_TEST_DATA_DIR) + "/dsp/golden_" + c.name + ".txt"; }

// A file that cannot be opened gives no rows, which the caller's row count check reports. Parsing
// of a line stops at the first text that is not a number, so a damaged line comes back short and
// fails the row size check.
std::vector<std::vector<float>> readFixture(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::vector<float>> rows;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream ls(line);
        std::vector<float> row;
        float x;
        while (ls >> x)
            row.push_back(x);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns void because ASSERT_NE leaves the function with a plain return.
void writeFixture(const std::string& path, const std::vector<std::vector<float>>& rows)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    for (const auto& row : rows)
    {
        // Nine significant digits are enough to read back exactly the same float, so the text
        // format adds no error of its own.
        for (size_t k = 0; k < row.size(); ++k)
            std::fprintf(f, k == 0 ? "%.9g" : " %.9g", static_cast<double>(row[k]));
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

class GoldenRender : public testing::TestWithParam<size_t>
{
};

TEST_P(GoldenRender, MatchesReferenceToFloatRounding)
{
    const GoldenCase& c = goldenCases()[GetParam()];
    const auto rows = render(c);
    // The variable only has to exist; its value is not looked at. The case is then skipped,
    // because comparing the render with a file just written from it would prove nothing.
    if (std::getenv("ZOR_WRITE_DSP_GOLDEN") != nullptr)
    {
        writeFixture(fixturePath(c), rows);
        GTEST_SKIP() << "wrote " << fixturePath(c);
    }
    const auto ref = readFixture(fixturePath(c));
    // Must be fatal: the loops below index ref with the row numbers of the new render.
    ASSERT_EQ(ref.size(), rows.size()) << "missing or short fixture " << fixturePath(c);

    // Rounding differences (operation order, fused multiply-add) stay near the float epsilon
    // of each value's scale; a changed formula, tap, coefficient or sample offset does not.
    std::vector<double> scale(ref.empty() ? 0 : ref.back().size(), 0.0);
    // Takes the peak of each column over the whole reference. Short rows only add to columns 0 and
    // 1.
    for (const auto& row : ref)
        for (size_t k = 0; k < row.size() && k < scale.size(); ++k)
            scale[k] = std::max(scale[k], std::fabs(static_cast<double>(row[k])));
    // Without this a silent reference would match a silent render.
    ASSERT_GT(scale[0], 0.01) << "reference is silent";
    double worst = 0.0;
    int worstRow = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        ASSERT_EQ(ref[i].size(), rows[i].size()) << "row " << i;
        for (size_t k = 0; k < rows[i].size(); ++k)
        {
            // A column that peaks at 0.5 may differ by 1e-4. The floor of 0.05 keeps the tolerance
            // at 1e-5 or more for very quiet columns, where a purely relative limit would be too
            // strict.
            const double tolerance = 2e-4 * std::max(scale[k], 0.05);
            const double d = std::fabs(static_cast<double>(rows[i][k]) - ref[i][k]);
            // Here 1.0 means the whole tolerance is used up. A NaN never counts as the worst, but
            // it still fails the assertion below, since comparisons with NaN are false.
            if (d / tolerance > worst)
                worst = d / tolerance, worstRow = static_cast<int>(i);
            ASSERT_LE(d, tolerance) << c.name << " sample " << i << " value " << k << ": " << rows[i][k] << " vs " << ref[i][k];
        }
    }
    std::printf("%s: worst deviation %.3g of the tolerance at sample %d\n", c.name, worst, worstRow);
}

// The range excludes its end, so 0 to 5 runs indices 0 to 4, the five entries of goldenCases(). A
// new case needs a higher end here or it is not run.
INSTANTIATE_TEST_SUITE_P(Programs, GoldenRender, testing::Range<size_t>(0, 5),
                         [](const testing::TestParamInfo<size_t>& info) { return std::string(goldenCases()[info.param].name); });
} // namespace
