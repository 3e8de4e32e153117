#pragma once

namespace zor::platform
{

// Pairing of Bluetooth MIDI devices through the framework's pairing dialogue, where the
// system has one (macOS, iOS, Android, Windows 10). Linux has none: pairing is not available
// there and opening it does nothing; devices paired with the system's own tools appear as
// ordinary MIDI inputs.
bool isBluetoothMidiPairingAvailable();

// Opens the pairing dialogue; false when the system has none.
bool openBluetoothMidiPairing();

} // namespace zor::platform
