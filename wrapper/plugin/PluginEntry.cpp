#include "wrapper/ZOR3_WrapperAudioProcessor.h"

// The framework's VST3 client creates one wrapper per component instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZOR3_WrapperAudioProcessor();
}
