#pragma once

// The framework's standalone holder and window, included only where they are used. The
// holder creates the instrument through the plug-in entry (createPluginFilter) that the
// program's target provides.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
