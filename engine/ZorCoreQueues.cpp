#include "engine/ZorCore.h"

#include <cstdio>
#include <cstring>

// Command rings, MIDI input, note handling and the linear ramps.

namespace
{
uint32_t floatBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return bits;
}

int lowestSetBit(uint32_t x) // x != 0
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(x);
#else
    int i = 0;
    while ((x & 1u) == 0)
    {
        x >>= 1;
        ++i;
    }
    return i;
#endif
}
} // namespace

//==============================================================================
// Pushes (writer threads)

bool ZorCore::pushData(const DataQueueEntry& e, Writer writer)
{
    if (writer == directWrite)
    {
        applyDataEntry(e);
        return true;
    }
    if (dataRing(writer).push(e))
        return true;
    changesDropped.store(true, std::memory_order_release);
    return false;
}

bool ZorCore::queueValue(void* target, float value, Writer writer)
{
    const auto turn = turnOf(writer);
    DataQueueEntry e;
    e.target = target;
    e.valueBits = floatBits(value);
    return pushData(e, writer);
}

bool ZorCore::queueInt(void* target, int32_t value, Writer writer)
{
    const auto turn = turnOf(writer);
    DataQueueEntry e;
    e.target = target;
    std::memcpy(&e.valueBits, &value, sizeof(value));
    return pushData(e, writer);
}

bool ZorCore::queueRamp(float* target, float value, float seconds, Writer writer)
{
    if (writer == directWrite)
    {
        startRamp(target, value, seconds);
        return true;
    }
    const auto turn = turnOf(writer);
    EventQueueEntry e;
    e.rampTarget = target;
    e.rampValue = value;
    e.rampSeconds = seconds;
    if (eventRing(writer).push(e))
        return true;
    changesDropped.store(true, std::memory_order_release);
    return false;
}

void ZorCore::queuePointer(void* target, void* pointer, Writer writer)
{
    const auto turn = turnOf(writer);
    DataQueueEntry e;
    e.target = target;
    e.pointerValue = pointer;
    if (!pushData(e, writer))
        reportDroppedRewiring(writer);
}

void ZorCore::queueRewire(void* target, const void* pointer, Writer w)
{
    queuePointer(target, const_cast<void*>(pointer), w);
}

// Routing choices held as integers (sync masters, filter types, breath sources, the
// filter connection) are re-wirings too: losing one leaves the routing inconsistent.
void ZorCore::queueRouting(int32_t* target, int32_t value, Writer w)
{
    if (!queueInt(target, value, w))
        reportDroppedRewiring(w);
}

void ZorCore::reportDroppedRewiring(Writer w)
{
    // The one drop worth a message. The audio thread must not print: it counts the drop,
    // and the message thread reports it with its next edit.
    if (w == Writer::audioThread)
        droppedRewirings.fetch_add(1, std::memory_order_relaxed);
    else
    {
        std::printf("Data queue full!!\n");
        std::fflush(stdout);
    }
}

void ZorCore::reportDroppedRewirings()
{
    for (int n = droppedRewirings.exchange(0, std::memory_order_relaxed); n > 0; --n)
        reportDroppedRewiring(Writer::messageThread);
}

//==============================================================================
// MIDI (writer threads)

void ZorCore::handleMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, uint32_t sampleTime, Writer writer)
{
    const auto turn = turnOf(writer);
    const int channel = status & 0x0f;
    switch (status & 0xf0)
    {
        case 0x80:
        case 0x90:
        {
            EventQueueEntry e;
            e.sampleTime = sampleTime;
            e.channel = channel;
            e.note = data1 & 0x7f;
            e.velocity = (status & 0xf0) == 0x90 ? (data2 & 0x7f) : 0;
            eventRing(writer).push(e);
            // Set even when the ring was full, so the block renders and the tail stays consistent.
            activity.store(true, std::memory_order_release);
            break;
        }
        case 0xb0:
            if (data1 < 96)
                handleController(data1, data2, sampleTime, writer);
            break;
        case 0xd0:
            handleController(96, data1, sampleTime, writer);
            break;
        case 0xe0:
        {
            const int v = ((data2 & 0x7f) * 128 + (data1 & 0x7f)) - 8192;
            pitchBendValue.store(v, std::memory_order_relaxed);
            const float bend = static_cast<float>(v) / 8192.0f;
            DataQueueEntry d;
            d.target = &control.rawPitchBend;
            d.valueBits = floatBits(bend);
            d.sampleTime = sampleTime;
            dataRing(writer).push(d);
            EventQueueEntry e;
            e.sampleTime = sampleTime;
            e.rampTarget = &control.pitchBend;
            e.rampValue = bend;
            e.rampSeconds = pitchBendSeconds.load(std::memory_order_relaxed);
            eventRing(writer).push(e);
            break;
        }
        default:
            break;
    }
}

