#include "engine/dsp/VoiceFilters.h"

#include <algorithm>
#include <cmath>

namespace zor::dsp
{
namespace
{
inline float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

// Soft saturation of every ladder stage: w − w³/4 on the clipped input, so a stage never
// leaves ±0.75 however hard it is driven.
inline float saturate(float v)
{
    const float w = clampf(v, -1.0f, 1.0f);
    return w - (0.25f * w) * (w * w);
}

constexpr VoiceFilters::TypeSettings typeTable[4] = {
    { 0.598f, 10.0f, 3.5f, true },     // LPF24
    { 0.2f, 4.268017f, 1.4f, true },   // LPF12
    { 0.2f, 4.268017f, 1.4f, false },  // HPF12
    { 0.2f, 4.268017f, 1.4f, true },   // BPF12
};

struct CutoffLookup
{
    int j;
    float t;
    float operator()(const float* table) const { return table[j] + (table[j + 1] - table[j]) * t; }
};
} // namespace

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

void VoiceFilters::pathWeights(int c, float& weight1, float& weight2)
{
    switch (c)
    {
    case serial: weight1 = 0.0f; weight2 = 1.0f; break;
    case parallel1: weight1 = 1.0f; weight2 = 1.0f; break;
    default: weight1 = 1.0f; weight2 = 0.0f; break;
    }
}

void VoiceFilters::setSampleRate(double rate, int os)
{
    oversampling = std::min(std::max(os, 1), maxOversampling);
    const double osRate = static_cast<double>(oversampling) * rate;
    const double c1873 = 1.873f, c4955 = 0.4955f, c649 = 0.649f, c18409 = 1.8409f, c9968 = 0.9968f, c39364 = 3.9364f;
    for (int i = 0; i <= 172; ++i)
    {
        const double hz = 440.0 * std::pow(2.0, (i - 93) / 12.0);
        const double f = std::min(std::min(hz, rate / 2.0 - 1.0) * 2.0 / osRate, 1.0);
        normalisedCutoff[i] = static_cast<float>(f);
        cutoffCoefficient[i] = static_cast<float>(
            1.0 - std::exp((((-c1873 * f - c4955) * f * f + c649 * f) * M_PI - 3.1378226785894876) * f));
        resonanceCompensation[i] = static_cast<float>(c18409 * f + c9968 - c39364 * f * f);
    }
    normalisedCutoff[173] = normalisedCutoff[172];
    cutoffCoefficient[173] = cutoffCoefficient[172];
    resonanceCompensation[173] = resonanceCompensation[172];

    const double w = 2.0 * M_PI * 20000.0 / osRate;
    const double beta = (0.5 - 0.25 * std::sin(w)) / (1.0 + 0.5 * std::sin(w));
    const double gamma = (0.5 + beta) * std::cos(w);
    b0 = static_cast<float>((0.5 + beta - gamma) / 2.0);
    b1 = static_cast<float>(0.5 + beta - gamma);
    b2 = b0;
    a1 = static_cast<float>(-2.0 * gamma);
    a2 = static_cast<float>(2.0 * beta);
}

void VoiceFilters::reset()
{
    for (int f = 0; f < 2; ++f)
    {
        for (int k = 0; k < 4; ++k)
            y[f][k] = u[f][k] = 0.0f;
        previousY4[f] = feedback[f] = 0.0f;
        decimator[f] = BiquadState {};
    }
    for (int s = 0; s < maxOversampling; ++s)
        filter1Out[s] = filter2Out[s] = delayedFilter1Out[s] = delayedBus2[s] = path1[s] = path2[s] = 0.0f;
    path1Value = path2Value = 0.0f;
}

void VoiceFilters::process(const float* mod, const float* bus1, const float* bus2, const VoiceControls& controls)
{
    const int os = oversampling;
    const int resonanceDest[2] = { dest::filter1Resonance, dest::filter2Resonance };
    const int frequencyDest[2] = { dest::filter1Frequency, dest::filter2Frequency };
    int tap[2];

    for (int f = 0; f < 2; ++f)
    {
        const TypeSettings& ts = typeSettings(type[f]);
        tap[f] = std::min(std::max(static_cast<int>(type[f]), 0), 3);
        const float r = clampf(resonance[f] + mod[resonanceDest[f]], 0.0f, 1.0f);
        const float rr = r * r;
        const int source = std::min(std::max(static_cast<int>(breathSource[f]), 0), numBreathSources - 1);
        float z = controls.smoothedBreath * controls.breathSource[source] * breathAmount[f] + baseCutoff[f] + 24.0f
                  + ts.cutoffOffset + mod[frequencyDest[f]] + (controls.masterPitch * 1.25f - 75.0f) * keyTrack[f];
        z = clampf(z, 0.0f, 172.0f);
        const int j = std::min(static_cast<int>(z), 172);
        const CutoffLookup lookup { j, z - static_cast<float>(j) };
        gain[f] = lookup(cutoffCoefficient);
        feedbackGain[f] = clampf(feedbackFactor * rr, 0.0f, ts.feedbackLimit) * lookup(resonanceCompensation);
        if (ts.driveAndCompensation)
        {
            drive[f] = 2.0f - (1.0f - rr) * (1.0f - rr);
            compensation[f] = (lookup(normalisedCutoff) * ts.outputCompensation + 1.1f) * rr + 1.0f;
        }
        else
        {
            drive[f] = 1.0f;
            compensation[f] = 1.0f;
        }
    }

    float weight1, weight2;
    pathWeights(connection, weight1, weight2);
    const bool serialInput = connection == serial;
    const bool secondPath = connection == parallel2;

    // Both ladders run side by side; each is one long dependency chain per step, so the
    // loop keeps the stage-independent terms off that chain.
    const float g0 = gain[0], g1 = gain[1];
    const float halfK0 = 0.5f * feedbackGain[0], halfK1 = 0.5f * feedbackGain[1];
    float ya[4] = { y[0][0], y[0][1], y[0][2], y[0][3] };
    float yb[4] = { y[1][0], y[1][1], y[1][2], y[1][3] };
    float ua[4] = { u[0][0], u[0][1], u[0][2], u[0][3] };
    float ub[4] = { u[1][0], u[1][1], u[1][2], u[1][3] };
    float prevA = previousY4[0], prevB = previousY4[1];

    for (int s = 0; s < os; ++s)
    {
        const float inA = bus1[s];
        const float inB = serialInput ? delayedFilter1Out[s] : delayedBus2[s];

        const float a0 = (inA * drive[0] - halfK0 * prevA) - halfK0 * ya[3];
        const float b0in = (inB * drive[1] - halfK1 * prevB) - halfK1 * yb[3];
        prevA = ya[3];
        prevB = yb[3];
        const float ua0 = saturate(a0);
        const float ub0 = saturate(b0in);

        float ca[4], cb[4];
        for (int k = 0; k < 4; ++k)
        {
            ca[k] = ya[k] - g0 * ua[k];
            cb[k] = yb[k] - g1 * ub[k];
        }
        ya[0] = ca[0] + g0 * ua0;
        yb[0] = cb[0] + g1 * ub0;
        ua[0] = saturate(ya[0]);
        ub[0] = saturate(yb[0]);
        ya[1] = ca[1] + g0 * ua[0];
        yb[1] = cb[1] + g1 * ub[0];
        ua[1] = saturate(ya[1]);
        ub[1] = saturate(yb[1]);
        ya[2] = ca[2] + g0 * ua[1];
        yb[2] = cb[2] + g1 * ub[1];
        ua[2] = saturate(ya[2]);
        ub[2] = saturate(yb[2]);
        ya[3] = ca[3] + g0 * ua[2];
        yb[3] = cb[3] + g1 * ub[2];
        ua[3] = saturate(ya[3]);
        ub[3] = saturate(yb[3]);

        auto tapOf = [](int t, float u0, const float* uu, const float* yy) {
            switch (t)
            {
            case lpf24: return yy[3];
            case lpf12: return yy[1];
            case hpf12: return u0 - 2.0f * uu[0] + uu[1];
            default: return 2.0f * uu[1] - 4.0f * uu[2] + 2.0f * uu[3];
            }
        };
        const float out1 = tapOf(tap[0], ua0, ua, ya) * compensation[0];
        const float out2 = tapOf(tap[1], ub0, ub, yb) * compensation[1];

        filter1Out[s] = out1;
        filter2Out[s] = out2;
        path1[s] = delayedFilter1Out[s] * weight1 + out2 * weight2;
        path2[s] = secondPath ? out2 : 0.0f;
        delayedFilter1Out[s] = out1;
        delayedBus2[s] = bus2[s];
    }

    for (int k = 0; k < 4; ++k)
    {
        y[0][k] = ya[k];
        y[1][k] = yb[k];
        u[0][k] = ua[k];
        u[1][k] = ub[k];
    }
    previousY4[0] = prevA;
    previousY4[1] = prevB;
    feedback[0] = 0.5f * (ya[3] + prevA);
    feedback[1] = 0.5f * (yb[3] + prevB);

    // Decimation to the base rate: the path value is the filter output of the last step.
    const float* paths[2] = { path1, path2 };
    float results[2];
    for (int p = 0; p < 2; ++p)
    {
        BiquadState& st = decimator[p];
        float out = st.y1;
        for (int s = 0; s < os; ++s)
        {
            const float x = paths[p][s];
            out = b0 * x + b1 * st.x1 + b2 * st.x2 - a1 * st.y1 - a2 * st.y2;
            st.x2 = st.x1;
            st.x1 = x;
            st.y2 = st.y1;
            st.y1 = out;
        }
        results[p] = out;
    }
    path1Value = results[0];
    path2Value = results[1];
}
} // namespace zor::dsp
