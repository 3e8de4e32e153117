#include "CoreTestHelpers.h"
#include "support/BusyVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The control code (rings, ramps, glide, modulation matrix, envelopes, LFOs) must keep
// rendering the same bits when it is reworked for speed. Each case plays a fixed program
// and a fixed performance in uneven blocks and hashes the control state seen at every
// block end; the sound is kept as its level.
//
// Exact bits only where they are the same on every x86-64 build and CPU: the control code
// is plain scalar code, but the voice picks an FMA build where the CPU has one (and the
// sanitizer build does not), so its samples, and control values a case modulates with
// oscillator sources, may differ in their last bits. Those are compared with a tolerance.
// The values live in tests/data/core/golden_control.txt ("name control-hash level", "-"
// for no exact hash); set ZOR_WRITE_CORE_GOLDEN=1 to rewrite them after a deliberate
// change of the sound.

namespace
{
constexpr double rate = 44100.0;

struct Fnv
{
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    void add(float v) { add(&v, sizeof(v)); }
    void add(int32_t v) { add(&v, sizeof(v)); }
};

// An action taken before the block that starts at `atSample` renders; sample times of
// MIDI sent there count from that block's start.
struct Step
{
    int atSample;
    std::function<void(ZorCore&)> act;
};

struct GoldenCase
{
    const char* name;
    bool controlIndependentOfVoice; // no oscillator modulation source
    std::vector<std::pair<unsigned, float>> program;
    std::vector<Step> performance;
    int samples;
};

void cc(ZorCore& c, int number, int value, uint32_t t = 0) { c.handleMidiMessage(0xb0, static_cast<uint8_t>(number), static_cast<uint8_t>(value), t); }

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases;

    // Glide in Time mode, a breath swell, vibrato, a legato second note, pitch bend, a
    // sustain level ramping while it is held, slot depths and wiring changing mid-note,
    // the release into idle and a second phrase.
    cases.push_back({ "legato_breath_vibrato", true,
                      {
                          { 3, 8 }, { 12, 6 }, { 16, 1 }, { 17, 1 }, { 11, 7 },  // saws on both buses
                          { 130, 1 }, { 4, 6 },                                   // OSC 1 plays the input
                          { 36, 0 }, { 37, 4 }, { 38, 6 }, { 40, 5 },             // filter 1
                          { 56, 1 }, { 57, 4 }, { 58, 5 }, { 59, 3 },             // EG 1
                          { 61, 0.5f }, { 62, 2 }, { 63, 7 }, { 64, 6 },          // EG 2
                          { 66, 3 }, { 67, 5 }, { 68, 2 }, { 69, 1 }, { 70, 1 },  // EG 3, retrigger
                          { 76, 1 }, { 79, 6 }, { 80, 2 }, { 83, 4 },             // LFOs
                          { 84, 12 }, { 85, 0 }, { 86, 27 }, { 87, 6 },           // EG 1 -> filter 1 cutoff
                          { 88, 20 }, { 89, 1 }, { 90, 34 }, { 91, -4 },          // LFO 1 x breath -> master level
                          { 92, 14 }, { 93, 0 }, { 94, 37 }, { 95, 3 },           // EG 2 -> EG 1 rate
                          { 96, 3 }, { 97, 0 }, { 98, 1 }, { 99, 2 },             // filtered vibrato -> master pitch
                          { 100, 24 }, { 101, 0 }, { 102, 0 }, { 103, 5 },        // osc 1 to the scratch accumulator
                          { 116, 2 }, { 117, 5 }, { 118, 0 }, { 119, 0 }, { 120, 5 }, // glide, Time mode
                          { 154, 6 },
                      },
                      {
                          { 0, [](ZorCore& c) { cc(c, 2, 20); cc(c, 1, 64); c.handleMidiMessage(0x90, 60, 90, 10); } },
                          { 1000, [](ZorCore& c) { cc(c, 2, 110, 3); cc(c, 1, 90, 40); } },
                          { 2500, [](ZorCore& c) { c.handleMidiMessage(0x90, 67, 70, 7); c.handleMidiMessage(0x80, 60, 0, 7); } },
                          { 3300, [](ZorCore& c) { c.handleMidiMessage(0xe0, 0, 90, 2); cc(c, 1, 20, 50); } },
                          { 4000, [](ZorCore& c) { c.setParameterValue(58, 9.0f); c.setParameterValue(107, 4.0f); } },
                          { 4200, [](ZorCore& c) { c.setParameterValue(104, 22); c.setParameterValue(106, 29); } },
                          { 5200, [](ZorCore& c) { c.setParameterValue(95, 0.0f); c.setParameterValue(102, 31); } },
                          { 6000, [](ZorCore& c) { c.setParameterValue(87, 0.0f); cc(c, 2, 60, 1); } },
                          { 7000, [](ZorCore& c) { c.handleMidiMessage(0x80, 67, 0, 30); cc(c, 2, 0, 30); } },
                          { 16000, [](ZorCore& c) { c.setParameterValue(87, -7.0f); c.handleMidiMessage(0x90, 55, 127, 0); cc(c, 2, 127); } },
                          { 18000, [](ZorCore& c) { c.setParameterValue(58, 0.0f); } },
                          { 19000, [](ZorCore& c) { c.handleMidiMessage(0x80, 55, 0, 0); } },
                      },
                      24000 });