void ZorCore::handleController(int number, int value, uint32_t sampleTime, Writer writer)
{
    const auto turn = turnOf(writer);
    auto pushValue = [&](float* target, float v) {
        DataQueueEntry d;
        d.target = target;
        d.valueBits = floatBits(v);
        d.sampleTime = sampleTime;
        dataRing(writer).push(d);
    };
    auto pushRamp = [&](float* target, float v, float seconds) {
        EventQueueEntry e;
        e.sampleTime = sampleTime;
        e.rampTarget = target;
        e.rampValue = v;
        e.rampSeconds = seconds;
        eventRing(writer).push(e);
    };

    value = value < 0 ? 0 : (value > 127 ? 127 : value);

    // One controller number may serve several roles, so every test runs.
    const int breath = breathCC.load(std::memory_order_relaxed);
    if (number == vibratoCC.load(std::memory_order_relaxed))
    {
        vibratoValue.store(value, std::memory_order_relaxed);
        const float v = static_cast<float>(value) / 127.0f;
        pushValue(&control.rawVibrato, v);
        // Vibrato has no smoothing time of its own: it follows breath's.
        pushRamp(&control.vibrato, v, breathSeconds.load(std::memory_order_relaxed));
    }
    if (number == glideCC.load(std::memory_order_relaxed))
    {
        glideValue.store(value, std::memory_order_relaxed);
        const float v = static_cast<float>(value) / 127.0f;
        pushValue(&control.rawGlide, v);
        pushRamp(&control.glide, v, glideSeconds.load(std::memory_order_relaxed));
    }
    if (number == 65)
    {
        glideSwitchValue.store(value, std::memory_order_relaxed);
        DataQueueEntry d;
        d.target = &control.glideSwitch;
        const int32_t on = value >= 64 ? 1 : 0;
        std::memcpy(&d.valueBits, &on, sizeof(on));
        d.sampleTime = sampleTime;
        dataRing(writer).push(d);
    }
    if (number == breath)
    {
        breathValueMsb.store(value, std::memory_order_relaxed);
        const float b = static_cast<float>(value * 128 + breathValueLsb.load(std::memory_order_relaxed)) / 16383.0f;
        pushValue(&control.rawBreath, b);
        pushRamp(&control.breath, b, breathSeconds.load(std::memory_order_relaxed));
    }
    // The fine value waits for the next coarse message.
    if (number < 64 && number == breath + 32)
        breathValueLsb.store(value, std::memory_order_relaxed);
}

//==============================================================================
// Taking entries (audio thread)

void ZorCore::processEvents(uint32_t upToSample)
{
    zorTakeDueInTimeOrder(*messageEvents, *audioEvents, upToSample, true,
                          [this](const EventQueueEntry& e) { applyEvent(e); });
}

void ZorCore::processDataEntries(uint32_t upToSample)
{
    zorTakeDueInTimeOrder(*messageData, *audioData, upToSample, false,
                          [](const DataQueueEntry& e) { applyDataEntry(e); });
}

void ZorCore::applyDataEntry(const DataQueueEntry& e)
{
    if (e.pointerValue != nullptr)
        std::memcpy(e.target, &e.pointerValue, sizeof(void*));
    else
        std::memcpy(e.target, &e.valueBits, sizeof(uint32_t));
}

void ZorCore::applyEvent(const EventQueueEntry& e)
{
    if (e.rampTarget != nullptr)
        startRamp(e.rampTarget, e.rampValue, e.rampSeconds);
    else if (e.velocity == 0)
        noteOff(e.note);
    else
        noteOn(e.note, e.velocity);
}

void ZorCore::restartEnvelope(Envelope& env)
{
    env.attackStart = env.output;
    env.stage = 0;
    env.countdown = 1.0f;
}

