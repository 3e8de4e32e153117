#pragma once

// The framework's standalone holder and window, included only where they are used. The
// holder creates the instrument through the plug-in entry (createPluginFilter) that the
// program's target provides. The header is written for the standalone build of a plug-in:
// without these settings its standalone test would always answer "not standalone".
#ifndef JucePlugin_Build_Standalone
 #define JucePlugin_Build_Standalone 1
#endif
#ifndef JucePlugin_Enable_IAA
 #define JucePlugin_Enable_IAA 0
#endif
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
