#include "engine/ZorCore.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// The sample loop: control tick, vibrato, glide, master pitch, modulation matrix,
// envelopes and LFOs, then the voice's signal path.

namespace
{
float clampf(float x, float lo, float hi)
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

void addRelaxed(std::atomic<float>& a, float v)
{
    // The LFO page takes and restarts the sum with an exchange; a compare-and-swap add
    // never writes back a value read before that restart. Lock-free, so safe here.
    float expected = a.load(std::memory_order_relaxed);
    while (! a.compare_exchange_weak(expected, expected + v, std::memory_order_relaxed))
    {
    }
}

void addRelaxed(std::atomic<int32_t>& a, int32_t v)
{
    a.fetch_add(v, std::memory_order_relaxed);
}
} // namespace

void ZorCore::stepLfos()
{
    for (auto& lfo : lfos)
    {
        const float saw = 1.0f - lfo.phase;
        const float triangle = std::fabs(2.0f * lfo.phase - 1.0f);
        const float square = 2.0f * lfo.phase < 1.0f ? 1.0f : 0.0f;
        lfo.output = lfo.squareWeight * square + lfo.sawWeight * saw + lfo.triangleWeight * triangle;
        lfo.phase += lfo.increment;
        if (lfo.phase >= 1.0f)
            lfo.phase -= 1.0f;
    }
}

void ZorCore::stepControl()
{
    ControlState& c = control;

    // Vibrato: a 2 Hz high-pass takes the player's resting position out, then a smoother.
    const float x = c.rawVibrato;
    const float y = vibratoA * c.vibratoY1 + vibratoK * x - vibratoK * c.vibratoX1;
    c.vibratoX1 = x;
    c.vibratoY1 = y;
    c.filteredVibrato = vibratoQ * c.filteredVibrato + (1.0f - vibratoQ) * y;

    // Glide.
    float v = c.glideEnable != 0 ? c.glideSpeed * c.glide : c.glideSpeed;
    if (c.glideSwitch == 0)
        v = 0.0f;
    v = std::max(v, c.glideMinimumSpeed);
    const int j = static_cast<int>(clampf(v * 101.0f, 0.0f, 100.0f));
    const float r = tables->glideRate[j];
    const float step = c.glideMode != 0 ? r * 12.0f * c.glideDirection : r * c.glideDistance;
    c.glidePitch += step;
    if ((step > 0.0f && c.glidePitch >= c.glideTarget) || (step < 0.0f && c.glidePitch <= c.glideTarget))
    {
        c.glidePitch = c.glideTarget;
        c.glideDistance = 0.0f;
        c.glideDirection = 0.0f;
    }

    c.masterPitch = c.bendRange * c.pitchBend + c.glidePitch + tickTuningOffset + c.transpose + c.masterTune;

    // Modulation matrix. Only the active slots' accumulators can hold anything but 0
    // (see collectActiveModSlots), so only those are cleared.
    const int active = numActiveModSlots;
    for (int k = 0; k < active; ++k)
        *activeModSlots[k]->destination = 0.0f;
    for (int k = 0; k < active; ++k)
    {
        const ModSlot& slot = *activeModSlots[k];
        const float s1 = slot.scale1 * *slot.source1 + slot.offset1;
        const float s2 = slot.scale2 * *slot.source2 + slot.offset2;
        *slot.destination += (s2 * s1 * slot.destinationScale + slot.destinationOffset) * slot.depth;
    }

    // Envelopes. Stages: attack, decay, sustain, release, idle.
    for (int e = 0; e < numEnvelopes; ++e)
    {
        Envelope& env = envelopes[e];
        const int s = std::min(std::max(env.stage, 0), 4);
        float setting = 1.0f, start = 0.0f, end = 0.0f, multiplier = 1.0f, shape = 0.75f;
        switch (s)
        {
            case 0: setting = env.attack; start = env.attackStart; end = 1.0f; shape = 0.0f; break;
            case 1: setting = env.decay; start = 1.0f; end = env.sustain; break;
            case 2: start = env.sustain; end = env.sustain; multiplier = 0.0f; break;
            case 3: setting = env.release; start = env.releaseStart; end = 0.0f; break;
            default: multiplier = 0.0f; break;
        }
        if (multiplier != 0.0f)
        {
            const float* table = s == 0 ? tables->attackTime : tables->decayTime; // 101 points + guard
            const float px = clampf((setting - modAccumulator[37 + e]) * 100.0f, 0.0f, 100.0f);
            const int pj = static_cast<int>(px);
            const float rate = table[pj] + (table[pj + 1] - table[pj]) * (px - static_cast<float>(pj));
            env.countdown = std::max(0.0f, env.countdown - rate);
        }
        else
        {
            // Sustain and idle: the rate (finite, from the table) is scaled by 0, and
            // subtracting +0 leaves every value as it was.
            env.countdown = std::max(0.0f, env.countdown);
        }
        const float u = env.countdown;
        if (u == 1.0f)
        {
            // The usual case while sustaining or idle: the shaping gives exactly 1.
            env.output = end + (start - end);
        }
        else
        {
            const float u2 = u * u;
            const float shaped = u + shape * (u2 * u2 - u);
            env.output = end + (start - end) * shaped;
        }
        if (env.countdown <= 0.0f)
        {
            env.stage = std::min(s + 1, 4);
            env.countdown = 1.0f;
        }
    }

    stepLfos();
}

