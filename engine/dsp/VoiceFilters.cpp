/*
 * Runs two saturating ladder filters side by side at the oversampled rate, mixes them into two
 * paths and reduces each path to one value per sample. Setting the rate fills tables indexed by
 * note; for each sample, settings and modulation become a table position, from which the ladder
 * coefficients are interpolated. The ladder loop then advances its work block, and the routing
 * combines the outputs with values kept from the previous sample. The tables hold for one rate and
 * factor only, so set the rate before rendering; a reset leaves them intact.
 */
#include "engine/dsp/VoiceFilters.h"

#include "engine/dsp/LadderKernel.h"
#include "engine/dsp/Vec4.h"

#include <algorithm>
#include <cmath>

namespace zor::dsp
{
namespace
{
inline float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

// Soft saturation of every ladder stage: w − w³/4 on the input clipped to ±1, so a stage
// never leaves ±0.75 however hard it is driven. The cubic and the clip are computed side by
// side and the clip chosen afterwards (the same values, a shorter dependency chain).
inline Vec4 saturate(Vec4 v)
{
    // At ±1 the cubic reaches ±0.75 and so meets the clip without a step. Further out it falls
    // back, an input of 2 giving 0, which is why the limit replaces it there.
    const Vec4 cubic = v - (Vec4::broadcast(0.25f) * v) * (v * v);
    const Vec4 magnitude = max(v, Vec4::broadcast(0.0f) - v);
    const Vec4 limit = select(v < Vec4::broadcast(0.0f), Vec4::broadcast(-0.75f), Vec4::broadcast(0.75f));
    return select(magnitude > Vec4::broadcast(1.0f), limit, cubic);
}

// Indexed by Type, so the rows must keep that enum's order. Loop gain before limiting is at most
// 6.1905, so 10.0 never bites, while 4.268017 takes hold from a resonance of about 0.83.
constexpr VoiceFilters::TypeSettings typeTable[4] = {
    { 0.598f, 10.0f, 3.5f, true },     // LPF24
    { 0.2f, 4.268017f, 1.4f, true },   // LPF12
    { 0.2f, 4.268017f, 1.4f, false },  // HPF12
    { 0.2f, 4.268017f, 1.4f, true },   // BPF12
};

// Shares of filter 1 and filter 2 in path 1. Serial takes filter 2 alone, because filter 1 already
// feeds it.
inline void connectionWeights(int c, float& weight1, float& weight2)
{
    switch (c)
    {
    case VoiceFilters::serial: weight1 = 0.0f; weight2 = 1.0f; break;
    case VoiceFilters::parallel1: weight1 = 1.0f; weight2 = 1.0f; break;
    default: weight1 = 1.0f; weight2 = 0.0f; break;
    }
}

// Reads entry j + 1 even when t is 0, so j may be at most 172, the entry before the guard.
struct CutoffLookup
{
    int j;
    float t;
    float operator()(const float* table) const { return table[j] + (table[j + 1] - table[j]) * t; }
};
} // namespace

// Each stage moves by g × (saturated input − its own saturated output of the previous step). The
// stages run in order, so each one takes the new output of the stage before it.
void runLadders(LadderBlock& b)
{
    // Each ladder is one long dependency chain per step; the stage-independent terms are
    // kept off it.
    const Vec4 g = Vec4::load(b.gain);
    const Vec4 halfK = Vec4::load(b.halfK);
    const Vec4 drive = Vec4::load(b.drive);
    const Vec4 comp = Vec4::load(b.compensation);
    const Mask4 isLpf12 = Mask4::fromInts(b.lpf12);
    const Mask4 isHpf12 = Mask4::fromInts(b.hpf12);
    const Mask4 isBpf12 = Mask4::fromInts(b.bpf12);
    const Vec4 two = Vec4::broadcast(2.0f), four = Vec4::broadcast(4.0f);
    // The high- and band-pass taps only when a lane uses them.
    const bool anyHpf12 = any(isHpf12);
    const bool anyBpf12 = any(isBpf12);
    Vec4 y[4], u[4];
    for (int k = 0; k < 4; ++k)
    {
        y[k] = Vec4::load(b.y[k]);
        u[k] = Vec4::load(b.u[k]);
    }
    Vec4 prev = Vec4::load(b.previous);

    for (int s = 0; s < b.steps; ++s)
    {
        const Vec4 in = Vec4::load(b.input[s]);
        // The feedback is K times the mean of the last two fourth-stage outputs. prev must be read
        // before it takes y[3], and y[3] before the stages overwrite it.
        const Vec4 a0 = (in * drive - halfK * prev) - halfK * y[3];
        prev = y[3];
        const Vec4 u0 = saturate(a0);
        Vec4 c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = y[k] - g * u[k];
        y[0] = c[0] + g * u0;
        u[0] = saturate(y[0]);
        y[1] = c[1] + g * u[0];
        u[1] = saturate(y[1]);
        y[2] = c[2] + g * u[1];
        u[2] = saturate(y[2]);
        y[3] = c[3] + g * u[2];
        u[3] = saturate(y[3]);

        Vec4 out = select(isLpf12, y[1], y[3]);
        // The weights 1, −2, 1 sum to zero, as do 2, −4, 2 below, so a steady level cancels once
        // the stages have settled.
        if (anyHpf12)
            out = select(isHpf12, u0 - two * u[0] + u[1], out);
        if (anyBpf12)
            out = select(isBpf12, two * u[1] - four * u[2] + two * u[3], out);
        (out * comp).store(b.output[s]);
    }
    for (int k = 0; k < 4; ++k)
    {
        y[k].store(b.y[k]);
        u[k].store(b.u[k]);
    }
    prev.store(b.previous);
}

const VoiceFilters::TypeSettings& VoiceFilters::typeSettings(int t)
{
    return typeTable[std::min(std::max(t, 0), 3)];
}

float VoiceFilters::cutoffCurve(float knob)
{
    // 101 points of the knob × 10, steeper at both ends, plus a guard point.
    static const auto points = [] {
        struct Table
        {
            float p[102];
        } table {};
        for (int v = 0; v <= 100; ++v)
        {
            float s;
            // The segments join without a jump: v = 24 gives 36, 84 gives 96, 90 gives 108 and 100
            // gives 148. Knob 5 reads v = 50, hence 62 semitones.
            if (v <= 24)
                s = -12.0f + 2.0f * static_cast<float>(v);
            else if (v <= 84)
                s = 36.0f + static_cast<float>(v - 24);
            else if (v <= 90)
                s = 96.0f + 2.0f * static_cast<float>(v - 84);
            else
                s = 108.0f + 4.0f * static_cast<float>(v - 90);
            table.p[v] = s;
        }
        table.p[101] = table.p[100];
        return table;
    }();
    const float v = clampf(knob, 0.0f, 10.0f) * 10.0f;
    const int i = std::min(static_cast<int>(v), 100);
    const float w = v - static_cast<float>(i);
    return points.p[i] + (points.p[i + 1] - points.p[i]) * w;
}

void VoiceFilters::pathWeights(int c, float& weight1, float& weight2) { connectionWeights(c, weight1, weight2); }

VoiceFilters::VoiceFilters() : ladder(std::make_unique<LadderBlock>())
{
    useFusedKernels = fusedMultiplyAddAvailable();
    setSampleRate(44100.0, 4);
}

// Defined here because the header only declares LadderBlock, and unique_ptr needs the complete
// type to delete it.
VoiceFilters::~VoiceFilters() = default;

void VoiceFilters::setSampleRate(double rate, int os)
{
    oversampling = std::min(std::max(os, 1), maxOversampling);
    const double osRate = static_cast<double>(oversampling) * rate;
    // The f suffixes count: each constant is rounded to float before it widens, so dropping them
    // would shift the tables slightly.
    const double c1873 = 1.873f, c4955 = 0.4955f, c649 = 0.649f, c18409 = 1.8409f, c9968 = 0.9968f, c39364 = 3.9364f;
    for (int i = 0; i <= 172; ++i)
    {
        // Entry 93 is 440 Hz, MIDI note 69, so the index is the note plus 24.
        const double hz = 440.0 * std::pow(2.0, (i - 93) / 12.0);
        // The cutoff as a share of the oversampled Nyquist frequency, held 1 Hz under the base
        // rate's own: at 44100 Hz and factor 4 it tops out near 0.25.
        const double f = std::min(std::min(hz, rate / 2.0 - 1.0) * 2.0 / osRate, 1.0);
        normalisedCutoff[i] = static_cast<float>(f);
        cutoffCoefficient[i] = static_cast<float>(
            1.0 - std::exp((((-c1873 * f - c4955) * f * f + c649 * f) * M_PI - 3.1378226785894876) * f));
        resonanceCompensation[i] = static_cast<float>(c18409 * f + c9968 - c39364 * f * f);
    }
    normalisedCutoff[173] = normalisedCutoff[172];
    cutoffCoefficient[173] = cutoffCoefficient[172];
    resonanceCompensation[173] = resonanceCompensation[172];

    // The decimation low-pass keeps the base rate's band; below 44.1 kHz its corner moves
    // down with the rate (at 10 kHz and below a fixed 20 kHz would pass the oversampled
    // Nyquist frequency, where the design's poles leave the unit circle).
    const double corner = limitedCorner(20000.0, rate);
    const double w = 2.0 * M_PI * corner / osRate;
    const double beta = (0.5 - 0.25 * std::sin(w)) / (1.0 + 0.5 * std::sin(w));
    const double gamma = (0.5 + beta) * std::cos(w);
    // b0 + b1 + b2 equals 1 + a1 + a2, up to rounding, so a steady level passes at gain 1.
    b0 = static_cast<float>((0.5 + beta - gamma) / 2.0);
    b1 = static_cast<float>(0.5 + beta - gamma);
    b2 = b0;
    a1 = static_cast<float>(-2.0 * gamma);
    a2 = static_cast<float>(2.0 * beta);
}

// The delayed buffers must go too, or the next sample would play a leftover. Ladder coefficients
// lost with the block are rewritten by process before the ladders run.
void VoiceFilters::reset()
{
    *ladder = LadderBlock {};
    decimator = DecimatorState {};
    for (int s = 0; s < maxOversampling; ++s)
        filter1Out[s] = filter2Out[s] = delayedFilter1Out[s] = delayedBus2[s] = path1[s] = path2[s] = 0.0f;
    path1Value = path2Value = 0.0f;
}

float VoiceFilters::stageOutput(int filter, int stage) const { return ladder->y[stage][filter]; }
float VoiceFilters::saturatedStage(int filter, int stage) const { return ladder->u[stage][filter]; }
float VoiceFilters::previousY4(int filter) const { return ladder->previous[filter]; }

ZOR_DSP_MULTIVERSION void VoiceFilters::process(const float* mod, const float* bus1, const float* bus2, const VoiceControls& controls)
{
    const int os = oversampling;
    LadderBlock& b = *ladder;
    // Zero at note 60. With full key tracking a semitone moves the cutoff by 1.25, so note 72 adds
    // 15.
    const float keyTrackBase = controls.masterPitch * 1.25f - 75.0f;

    for (int f = 0; f < 2; ++f)
    {
        const int tap = std::min(std::max(static_cast<int>(type[f]), 0), 3);
        const TypeSettings& ts = typeTable[tap];
        const float r = clampf(resonance[f] + mod[dest::filter1Resonance + 2 * f], 0.0f, 1.0f);
        const float rr = r * r;
        const int source = std::min(std::max(static_cast<int>(breathSource[f]), 0), numBreathSources - 1);
        // Adding 24 turns semitones into a table index: a base of 62 with LPF24 and no modulation
        // or tracking gives 86.598, so j = 86 and t = 0.598.
        float z = controls.smoothedBreath * controls.breathSource[source] * breathAmount[f] + baseCutoff[f] + 24.0f
                  + ts.cutoffOffset + mod[dest::filter1Frequency + 2 * f] + keyTrackBase * keyTrack[f];
        z = clampf(z, 0.0f, 172.0f);
        const int j = std::min(static_cast<int>(z), 172);
        const CutoffLookup lookup { j, z - static_cast<float>(j) };
        gain[f] = lookup(cutoffCoefficient);
        feedbackGain[f] = clampf(feedbackFactor * rr, 0.0f, ts.feedbackLimit) * lookup(resonanceCompensation);
        if (ts.driveAndCompensation)
        {
            // Rises from 1 without resonance to 2 at full: r = 0.5 gives rr = 0.25 and 2 − 0.5625
            // = 1.4375.
            drive[f] = 2.0f - (1.0f - rr) * (1.0f - rr);
            compensation[f] = (lookup(normalisedCutoff) * ts.outputCompensation + 1.1f) * rr + 1.0f;
        }
        else
        {
            drive[f] = 1.0f;
            compensation[f] = 1.0f;
        }
        // Both ladders run side by side as lanes 0 and 1 of one vector.
        b.gain[f] = gain[f];
        b.halfK[f] = 0.5f * feedbackGain[f];
        b.drive[f] = drive[f];
        b.compensation[f] = compensation[f];
        b.lpf12[f] = tap == lpf12 ? -1 : 0;
        b.hpf12[f] = tap == hpf12 ? -1 : 0;
        b.bpf12[f] = tap == bpf12 ? -1 : 0;
    }

    float weight1, weight2;
    connectionWeights(connection, weight1, weight2);
    // Both filters run in one pass, so in serial filter 2 gets filter 1's output from the same
    // step of the previous sample. In parallel, bus 2 is held back equally and filter 1 is delayed
    // at the mix, so each connection lags by one base-rate sample.
    const bool serialInput = connection == serial;
    const bool secondPath = connection == parallel2;

    // Filter 2 reads the delayed buffers before the routing below overwrites them.
    const float* secondInput = serialInput ? delayedFilter1Out : delayedBus2;
    for (int s = 0; s < os; ++s)
    {
        b.input[s][0] = bus1[s];
        b.input[s][1] = secondInput[s];
    }
    b.steps = os;
    if (useFusedKernels)
        runLaddersFused(b);
    else
        runLadders(b);

    // Routing and the decimation low-pass of both paths, path 1 in lane 0 and path 2 in
    // lane 1 of one vector (the same sums, term by term, as one biquad per path). The path
    // value is the filter output of the last step.
    const Vec4 w1 = Vec4::set(weight1, 0.0f, 0.0f, 0.0f);
    const Vec4 w2 = Vec4::set(weight2, secondPath ? 1.0f : 0.0f, 0.0f, 0.0f);
    const Vec4 vb0 = Vec4::broadcast(b0), vb1 = Vec4::broadcast(b1), vb2 = Vec4::broadcast(b2);
    const Vec4 va1 = Vec4::broadcast(a1), va2 = Vec4::broadcast(a2);
    Vec4 x1 = Vec4::load(decimator.x1);
    Vec4 x2 = Vec4::load(decimator.x2);
    Vec4 y1 = Vec4::load(decimator.y1);
    Vec4 y2 = Vec4::load(decimator.y2);
    alignas(16) float routed[maxOversampling][4];
    for (int s = 0; s < os; ++s)
    {
        const float out1 = b.output[s][0];
        const float out2 = b.output[s][1];
        filter1Out[s] = out1;
        filter2Out[s] = out2;
        const Vec4 x = Vec4::broadcast(delayedFilter1Out[s]) * w1 + Vec4::broadcast(out2) * w2;
        x.store(routed[s]);
        const Vec4 y = vb0 * x + vb1 * x1 + vb2 * x2 - va1 * y1 - va2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // Must follow the mix above, which needs the old value. bus2 is kept in every mode, so a
        // change of connection finds the previous sample's input ready.
        delayedFilter1Out[s] = out1;
        delayedBus2[s] = bus2[s];
    }
    for (int s = 0; s < os; ++s)
    {
        path1[s] = routed[s][0];
        path2[s] = routed[s][1];
    }
    x1.store(decimator.x1);
    x2.store(decimator.x2);
    y1.store(decimator.y1);
    y2.store(decimator.y2);
    // y1 holds the low-pass output of the last step; leaving out the earlier ones is the actual
    // rate reduction.
    path1Value = decimator.y1[0];
    path2Value = decimator.y1[1];
}
} // namespace zor::dsp