    // Glide in Rate mode through the controller, key-synced LFOs, every slot busy with
    // oscillator, envelope and LFO sources, envelope rates modulated, fast notes.
    cases.push_back({ "rate_glide_full_matrix", false,
                      {
                          { 3, 10 }, { 4, 4 }, { 5, 5 }, { 12, 7 }, { 14, 6 }, { 16, 1 }, { 17, 1 },
                          { 21, 5 }, { 23, 5 }, { 25, 1 }, { 30, 4 }, { 32, 3 }, { 34, 1 }, { 35, 1 },
                          { 36, 0 }, { 38, 5 }, { 41, 2 }, { 43, 3 }, { 46, 2 },
                          { 47, 1 }, { 48, 12 }, { 50, 4 }, { 51, 5 },
                          { 56, 0 }, { 57, 2 }, { 58, 6 }, { 59, 2 }, { 60, 1 },
                          { 61, 4 }, { 62, 6 }, { 63, 3 }, { 64, 5 }, { 65, 1 },
                          { 66, 0 }, { 67, 1 }, { 68, 8 }, { 69, 6 },
                          { 71, 7 }, { 72, 3 }, { 73, 4 }, { 74, 4 }, { 75, 1 },
                          { 76, 2 }, { 77, 1 }, { 79, 8 }, { 80, 0 }, { 81, 1 }, { 83, 3 },
                          { 84, 12 }, { 85, 9 }, { 86, 27 }, { 87, 8 },
                          { 88, 22 }, { 89, 0 }, { 90, 38 }, { 91, -5 },
                          { 92, 25 }, { 93, 0 }, { 94, 4 }, { 95, 2 },
                          { 96, 33 }, { 97, 16 }, { 98, 31 }, { 99, -6 },
                          { 100, 20 }, { 101, 18 }, { 102, 39 }, { 103, 7 },
                          { 104, 2 }, { 105, 11 }, { 106, 35 }, { 107, 3 },
                          { 108, 55 }, { 109, 0 }, { 110, 2 }, { 111, 4 },
                          { 112, 8 }, { 113, 7 }, { 114, 40 }, { 115, -9 },
                          { 118, 1 }, { 119, 1 }, { 120, 8 }, { 150, 1 }, { 151, 2 },
                      },
                      {
                          { 0, [](ZorCore& c) { cc(c, 2, 100); cc(c, 5, 30); c.handleMidiMessage(0x90, 48, 100, 0); } },
                          { 1500, [](ZorCore& c) { c.handleMidiMessage(0x90, 72, 50, 20); } },
                          { 2600, [](ZorCore& c) { cc(c, 65, 0); c.handleMidiMessage(0x90, 52, 80, 0); } },
                          { 3500, [](ZorCore& c) { cc(c, 65, 127); cc(c, 5, 127, 12); c.handleMidiMessage(0x90, 64, 100, 12); } },
                          { 4500, [](ZorCore& c) { c.handleMidiMessage(0x80, 64, 0, 0); c.handleMidiMessage(0x80, 52, 0, 0); } },
                          { 4600, [](ZorCore& c) { c.handleMidiMessage(0x80, 72, 0, 0); c.handleMidiMessage(0x80, 48, 0, 0); } },
                          { 9000, [](ZorCore& c) { c.setParameterValue(86, 0); c.setParameterValue(91, 0); c.handleMidiMessage(0x90, 60, 100, 5); } },
                          { 10500, [](ZorCore& c) { c.handleMidiMessage(0x80, 60, 0, 5); } },
                      },
                      16000 });
    return cases;
}

const int blockSizes[] = { 64, 1, 37, 128, 200, 5, 512, 63, 65, 300, 2, 96 };