void ZorCore::collectActiveModSlots()
{
    // A slot whose depth is 0 adds (finite value) x 0, which leaves every accumulator's
    // bits as they were; nothing reads the scratch accumulator. A depth ramp can only start
    // while the rings are drained, so one taken now keeps its slot until the next tick.
    bool ramping[numModSlots] = {};
    for (const auto& ramp : ramps)
        if (ramp.remainingSamples > 0)
            for (int k = 0; k < numModSlots; ++k)
                if (ramp.target == &modSlots[k].depth)
                    ramping[k] = true;

    numActiveModSlots = 0;
    for (int k = 0; k < numModSlots; ++k)
    {
        ModSlot& slot = modSlots[k];
        if (slot.destination != &modAccumulator[0] && (slot.depth != 0.0f || ramping[k]))
            activeModSlots[numActiveModSlots++] = &slot;
    }
    // Slots that just left the list must not leave their last sums behind.
    std::fill(std::begin(modAccumulator), std::end(modAccumulator), 0.0f);
}

namespace
{
constexpr uint32_t lateEntries = 0xffffffffu;
}

void ZorCore::renderBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    if (numSamples <= 0)
        return;
    juce::ScopedNoDenormals noDenormals;

    auto clearOutputs = [&] {
        for (int i = 0; i < numSamples; ++i)
        {
            if (outLeft != nullptr)
                outLeft[i] = 0.0f;
            if (outRight != nullptr)
                outRight[i] = 0.0f;
        }
    };

    if (tailCountdown == 0 && !activity.load(std::memory_order_acquire))
    {
        // Idle: keep the command path and the LFO indicators moving, output exact zeros.
        // Everything pending belongs to this block or an earlier one (see below).
        processEvents(lateEntries);
        processDataEntries(lateEntries);
        makeUpDroppedChanges(); // before the LFOs move (see the ticks below)
        float sums[numLfos] = {};
        for (int i = 0; i < numSamples; ++i)
        {
            stepLfos();
            for (int l = 0; l < numLfos; ++l)
                sums[l] += lfos[l].output;
            if (movingRamps != 0)
                advanceRamps();
        }
        for (int l = 0; l < numLfos; ++l)
        {
            addRelaxed(lfoActivitySum[l], sums[l]);
            addRelaxed(lfoActivityCount[l], numSamples);
        }
        releaseFinishedRamps();
        clearOutputs();
        return;
    }

    const bool active = activity.exchange(false, std::memory_order_acq_rel);
    if (active || control.heldCount > 0 || !allEnvelopesIdle)
        tailCountdown = tailLength + numSamples;

    if (waitForWaveTables)
    {
        const auto& bank = WaveTableBank::getInstance();
        if (!bank.isReady())
        {
            clearOutputs();
            return;
        }
        if (!voice.oscillators.hasTables())
            voice.oscillators.bindWaveTables(bank);
    }

    float sums[numLfos] = {};
    for (int i = 0; i < numSamples; ++i)
    {
        if ((i & (controlTickSamples - 1)) == 0)
        {
            const auto upTo = static_cast<uint32_t>(i) | static_cast<uint32_t>(controlTickSamples - 1);
            processEvents(upTo);
            processDataEntries(upTo);
            // What a full ring still held is older than what it dropped: the stored values
            // go in before a sample is rendered with it.
            if (changesDropped.load(std::memory_order_relaxed))
                makeUpDroppedChanges();
            collectActiveModSlots();
            tickTuningOffset = tuningOffset.load(std::memory_order_relaxed);
            filteredVibrato.store(control.filteredVibrato, std::memory_order_relaxed);
        }

        // Read the inputs first: they may be the output buffers.
        const float inL = inLeft != nullptr ? inLeft[i] : 0.0f;
        const float inR = inRight != nullptr ? inRight[i] : 0.0f;

        stepControl();
        for (int l = 0; l < numLfos; ++l)
            sums[l] += lfos[l].output;

        voiceControls.masterPitch = control.masterPitch;
        voiceControls.smoothedBreath = control.breath;
        voiceControls.breathSource[0] = control.gate;
        for (int e = 0; e < numEnvelopes; ++e)
            voiceControls.breathSource[1 + e] = envelopes[e].output;

        float left = 0.0f, right = 0.0f;
        voice.renderSample(modAccumulator, voiceControls, inL, inR, left, right);
        if (outLeft != nullptr)
            outLeft[i] = left;
        if (outRight != nullptr)
            outRight[i] = right;

        if (movingRamps != 0)
            advanceRamps();
    }
    filteredVibrato.store(control.filteredVibrato, std::memory_order_relaxed);
    for (int l = 0; l < numLfos; ++l)
    {
        addRelaxed(lfoActivitySum[l], sums[l]);
        addRelaxed(lfoActivityCount[l], numSamples);
    }

    // Sample times count from the start of the block they were sent for, so an entry
    // still waiting now was stamped past the block's end. Left in place it would hold
    // back every later entry of its ring for good; it is taken now, at the block's end.
    processEvents(lateEntries);
    processDataEntries(lateEntries);

    releaseFinishedRamps();
    makeUpDroppedChanges();
    allEnvelopesIdle = std::all_of(std::begin(envelopes), std::end(envelopes),
                                   [](const Envelope& env) { return env.stage > 3; });
    tailCountdown = std::max(0, tailCountdown - numSamples);
}
