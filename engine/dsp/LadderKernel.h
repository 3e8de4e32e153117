#pragma once

#include "engine/dsp/VoiceTypes.h"

#include <cstdint>

namespace zor::dsp
{
// The per-step work of filters 1 and 2, laid out as lanes of four-float vectors
// (lane 0 filter 1, lane 1 filter 2, lanes 2 and 3 idle). Both ladders are long serial
// chains, so on processors with fused multiply-add a second build of the loop shortens
// every link of the chain; the results differ only in rounding.
struct LadderBlock
{
    alignas(16) float gain[4] = {};
    alignas(16) float halfK[4] = {};     // half the feedback gain: the feedback averages two y4
    alignas(16) float drive[4] = {};
    alignas(16) float compensation[4] = {};
    alignas(16) int32_t lpf12[4] = {};   // tap masks, all bits set in the lanes that use them
    alignas(16) int32_t hpf12[4] = {};
    alignas(16) int32_t bpf12[4] = {};
    alignas(16) float y[4][4] = {};      // [stage][lane]
    alignas(16) float u[4][4] = {};      // saturated stage values of the previous step
    alignas(16) float previous[4] = {};  // y4 of the step before the last
    alignas(16) float input[maxOversampling][4] = {};
    alignas(16) float output[maxOversampling][4] = {};
    int steps = 0;
};

void runLadders(LadderBlock& block);

// Fused multiply-add builds; they must only be called when `fusedMultiplyAddAvailable`.
bool fusedMultiplyAddAvailable();
void runLaddersFused(LadderBlock& block);
} // namespace zor::dsp
