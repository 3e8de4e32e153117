#include "engine/ZorCore.h"

#include <algorithm>
#include <cmath>

// Parameter setters: display units in, internal values out through the rings. Each
// converter clamps again, so a value can never index a table outside its range.

namespace
{
constexpr float rampSeconds = 0.05f;
constexpr float switchRampSeconds = 0.02f;

float clampf(float x, float lo, float hi)
{
    // Written so that a NaN lands on `lo` rather than passing through.
    return x > lo ? (x < hi ? x : hi) : lo;
}

float switchValue(float x) { return x >= 0.5f ? 1.0f : 0.0f; }

int32_t truncClamped(float x, float lo, float hi) { return static_cast<int32_t>(clampf(x, lo, hi)); }

// Stored program values are written by either writer thread and read by others whole.
float loadStored(const float& v)
{
    float out;
    __atomic_load(&v, &out, __ATOMIC_RELAXED);
    return out;
}

// The cutoff curve in semitones at knob x 10 (0..100): steep at both ends, one
// semitone per step through the musical middle.
float cutoffPoint(int v)
{
    if (v <= 24)
        return -12.0f + 2.0f * static_cast<float>(v);
    if (v <= 84)
        return 36.0f + static_cast<float>(v - 24);
    if (v <= 90)
        return 96.0f + 2.0f * static_cast<float>(v - 84);
    if (v <= 100)
        return 108.0f + 4.0f * static_cast<float>(v - 90);
    return 148.0f; // guard entry
}

// LFO beat lengths in ticks, 48 to a quarter note.
constexpr float beatTicks[23] = { 768, 576, 384, 192, 144, 96, 72, 64, 48, 36, 32, 24,
                                  18,  16,  12,  9,   8,   6,  4.5f, 4, 3,  2,  1 };
} // namespace

float ZorCore::cutoffCurve(float knob)
{
    const float v = clampf(knob, 0.0f, 10.0f) * 10.0f;
    const int j = static_cast<int>(v);
    const float a = cutoffPoint(j);
    return a + (cutoffPoint(j + 1) - a) * (v - static_cast<float>(j));
}

float ZorCore::getStoredValue(unsigned index) const noexcept
{
    return index < static_cast<unsigned>(numParameters) ? loadStored(program.values[index]) : 0.0f;
}

void ZorCore::setParameterValue(unsigned index, float value, Writer writer)
{
    // A NaN or an infinity would pass a clamp into a table index: it changes nothing.
    if (!std::isfinite(value))
        return;
    const auto turn = turnOf(writer);
    if (writer == Writer::messageThread)
        reportDroppedRewirings();
    if (index >= static_cast<unsigned>(numParameters))
        return;

    const ParameterInfo& info = parameterInfo[index];
    const float x = std::min(std::max(value, info.min), info.max);
    // Other threads read the stored values (program saving); keep each store whole.
    __atomic_store(&program.values[index], &x, __ATOMIC_RELAXED);
    convertParameter(index, x, writer);
}

void ZorCore::makeUpDroppedChanges()
{
    if (!changesDropped.exchange(false, std::memory_order_acq_rel))
        return;
    // The stored values are clamped already; whatever a writer stores from here on also
    // queues its own entry, which the next drain applies after this.
    for (unsigned i = 0; i < static_cast<unsigned>(numParameters); ++i)
        convertParameter(i, loadStored(program.values[i]), directWrite);
}

void ZorCore::convertParameter(unsigned index, float x, Writer writer)
{
    if (index <= 35 || (index >= 130 && index <= 133))
        setOscillatorParameter(index, x, writer);
    else if (index <= 55 || index == 146 || index == 147 || index == 148 || index == 149)
        setFilterParameter(index, x, writer);
    else if (index <= 75)
        setEnvelopeParameter(index, x, writer);
    else if (index <= 83 || index == 138 || index == 139)
        setLfoParameter(index, x, writer);
    else if (index <= 115)
        setModParameter(index, x, writer);
    else if (index <= 120 || index == 150)
        setPitchParameter(index, x, writer);
    else if (index <= 129 || index == 151)
        setOutputParameter(index, x, writer);
    else if (index >= 141 && index <= 145)
        setSmoothingParameter(index, x);
    // 134-137, 140 and 152-199 are stored only.
}

