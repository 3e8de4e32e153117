/*
 * Takes each sample through a voice's blocks in a fixed order, since each one reads what the block
 * before it has just left in its members or returned.
 */
#include "engine/dsp/VoiceDsp.h"

namespace zor::dsp
{
void VoiceDsp::setSampleRate(double rate)
{
    // Worked out first, as oscillators and filters must share one step count per sample: 48000 Hz
    // gives 4.
    oversampling = oversamplingForRate(rate);
    oscillators.setSampleRate(rate, oversampling);
    filters.setSampleRate(rate, oversampling);
    output.setSampleRate(rate);
}

void VoiceDsp::reset()
{
    oscillators.reset();
    filters.reset();
    filter3.reset();
    output.reset();
}

void VoiceDsp::renderSample(const float* mod, const VoiceControls& controls, float inputLeft, float inputRight,
                            float& left, float& right)
{
    oscillators.process(mod, controls.masterPitch, inputLeft, inputRight);
    filters.process(mod, oscillators.bus1, oscillators.bus2, controls);
    const float path1 = filter3.process(mod, filters.path1Value);
    output.process(mod, path1, filters.path2Value, controls, left, right);
}
} // namespace zor::dsp
