#pragma once

#include "engine/ZorCore.h"

#include <memory>
#include <vector>

// An engine that renders without the shared wave tables (the oscillators' table waves
// are silent; noise and the audio input still sound), so tests need no table build.
inline std::unique_ptr<ZorCore> makeTestCore(double rate = 44100.0)
{
    auto core = std::make_unique<ZorCore>();
    core->waitForWaveTables = false;
    core->setSampleRate(rate);
    return core;
}

// Renders `samples` in blocks of `block`; returns the left channel.
inline std::vector<float> renderSamples(ZorCore& core, int samples, int block = 512, const float* input = nullptr)
{
    std::vector<float> left(static_cast<size_t>(samples)), right(static_cast<size_t>(samples));
    for (int pos = 0; pos < samples; pos += block)
    {
        const int n = std::min(block, samples - pos);
        const float* in = input != nullptr ? input + pos : nullptr;
        core.renderBlock(in, in, left.data() + pos, right.data() + pos, n);
    }
    return left;
}

inline void noteOn(ZorCore& core, int note, int velocity = 100, uint32_t time = 0)
{
    core.handleMidiMessage(0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity), time);
}

inline void noteOff(ZorCore& core, int note, uint32_t time = 0)
{
    core.handleMidiMessage(0x80, static_cast<uint8_t>(note), 0, time);
}