// Hash of the control state at every block end; the level of the left output in *outRms.
uint64_t renderCase(const GoldenCase& gc, double* outRms)
{
    auto core = makeTestCore(rate);
    // A band-limited saw for every wave and note, so that the oscillators (and the matrix
    // sources that read them) sound without building the shared tables.
    static const float* saw = zor::test::harmonicTable(30, 1.0);
    zor::test::bindEverywhere(core->voice.oscillators, saw);
    for (const auto& [index, value] : gc.program)
        core->setParameterValue(index, value);

    std::vector<float> input(static_cast<size_t>(gc.samples));
    for (int i = 0; i < gc.samples; ++i)
        input[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 330.0 * i / rate));

    Fnv fnv;
    double sum = 0.0;
    std::vector<float> l(512), r(512);
    size_t next = 0;
    int pos = 0;
    for (int b = 0; pos < gc.samples; ++b)
    {
        const int n = std::min(blockSizes[b % std::size(blockSizes)], gc.samples - pos);
        while (next < gc.performance.size() && gc.performance[next].atSample <= pos)
            gc.performance[next++].act(*core);
        core->renderBlock(input.data() + pos, input.data() + pos, l.data(), r.data(), n);
        for (int i = 0; i < n; ++i)
            sum += static_cast<double>(l[static_cast<size_t>(i)]) * l[static_cast<size_t>(i)];
        for (const auto& env : core->envelopes)
        {
            fnv.add(env.stage);
            fnv.add(env.countdown);
            fnv.add(env.output);
            fnv.add(env.sustain);
        }
        for (const auto& lfo : core->lfos)
        {
            fnv.add(lfo.phase);
            fnv.add(lfo.output);
        }
        for (const auto& slot : core->modSlots)
            fnv.add(slot.depth);
        // Entry 0 is scratch: nothing reads it.
        for (int d = 1; d < ZorCore::numModDestinations; ++d)
            fnv.add(core->modAccumulator[d]);
        const auto& c = core->control;
        for (float v : { c.breath, c.vibrato, c.glide, c.pitchBend, c.smoothedVelocity, c.gate, c.filteredVibrato,
                         c.glidePitch, c.glideDistance, c.glideDirection, c.masterPitch })
            fnv.add(v);
        pos += n;
    }
    *outRms = std::sqrt(sum / gc.samples);
    return fnv.h;
}

std::string goldenPath() { return std::string(ZOR_TEST_DATA_DIR) + "/core/golden_control.txt"; }

struct Golden
{
    std::string controlHash; // "-": not compared exactly
    double level = 0.0;
};

std::map<std::string, Golden> readGolden()
{
    std::map<std::string, Golden> m;
    std::ifstream in(goldenPath());
    std::string name;
    Golden g;
    while (in >> name >> g.controlHash >> g.level)
        m[name] = g;
    return m;
}

std::string hex(uint64_t v)
{
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}
} // namespace

TEST(GoldenControl, RendersTheStoredBits)
{
    const auto cases = goldenCases();
    std::vector<std::pair<std::string, Golden>> results;
    for (const auto& gc : cases)
    {
        double rms = 0.0;
        const uint64_t h = renderCase(gc, &rms);
        // The performance must actually sound, or the hash guards nothing.
        EXPECT_GT(rms, 1e-3) << gc.name;
        results.push_back({ gc.name, { gc.controlIndependentOfVoice ? hex(h) : "-", rms } });
    }

    if (std::getenv("ZOR_WRITE_CORE_GOLDEN") != nullptr)
    {
        std::ofstream out(goldenPath());
        out.precision(17);
        for (const auto& [name, g] : results)
            out << name << ' ' << g.controlHash << ' ' << g.level << '\n';
        ASSERT_TRUE(out.good()) << goldenPath();
        GTEST_SKIP() << "rewrote " << goldenPath();
    }

    const auto golden = readGolden();
    ASSERT_FALSE(golden.empty()) << "missing " << goldenPath();
    for (const auto& [name, g] : results)
    {
        const auto it = golden.find(name);
        ASSERT_NE(it, golden.end()) << name;
        EXPECT_EQ(it->second.controlHash, g.controlHash) << name << ": the control code no longer renders the same bits";
        EXPECT_NEAR(g.level, it->second.level, it->second.level * 0.01) << name << ": the sound's level moved";
    }
}

TEST(GoldenControl, SameBitsTwice)
{
    // Reproducible in one process: no state leaks between engines.
    const auto cases = goldenCases();
    double a = 0.0, b = 0.0;
    EXPECT_EQ(renderCase(cases[1], &a), renderCase(cases[1], &b));
}
