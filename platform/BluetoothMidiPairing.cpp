/*
 * Chooses between the framework's dialogue and a fixed false at compile time, so the Linux
 * branches make no call to the dialogue class.
 */
#include "platform/BluetoothMidiPairing.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace zor::platform
{

bool isBluetoothMidiPairingAvailable()
{
   #if JUCE_LINUX
    return false;
   #else
    return juce::BluetoothMidiDevicePairingDialogue::isAvailable();
   #endif
}

bool openBluetoothMidiPairing()
{
   #if JUCE_LINUX
    return false;
   #else
    return juce::BluetoothMidiDevicePairingDialogue::open();
   #endif
}

} // namespace zor::platform