void ZorCore::setOscillatorParameter(unsigned index, float x, Writer w)
{
    auto& osc = voice.oscillators;
    if (index >= 130)
    {
        const int n = static_cast<int>(index - 130);
        const auto sel = zor::dsp::Oscillators::waveSelection(truncClamped(x, 0.0f, 61.0f));
        queueInt(&osc.waveIndex[n], sel.waveIndex, w);
        queueValue(&osc.waveGain[n], sel.waveGain, w);
        queueValue(&osc.inputLeftGain[n], sel.inputLeftGain, w);
        queueValue(&osc.inputRightGain[n], sel.inputRightGain, w);
        return;
    }

    const int n = static_cast<int>(index / 9);
    switch (index % 9)
    {
        case 0:
        {
            queueInt(&osc.syncFlag[n], x >= 0.5f ? 1 : 0, w);
            // Every Sync change re-wires all four: each oscillator follows the nearest
            // lower one whose Sync is off, or the virtual master.
            int32_t flags[4], masters[4];
            for (int i = 0; i < 4; ++i)
                flags[i] = loadStored(program.values[9 * i]) >= 0.5f ? 1 : 0;
            zor::dsp::Oscillators::computeSyncMasters(flags, masters);
            for (int i = 0; i < 4; ++i)
                queueRouting(&osc.syncMaster[i], masters[i], w);
            break;
        }
        case 1: queueRamp(&osc.semitoneOffset[n], static_cast<float>(truncClamped(x, -36.0f, 36.0f)), rampSeconds, w); break;
        case 2: queueRamp(&osc.tune[n], clampf(x, -50.0f, 50.0f) * 0.01f, rampSeconds, w); break;
        case 3: queueRamp(&osc.sawLevel[n], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 4: queueRamp(&osc.waveLevel[n], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 5:
            queueRamp(n == 3 ? &osc.noiseLevel[n] : &osc.pulseLevel[n], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w);
            break;
        case 6:
            queueRamp(n == 3 ? &osc.loFiAmount[n] : &osc.pulseWidth[n], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w);
            break;
        case 7: queueRamp(&osc.bus1Gain[n], switchValue(x), switchRampSeconds, w); break;
        case 8: queueRamp(&osc.bus2Gain[n], switchValue(x), switchRampSeconds, w); break;
        default: break;
    }
}

void ZorCore::setFilterParameter(unsigned index, float x, Writer w)
{
    auto& flt = voice.filters;
    auto& f3 = voice.filter3;
    auto& out = voice.output;
    if (index >= 146)
    {
        const int32_t source = truncClamped(x, 0.0f, 4.0f);
        if (index <= 147)
            queueRouting(&flt.breathSource[index - 146], source, w);
        else
            queueRouting(&out.ampBreathSource[index - 148], source, w);
        return;
    }
    if (index <= 45)
    {
        const int f = index <= 40 ? 0 : 1;
        switch ((index - 36) % 5)
        {
            case 0: queueRouting(&flt.type[f], truncClamped(x, 0.0f, 3.0f), w); break;
            case 1: queueRamp(&flt.baseCutoff[f], cutoffCurve(x), rampSeconds, w); break;
            case 2: queueRamp(&flt.resonance[f], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
            case 3: queueRamp(&flt.keyTrack[f], clampf(x, -10.0f, 10.0f) * 0.1f, rampSeconds, w); break;
            case 4: queueRamp(&flt.breathAmount[f], clampf(x, -10.0f, 10.0f) * 15.0f, rampSeconds, w); break;
            default: break;
        }
        return;
    }
    switch (index)
    {
        case 46: queueRouting(&flt.connection, truncClamped(x, 0.0f, 2.0f), w); break;
        case 47: queueRamp(&f3.enable, switchValue(x), switchRampSeconds, w); break;
        case 48: queueInt(&f3.stages, truncClamped(x, 2.0f, 24.0f), w); break;
        case 49: queueRamp(&f3.frequency, clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 50: queueRamp(&f3.feedback, clampf(x, -10.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 51: queueRamp(&f3.mix, clampf(x, -10.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 52: queueRamp(&out.ampLevel[0], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 53: queueRamp(&out.ampBreathAmount[0], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 54: queueRamp(&out.ampLevel[1], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 55: queueRamp(&out.ampBreathAmount[1], clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        default: break;
    }
}

void ZorCore::setEnvelopeParameter(unsigned index, float x, Writer w)
{
    Envelope& env = envelopes[(index - 56) / 5];
    const float level = clampf(x, 0.0f, 10.0f) * 0.1f;
    switch ((index - 56) % 5)
    {
        case 0: queueValue(&env.attack, level, w); break;
        case 1: queueValue(&env.decay, level, w); break;
        case 2: queueRamp(&env.sustain, level, rampSeconds, w); break;
        case 3: queueValue(&env.release, level, w); break;
        case 4: queueInt(&env.retrigger, x >= 0.5f ? 1 : 0, w); break;
        default: break;
    }
}

void ZorCore::queueLfoIncrement(int l, Writer w)
{
    const unsigned bpmSyncIndex = l == 0 ? 78 : 82;
    const unsigned speedIndex = l == 0 ? 79 : 83;
    const unsigned beatIndex = 138 + static_cast<unsigned>(l);
    float increment;
    if (loadStored(program.values[bpmSyncIndex]) >= 0.5f)
    {
        const int beat = truncClamped(loadStored(program.values[beatIndex]), 0.0f, 22.0f);
        increment = static_cast<float>(tempo * 0.8 / (sampleRate * static_cast<double>(beatTicks[beat])));
    }
    else
    {
        const float s = clampf(loadStored(program.values[speedIndex]), 0.0f, 10.0f) * 10.0f;
        const int j = static_cast<int>(s);
        const float* t = tables->lfoSpeed; // 101 points and a guard entry
        increment = t[j] + (t[j + 1] - t[j]) * (s - static_cast<float>(j));
    }
    queueValue(&lfos[l].increment, increment, w);
}

void ZorCore::setLfoParameter(unsigned index, float x, Writer w)
{
    if (index >= 138)
    {
        const int l = static_cast<int>(index - 138);
        if (loadStored(program.values[l == 0 ? 78 : 82]) >= 0.5f)
            queueLfoIncrement(l, w);
        return;
    }
    const int l = index <= 79 ? 0 : 1;
    Lfo& lfo = lfos[l];
    switch ((index - 76) % 4)
    {
        case 0:
        {
            const int shape = truncClamped(x, 0.0f, 2.0f);
            queueValue(&lfo.sawWeight, shape == 0 ? 1.0f : 0.0f, w);
            queueValue(&lfo.triangleWeight, shape == 1 ? 1.0f : 0.0f, w);
            queueValue(&lfo.squareWeight, shape == 2 ? 1.0f : 0.0f, w);
            break;
        }
        case 1: queueInt(&lfo.keySync, x >= 0.5f ? 1 : 0, w); break;
        case 2: queueLfoIncrement(l, w); break;
        case 3:
            if (loadStored(program.values[l == 0 ? 78 : 82]) < 0.5f)
                queueLfoIncrement(l, w);
            break;
        default: break;
    }
}

void ZorCore::setModParameter(unsigned index, float x, Writer w)
{
    ModSlot& slot = modSlots[(index - 84) / 4];
    switch ((index - 84) % 4)
    {
        case 0:
        case 1:
        {
            const bool second = (index - 84) % 4 == 1;
            const int s = truncClamped(x, 0.0f, 55.0f);
            queueValue(second ? &slot.scale2 : &slot.scale1, modSourceInfo[s].scale, w);
            queueValue(second ? &slot.offset2 : &slot.offset1, modSourceInfo[s].offset, w);
            queueRewire(second ? &slot.source2 : &slot.source1, modSourceAddress(s, second), w);
            break;
        }
        case 2:
        {
            const int d = truncClamped(x, 0.0f, 44.0f);
            queueValue(&slot.destinationScale, modDestinationInfo[d].depthScale, w);
            queueValue(&slot.destinationOffset, modDestinationInfo[d].offset, w);
            // Destination 0 is the private scratch accumulator.
            queueRewire(&slot.destination, &modAccumulator[d], w);
            break;
        }
        case 3: queueRamp(&slot.depth, clampf(x, -10.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        default: break;
    }
}

const float* ZorCore::modSourceAddress(int source, bool secondSource) const noexcept
{
    const auto& c = control;
    const auto& osc = voice.oscillators;
    if (source >= 24 && source <= 55)
    {
        const int n = (source - 24) / 8;
        switch (((source - 24) % 8) / 2)
        {
            case 0: return &osc.value[n];
            case 1: return &osc.saw[n];
            case 2: return &osc.wave[n];
            default: return n == 3 ? &osc.heldNoise[n] : &osc.pulse[n];
        }
    }
    if (source >= 12 && source <= 19)
        return &envelopes[(source - 12) / 2].output;
    if (source >= 20 && source <= 23)
        return &lfos[(source - 20) / 2].output;
    switch (source)
    {
        case 1: case 2: return &c.breath;
        case 3: return &c.filteredVibrato;
        case 4: return &c.vibrato;
        case 5: return &c.pitchBend;
        case 6: return &c.glide;
        case 7: case 8: return &c.masterPitch;
        case 9: case 10: return &c.smoothedVelocity;
        case 11: return &c.gate;
        default: return secondSource ? &constantOne : &constantZero;
    }
}

void ZorCore::setPitchParameter(unsigned index, float x, Writer w)
{
    ControlState& c = control;
    switch (index)
    {
        case 116: queueValue(&c.transpose, static_cast<float>(truncClamped(x, -24.0f, 24.0f)), w); break;
        case 117: queueRamp(&c.bendRange, clampf(x, 0.0f, 24.0f), rampSeconds, w); break;
        case 118: queueInt(&c.glideEnable, x >= 0.5f ? 1 : 0, w); break;
        case 119: queueInt(&c.glideMode, x >= 0.5f ? 1 : 0, w); break;
        case 120: queueRamp(&c.glideSpeed, clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 150: queueRamp(&c.glideMinimumSpeed, clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        default: break;
    }
}

void ZorCore::setOutputParameter(unsigned index, float x, Writer w)
{
    using zor::dsp::OutputStage;
    auto& out = voice.output;
    // A shelf's coefficients for its gain at the current rate; the stored gain is re-sent
    // when the rate changes (reset re-applies every value).
    auto queueShelf = [this, w](float& b0, float& b1, float& a, const OutputStage::ShelfCoefficients& k) {
        queueValue(&b0, k.b0, w);
        queueValue(&b1, k.b1, w);
        queueValue(&a, k.a, w);
    };
    switch (index)
    {
        case 121: queueShelf(out.lowB0, out.lowB1, out.lowA, OutputStage::lowShelf(clampf(x, -18.0f, 18.0f), sampleRate)); break;
        case 122: queueShelf(out.highB0, out.highB1, out.highA, OutputStage::highShelf(clampf(x, -18.0f, 18.0f), sampleRate)); break;
        case 123: queueRamp(&out.exciterFrequency, clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 124: queueRamp(&out.exciterMix, clampf(x, -10.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 125: queueRamp(&out.enhancerDelayLeft, clampf(x, 0.0f, 50.0f) * 0.001f, rampSeconds, w); break;
        case 126: queueRamp(&out.enhancerDelayRight, clampf(x, 0.0f, 50.0f) * 0.001f, rampSeconds, w); break;
        case 127: queueRamp(&out.enhancerMix, clampf(x, -10.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 128: queueValue(&control.masterTune, clampf(x, -50.0f, 50.0f) * 0.01f, w); break;
        case 129: queueRamp(&out.masterLevel, clampf(x, 0.0f, 10.0f) * 0.1f, rampSeconds, w); break;
        case 151:
        {
            const float a = clampf(x, 0.0f, 10.0f) * 0.1f;
            queueValue(&voice.oscillators.analogAmount, a * a * a, w);
            break;
        }
        default: break;
    }
}

void ZorCore::setSmoothingParameter(unsigned index, float x)
{
    // The MIDI handler reads these on its own thread when it stamps a ramp, so they are
    // published directly rather than through a ring.
    switch (index)
    {
        case 141: gateOpenSeconds.store(clampf(x, 0.1f, 1000.0f) * 0.001f, std::memory_order_relaxed); break;
        case 142: gateCloseSeconds.store(clampf(x, 0.1f, 1000.0f) * 0.001f, std::memory_order_relaxed); break;
        case 143: pitchBendSeconds.store(clampf(x, 0.1f, 1000.0f) * 0.001f, std::memory_order_relaxed); break;
        case 144: breathSeconds.store(std::max(clampf(x, 0.0f, 25.0f) * 0.001f, 0.00005f), std::memory_order_relaxed); break;
        case 145: glideSeconds.store(clampf(x, 0.1f, 1000.0f) * 0.001f, std::memory_order_relaxed); break;
        default: break;
    }
}

