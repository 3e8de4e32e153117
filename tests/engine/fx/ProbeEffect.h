/*
 * Turns parameter changes into sample values, so that a test can tell from the output which
 * changes arrived, from which sample, and whether whole. makeChanges translates a new value into
 * writes to level or group; processBlock lets drainChanges carry those writes out at every 64th
 * sample, then copies the state to both outputs.
 */
#pragma once

#include "engine/fx/Q7fxCore.h"

// A minimal effect for testing the base: its output shows what the ring delivered.
// Output left = the "Level" the ring delivered; output right = 1 when the three
// entries of a "Group" change arrived together, else -1.
class ProbeEffect : public Q7fxTableEffect<ProbeEffect>
{
public:
    static constexpr unsigned numParameters = 6;
    static const ParameterInfo parameterInfo[numParameters];
    static const char* const waveNames[2];

    ProbeEffect() { initialise("Probe"); }

    const char* const* getParameterValueStringArray(unsigned index, unsigned* count) const override
    {
        if (index == 5)
        {
            *count = 2;
            return waveNames;
        }
        return Q7fxCore::getParameterValueStringArray(index, count); // Mode (3) has none
    }
    void reset() override
    {
        // Draining comes first, so that no older queued entry is left to overwrite the stored
        // values applied next.
        drainAllChanges();
        applyStoredValues();
    }

    float level = 0.0f;
    float group[3] = {};

protected:
    unsigned makeChanges(unsigned index, float value, ParameterChange* changes) override
    {
        if (index == 1)
        {
            changes[0] = { &level, value, 0 };
            return 1;
        }
        if (index == 2)
        {
            for (int k = 0; k < 3; ++k)
                changes[k] = { &group[k], value, 0 };
            return 3;
        }
        return 0;
    }
    void prepareForSampleRate() override {}
    void processBlock(const float* const* in, float* const* out, unsigned n) override
    {
        (void) in;
        for (unsigned i = 0; i < n; ++i)
        {
            // i | 63 is the last sample of the current 64-sample stretch, so a change takes hold
            // at the start of its stretch: one stamped 100 is heard from sample 64.
            if ((i & 63) == 0)
                drainChanges(i | 63);
            out[0][i] = level;
            out[1][i] = (group[0] == group[1] && group[1] == group[2]) ? 1.0f : -1.0f;
        }
        finishBlock();
    }
};

// The order gives the indices makeChanges tests for. Group's maximum of 1000000 lies below 2^24,
// so its whole numbers stay exact as floats and can be compared with ==.
inline const ParameterInfo ProbeEffect::parameterInfo[ProbeEffect::numParameters] = {
    { "Bypass", "Bypass", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f },
    { "Level", "Level", "", ParameterKind::Continuous, -10.0f, 10.0f, 1.0f, 0.1f },
    { "Group", "Group", "", ParameterKind::Integer, 0.0f, 1000000.0f, 0.0f, 1.0f },
    { "Mode", "Mode", "", ParameterKind::List, 0.0f, 3.0f, 1.0f, 1.0f },
    { "Coarse", "Coarse", "Cents", ParameterKind::Cents, -50.0f, 50.0f, 0.0f, 1.0f },
    { "Wave", "Wave", "", ParameterKind::List, 0.0f, 1.0f, 0.0f, 1.0f },
};
inline const char* const ProbeEffect::waveNames[2] = { "Sine", "Square" };