void ZorCore::noteOn(int note, int velocity)
{
    note &= 0x7f;
    ControlState& c = control;
    const bool wasHeld = c.heldCount > 0;
    if (!wasHeld)
        c.glidePitch = static_cast<float>(note); // no glide from silence

    c.currentNote = note;
    c.glideTarget = static_cast<float>(note);
    c.glideDistance = c.glideTarget - c.glidePitch;
    c.glideDirection = c.glideDistance > 0.0f ? 1.0f : (c.glideDistance < 0.0f ? -1.0f : 0.0f);

    c.velocity = static_cast<float>(velocity) / 127.0f;
    startRamp(&c.smoothedVelocity, c.velocity, 0.005f);

    c.rawGate = 1.0f;
    startRamp(&c.gate, 1.0f, gateOpenSeconds.load(std::memory_order_relaxed));

    for (auto& env : envelopes)
        if (!wasHeld || env.retrigger != 0)
            restartEnvelope(env);

    if (!wasHeld)
        for (auto& lfo : lfos)
            if (lfo.keySync != 0)
                lfo.phase = 0.0f;

    // Monophonic: only the newest note is held.
    std::memset(c.heldNotes, 0, sizeof(c.heldNotes));
    c.heldNotes[note] = 1;
    c.heldCount = 1;
}

void ZorCore::noteOff(int note)
{
    note &= 0x7f;
    ControlState& c = control;
    if (c.heldNotes[note] > 0)
        --c.heldNotes[note];
    int32_t held = 0;
    int lowest = -1;
    for (int n = 0; n < 128; ++n)
    {
        held += c.heldNotes[n];
        if (lowest < 0 && c.heldNotes[n] > 0)
            lowest = n;
    }
    c.heldCount = held;

    if (held == 0)
    {
        for (auto& env : envelopes)
        {
            env.releaseStart = env.output;
            env.stage = 3;
            env.countdown = 1.0f;
        }
        c.rawGate = 0.0f;
        startRamp(&c.gate, 0.0f, gateCloseSeconds.load(std::memory_order_relaxed));
        return;
    }

    // The released key was not the sounding one: fall back to the lowest held note.
    c.currentNote = lowest;
    c.glideTarget = static_cast<float>(lowest);
    c.glideDistance = c.glideTarget - c.glidePitch;
    for (auto& env : envelopes)
        if (env.retrigger != 0)
            restartEnvelope(env);
}

//==============================================================================
// Ramps (audio thread; base-rate samples)

void ZorCore::startRamp(float* target, float value, float seconds)
{
    const double samplesD = static_cast<double>(seconds) * sampleRate;
    const int32_t samples = samplesD >= 1.0 ? (samplesD < 2.0e9 ? static_cast<int32_t>(samplesD) : 2000000000) : 0;

    auto bit = [&](const RampSlot& slot) { return 1u << static_cast<uint32_t>(&slot - ramps); };
    auto setUp = [&](RampSlot& slot) {
        slot.target = target;
        slot.endValue = value;
        slot.step = (value - *target) / static_cast<float>(samples);
        slot.remainingSamples = samples;
        movingRamps |= bit(slot);
    };
    auto makeIdle = [&](RampSlot& slot) {
        slot.target = &rampScratch;
        slot.step = 0.0f;
        slot.remainingSamples = 0;
        movingRamps &= ~bit(slot);
    };

    for (auto& slot : ramps)
    {
        if (slot.target == target)
        {
            if (samples < 1)
            {
                *target = value;
                makeIdle(slot);
            }
            else
            {
                setUp(slot);
            }
            return;
        }
    }

    if (samples < 1)
    {
        *target = value;
        return;
    }

    RampSlot* chosen = nullptr;
    for (auto& slot : ramps)
        if (slot.remainingSamples == 0)
        {
            chosen = &slot;
            break;
        }
    if (chosen != nullptr && chosen->target != &rampScratch)
        *chosen->target = chosen->endValue; // finished this block, not yet released
    if (chosen == nullptr)
    {
        // Steal the slot closest to its end (the later one on a tie), finishing it first.
        chosen = &ramps[0];
        for (auto& slot : ramps)
            if (slot.remainingSamples <= chosen->remainingSamples)
                chosen = &slot;
        *chosen->target = chosen->endValue;
    }
    setUp(*chosen);
}

void ZorCore::advanceRamps()
{
    // Slots in ascending order, as a scan of all sixteen would take them.
    for (uint32_t pending = movingRamps; pending != 0; pending &= pending - 1)
    {
        const int i = lowestSetBit(pending);
        RampSlot& slot = ramps[i];
        *slot.target += slot.step;
        if (--slot.remainingSamples == 0)
        {
            slot.step = 0.0f;
            movingRamps &= ~(1u << i);
        }
    }
}

void ZorCore::releaseFinishedRamps()
{
    for (auto& slot : ramps)
    {
        if (slot.remainingSamples < 1 && slot.target != &rampScratch)
        {
            *slot.target = slot.endValue;
            slot.target = &rampScratch;
            slot.step = 0.0f;
            slot.remainingSamples = 0;
        }
    }
}
