#include "processor/ZorAudioProcessor.h"
#include "ui/app/ZorAudioProcessorEditor.h"

// The framework's plug-in and standalone wrappers create the instrument through this; the
// instrument's editor comes from the interface library linked into these targets.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    ZorAudioProcessor::setEditorFactory ([] (ZorAudioProcessor& p) -> juce::AudioProcessorEditor* {
        return new ZorAudioProcessorEditor (p);
    });
    return new ZorAudioProcessor();
}
