#include "processor/ZorAudioProcessor.h"

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"

// Interim state operations. The state-chunk code replaces them: delete a function here
// when its real definition lands elsewhere.

void ZorAudioProcessor::getStateInformation(juce::MemoryBlock&) {}

void ZorAudioProcessor::setStateInformation(const void*, int) {}
