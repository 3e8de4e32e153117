/*
 * Feeds a reverb tank copies of the input in sub-blocks and crossfades its output with the
 * original input for the bypass. Drained changes land in members first, and updateReverbParameters
 * then hands them to the tank, so a drain that changed something must be followed by that call.
 * The tank runs before the drains of its sub-block, so new tank settings are heard from the next
 * sub-block on, while a bypass change acts within the current one.
 */
#include "engine/fx/ZorReverb.h"

#include <algorithm>

const ParameterInfo ZorReverb::parameterInfo[ZorReverb::numParameters] = {
    { "Bypass", "Bypass", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f },
    { "Size", "Size", "", ParameterKind::Continuous, 0.0f, 10.0f, 3.0f, 0.1f },
    { "Width", "Width", "", ParameterKind::Continuous, 0.0f, 10.0f, 5.0f, 0.1f },
    { "High Damp", "HighDamp", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f },
    { "Wet/Dry", "WetDry", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f },
};

namespace
{
enum : unsigned { bypassIndex, sizeIndex, widthIndex, highDampIndex, wetDryIndex };
}

ZorReverb::ZorReverb()
{
    initialise("ZOR Reverb");
    // Nothing processes yet, so the tank can take the defaults directly;
    // the queued entries then change nothing when they are drained.
    applyStoredValues();
    // applyStoredValues fills only the members; this call passes them to the tank.
    updateReverbParameters();
}

void ZorReverb::levelsFor(float w, float& wet, float& dry)
{
    // The two pieces meet at w = 5 with wet and dry both at 0.75. The ends give wet 0 and dry 1 at
    // w = 0, and wet 1 and dry 0 at w = 10.
    if (w < 5.0f)
    {
        wet = 0.15f * w;
        dry = 1.0f - 0.05f * w;
    }
    else
    {
        wet = 0.05f * w + 0.5f;
        dry = 1.5f - 0.15f * w;
    }
}

unsigned ZorReverb::makeChanges(unsigned index, float value, ParameterChange* changes)
{
    switch (index)
    {
        case bypassIndex:
            changes[0] = { &bypassTarget, value >= 0.5f ? 1.0f : 0.0f, 0 };
            return 1;
        case sizeIndex:
            changes[0] = { &roomSize, value * 0.1f, 0 };
            return 1;
        case widthIndex:
            changes[0] = { &width, value * 0.1f, 0 };
            return 1;
        case highDampIndex:
            changes[0] = { &damping, value * 0.1f, 0 };
            return 1;
        case wetDryIndex:
        {
            // One value sets both levels, so the caller's array needs room for two entries.
            float wet = 0.0f, dry = 0.0f;
            levelsFor(value, wet, dry);
            changes[0] = { &wetLevel, wet, 0 };
            changes[1] = { &dryLevel, dry, 0 };
            return 2;
        }
        default:
            return 0;
    }
}

void ZorReverb::updateReverbParameters()
{
    const ReverbTank::Parameters& current = reverb.getParameters();
    // Skips the tank when nothing it uses has moved, for example after a drain that changed only
    // the bypass.
    if (current.roomSize == roomSize && current.width == width && current.damping == damping
        && current.wetLevel == wetLevel && current.dryLevel == dryLevel)
        return;
    ReverbTank::Parameters next = current; // keeps freezeMode as the tank has it
    next.roomSize = roomSize;
    next.width = width;
    next.damping = damping;
    next.wetLevel = wetLevel;
    next.dryLevel = dryLevel;
    reverb.setParameters(next);
}

void ZorReverb::prepareForSampleRate()
{
    reverb.setSampleRate(sampleRate);
    bypassCoefficient = static_cast<float>(smoothingCoefficient());
}

void ZorReverb::reset()
{
    bypassCurrent = 1.0f;
    reverb.reset();
    // The result can be ignored because the comparison with the tank's settings follows either
    // way.
    finishBlock();
    updateReverbParameters();
}

void ZorReverb::processBlock(const float* const* in, float* const* out, unsigned numSamples)
{
    float* const scratchLeft = scratch.data();
    float* const scratchRight = scratch.data() + subBlockSize;
    const float k = bypassCoefficient;
    lastSubBlockCount = 0;

    for (unsigned start = 0; start < numSamples; start += subBlockSize)
    {
        // A block of 600 samples is split into 256, 256 and 88.
        const unsigned m = std::min(subBlockSize, numSamples - start);
        // Sizes past the eighth are not kept, while the count goes on.
        if (lastSubBlockCount < lastSubBlockSizes.size())
            lastSubBlockSizes[lastSubBlockCount] = m;
        ++lastSubBlockCount;

        // The tank overwrites the buffers it is given, and the crossfade below still needs the
        // plain input.
        std::copy(in[0] + start, in[0] + start + m, scratchLeft);
        std::copy(in[1] + start, in[1] + start + m, scratchRight);
        reverb.processStereo(scratchLeft, scratchRight, static_cast<int>(m));

        // The crossfade in 64-sample stretches (sub-blocks are multiples of 64 long), each
        // after the drain at its start.
        for (unsigned from = 0; from < m; from += drainInterval)
        {
            if (drainChanges((start + from) | (drainInterval - 1)) != 0)
                updateReverbParameters();
            const float goal = isBypassForced() ? 1.0f : bypassTarget;
            const unsigned to = std::min(m, from + drainInterval);
            auto mix = [&](unsigned j, float b) {
                const unsigned position = start + j;
                out[0][position] = b * in[0][position] + (1.0f - b) * scratchLeft[j];
                out[1][position] = b * in[1][position] + (1.0f - b) * scratchRight[j];
            };
            if (bypassCurrent == goal)
            {
                // A crossfade on its goal stays there: one gain for the whole stretch.
                const float b = bypassCurrent;
                for (unsigned j = from; j < to; ++j)
                    mix(j, b);
            }
            else
            {
                for (unsigned j = from; j < to; ++j)
                {
                    mix(j, bypassCurrent);
                    smooth(bypassCurrent, goal, k);
                }
            }
        }
    }

    // Changes applied at the block's end must reach the tank now; the next block's drain would not
    // report them again.
    if (finishBlock())
        updateReverbParameters();
}
