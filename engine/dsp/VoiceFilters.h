#pragma once

#include "engine/dsp/VoiceTypes.h"

#include <cstdint>
#include <memory>

namespace zor::dsp
{
struct LadderBlock;

// Filters 1 and 2 (saturating four-stage ladders with switchable taps), their routing into
// the two paths, and the decimation of both paths to the base rate.
//
// Settings are written by the engine's parameter setters (lane f = 0 for filter 1, 1 for
// filter 2). The type and the connection are single integers here: the tap, cutoff
// offset, feedback limit, output compensation and drive of a type, and the path weights of
// a connection, follow from them (`typeSettings`, `pathWeights`).
//
// The filter tables, the decimation coefficients and the oversampling factor live here
// (`setSampleRate`); the engine core does not keep copies of them.
class VoiceFilters
{
public:
    enum Type : int32_t { lpf24 = 0, lpf12 = 1, hpf12 = 2, bpf12 = 3 };
    enum Connection : int32_t { serial = 0, parallel1 = 1, parallel2 = 2 };

    static constexpr int tableSize = 174;     // cutoff notes -24..148 plus a guard entry
    static constexpr float feedbackFactor = 6.1905f;

    struct TypeSettings
    {
        float cutoffOffset;       // semitones
        float feedbackLimit;
        float outputCompensation;
        bool driveAndCompensation;
    };
    static const TypeSettings& typeSettings(int type);

    VoiceFilters();
    ~VoiceFilters();

    // Base cutoff in semitones for a "Filter f Cutoff" knob value 0..10 (the cutoff curve).
    static float cutoffCurve(float knob);

    // ---- settings (written by the setters) ----------------------------------------
    float baseCutoff[2] = {};     // "Filter f Cutoff" through `cutoffCurve`, semitones, ramp 0.05 s
    float resonance[2] = {};      // "Filter f Resonance" × 0.1, 0..1, ramp 0.05 s
    float keyTrack[2] = {};       // "Filter f Key Track" × 0.1, -1..1, ramp 0.05 s
    float breathAmount[2] = {};   // "Filter f Breath" × 15, semitones, ramp 0.05 s
    int32_t breathSource[2] = {}; // "Filter f Breath Sub Mod" 0..4 (index into VoiceControls::breathSource)
    int32_t type[2] = {};         // "Filter f Type" 0..3 (Type), value write
    int32_t connection = serial;  // "Filter Connection" 0..2 (Connection), value write

    // ---- life cycle --------------------------------------------------------------------
    void setSampleRate(double rate, int oversampling);
    // Stage states, feedback, routing buffers and decimation states to 0.
    void reset();

    // One base-rate sample: per-sample coefficients, then `oversampling` steps of both
    // filters and the routing over bus1/bus2 (one value per step), then decimation.
    // Results in path1Value and path2Value.
    void process(const float* mod, const float* bus1, const float* bus2, const VoiceControls& controls);

    // ---- render state (audio thread) ------------------------------------------------
    // Ladder states, kept in the per-step work area: stage output y1..y4 (stage 0..3),
    // its saturated value u1..u4 of the last step, and y4 of the step before the last
    // (the feedback averages the last two).
    float stageOutput(int filter, int stage) const;
    float saturatedStage(int filter, int stage) const;
    float previousY4(int filter) const;
    float feedback(int filter) const { return 0.5f * (stageOutput(filter, 3) + previousY4(filter)); }

    // Per-sample coefficients (computed at the start of `process`).
    float gain[2] = {};           // G
    float feedbackGain[2] = {};   // K
    float drive[2] = { 1.0f, 1.0f };
    float compensation[2] = { 1.0f, 1.0f };

    // Routing buffers, one slot per oversampled step.
    float filter1Out[maxOversampling] = {};
    float filter2Out[maxOversampling] = {};
    float delayedFilter1Out[maxOversampling] = {};
    float delayedBus2[maxOversampling] = {};
    float path1[maxOversampling] = {};
    float path2[maxOversampling] = {};

    // Decimation low-pass states of both paths side by side: path 1 in lane 0, path 2 in
    // lane 1 (lanes 2 and 3 stay 0).
    struct DecimatorState
    {
        alignas(16) float x1[4] = {};
        alignas(16) float x2[4] = {};
        alignas(16) float y1[4] = {};
        alignas(16) float y2[4] = {};
    };
    DecimatorState decimator;
    float path1Value = 0.0f;      // decimated path 1 (to filter 3 and amplifier 1)
    float path2Value = 0.0f;      // decimated path 2 (to amplifier 2)

    // ---- rate tables -------------------------------------------------------------------
    int oversampling = 4;
    float normalisedCutoff[tableSize] = {};
    float cutoffCoefficient[tableSize] = {};
    float resonanceCompensation[tableSize] = {};
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f; // decimation low-pass

    // Path weights of a connection: path 1 = delayed filter 1 × first + filter 2 × second.
    static void pathWeights(int connection, float& weight1, float& weight2);

    // Whether the fused multiply-add build of the ladders runs (when the processor has it).
    bool useFusedKernels = false;

private:
    std::unique_ptr<LadderBlock> ladder; // per-step work area of both ladders
};
} // namespace zor::dsp
