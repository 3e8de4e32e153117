#include "engine/ZorCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Construction, sample rate, reset, program loading and the program's texts.

ZorCore::ZorCore()
    : messageData(std::make_unique<DataRing>()),
      audioData(std::make_unique<DataRing>()),
      messageEvents(std::make_unique<EventRing>()),
      audioEvents(std::make_unique<EventRing>()),
      tables(std::make_unique<RateTables>())
{
    for (auto& slot : ramps)
        slot.target = &rampScratch;

    for (int i = 0; i < numParameters; ++i)
        program.values[i] = parameterInfo[i].defaultValue;

    // Empty slots until the program's slots arrive: source 1 reads 0, source 2 reads 1,
    // and the destination is the scratch accumulator.
    for (auto& slot : modSlots)
    {
        slot.source1 = &constantZero;
        slot.source2 = &constantOne;
        slot.destination = &modAccumulator[0];
    }

    // Valid tables from the start, so setters and a render before the host's prepare
    // call see sensible values.
    computeRateTables();
    voice.setSampleRate(sampleRate);
    oversampling = voice.oversampling;
    reset();
}

ZorCore::~ZorCore() = default;

void ZorCore::computeRateTables()
{
    const double rate = sampleRate;
    RateTables& t = *tables;
    for (int i = 0; i <= 100; ++i)
    {
        t.attackTime[i] = static_cast<float>(1.0 / (std::pow(10.0, 0.03524176374259158 * i - 2.551016901713846) * rate));
        t.decayTime[i] = static_cast<float>(1.0 / (std::pow(10.0, 0.029125878566535722 * i - 2.0556068658995925) * rate));
    }
    for (int i = 0; i < 100; ++i)
        t.lfoSpeed[i] = static_cast<float>(static_cast<double>(i * i) * 0.01 / rate);
    t.lfoSpeed[100] = t.lfoSpeed[99];

    // Guard entries: interpolation at the top point reads one past it.
    t.attackTime[101] = t.attackTime[100];
    t.decayTime[101] = t.decayTime[100];
    t.lfoSpeed[101] = t.lfoSpeed[100];

    t.glideRate[0] = 1.0f;
    for (int i = 1; i <= 100; ++i)
        t.glideRate[i] = static_cast<float>((2.0 / 3.0) / (static_cast<double>(i * i) * rate * 0.0001));

    // Vibrato: one-pole high-pass at 2 Hz, then a smoother.
    const double tn = std::tan(2.0 * M_PI / rate);
    const double a = (1.0 - tn) / (1.0 + tn);
    vibratoA = static_cast<float>(a);
    vibratoK = static_cast<float>((1.0 + a) / 2.0);
    vibratoQ = static_cast<float>(std::pow(2.0, -150.0 / rate));

    tailLength = static_cast<int32_t>(rate * 0.2) + 1;
}

void ZorCore::setSampleRate(double rate)
{
    if (!std::isfinite(rate) || rate < 1000.0 || rate > 1.0e6)
        return;
    const auto turn = turnOf(Writer::messageThread);
    sampleRate = rate;
    publishedSampleRate.store(rate, std::memory_order_relaxed);
    computeRateTables();
    voice.setSampleRate(rate);
    oversampling = voice.oversampling;

    glideSwitchValue.store(127, std::memory_order_relaxed);
    control.glideSwitch = 1;

    // Reset re-applies every stored value, which recomputes the rate-dependent
    // conversions (LFO increments, shelves).
    reset();
}

