#include "processor/ZorAudioProcessor.h"

// The framework's plug-in and standalone wrappers create the instrument through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorAudioProcessor();
}