void ZorCore::resetRenderState()
{
    ControlState& c = control;
    std::memset(c.heldNotes, 0, sizeof(c.heldNotes));
    c.heldCount = 0;
    c.currentNote = 60;
    c.glidePitch = 60.0f;
    c.glideTarget = 60.0f;
    c.glideDistance = 0.0f;
    c.glideDirection = 0.0f;
    c.masterPitch = 60.0f;
    c.smoothedVelocity = 0.0f;
    c.gate = 0.0f;
    c.rawGate = 0.0f;
    c.glideSwitch = 1;
    c.breath = c.rawBreath;
    c.glide = c.rawGlide;
    c.pitchBend = c.rawPitchBend;
    c.vibrato = c.rawVibrato;
    c.filteredVibrato = 0.0f;
    c.vibratoX1 = c.rawVibrato;
    c.vibratoY1 = 0.0f;
    filteredVibrato.store(0.0f, std::memory_order_relaxed);

    for (auto& env : envelopes)
    {
        env.stage = 4;
        env.output = 0.0f;
        env.countdown = 1.0f;
        env.sustain = 0.0f;
        env.attackStart = 0.0f;
        env.releaseStart = 0.0f;
    }
    for (int l = 0; l < numLfos; ++l)
    {
        lfos[l].phase = 0.0f;
        lfos[l].output = 0.0f;
        lfoActivitySum[l].store(0.0f, std::memory_order_relaxed);
        lfoActivityCount[l].store(0, std::memory_order_relaxed);
    }
    for (auto& slot : modSlots)
        slot.depth = 0.0f;
    std::fill(std::begin(modAccumulator), std::end(modAccumulator), 0.0f);

    // A ramp left running would drive its target away from the silence set here (a gate
    // ramping back to 1, say); the re-applied values start fresh ramps instead.
    for (auto& slot : ramps)
    {
        slot.target = &rampScratch;
        slot.step = 0.0f;
        slot.remainingSamples = 0;
    }
    movingRamps = 0;

    voice.reset();
    tailCountdown = 0;
    allEnvelopesIdle = true;
}

void ZorCore::reset()
{
    const auto turn = turnOf(Writer::messageThread);
    resetRenderState();
    // Ramped values glide from their reset values to the program's over 0.05 s once the
    // audio thread takes the queued commands.
    for (unsigned i = 0; i < static_cast<unsigned>(numParameters); ++i)
        setParameterValue(i, getStoredValue(i), Writer::messageThread);
}

std::unique_lock<std::recursive_mutex> ZorCore::turnOf(Writer w)
{
    if (w != Writer::messageThread)
        return {};
    return std::unique_lock<std::recursive_mutex>(messageWriterTurn);
}

ZorCore::Program ZorCore::copyProgram() const
{
    Program copy;
    copy.name = program.name;
    copy.author = program.author;
    copy.comment = program.comment;
    copy.patchMD5 = program.patchMD5;
    for (unsigned i = 0; i < static_cast<unsigned>(numParameters); ++i)
        copy.values[i] = getStoredValue(i);
    return copy;
}

void ZorCore::setProgram(const Program& newProgram)
{
    // One turn for the whole program: a prepare on another thread comes before or after it.
    const auto turn = turnOf(Writer::messageThread);
    program.name = newProgram.name;
    program.author = newProgram.author;
    program.comment = newProgram.comment;
    program.patchMD5 = newProgram.patchMD5;
    applyValues(newProgram.values, Writer::messageThread);
}

void ZorCore::applyProgramValues(const float* values)
{
    if (values != nullptr)
        applyValues(values, Writer::audioThread);
}

void ZorCore::applyValues(const float* values, Writer writer)
{
    // Sounding notes go on; the changes arrive through the rings like any edit.
    for (unsigned i = 0; i < static_cast<unsigned>(numParameters); ++i)
        setParameterValue(i, values[i], writer);
}

void ZorCore::setProgramName(const std::string& text)
{
    std::string name;
    name.reserve(text.size());
    for (char ch : text)
        if (ch != '\n')
            name += ch;
    program.name = name;
}

void ZorCore::setProgramAuthor(const std::string& text)
{
    program.author = text.substr(0, text.find('\n'));
}

void ZorCore::setA4Frequency(double hz)
{
    if (!std::isfinite(hz))
        return;
    const double a4 = std::min(std::max(hz, 435.0), 445.0);
    a4Frequency.store(static_cast<float>(a4), std::memory_order_relaxed);
    tuningOffset.store(static_cast<float>(12.0 * std::log2(a4 / 440.0)), std::memory_order_relaxed);
}

int ZorCore::getWaveCacheDirectory(char* buffer)
{
    return WaveTableBank::getWaveCacheDirectory(buffer);
}

bool ZorCore::loadWave(std::string& error)
{
    return WaveTableBank::getInstance().loadWave(error);
}

bool ZorCore::saveWaveCache(std::string& error)
{
    return WaveTableBank::getInstance().saveWaveCache(error);
}
