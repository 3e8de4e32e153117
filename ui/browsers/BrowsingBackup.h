#pragma once

class ZorAudioProcessor;

// The program that was current when a browser opened, kept so that auditioning rows can be
// undone. While it is held, program selection by MIDI or a host is ignored and the saved
// state carries the backup.
namespace BrowsingBackup
{
// Keeps the current program as the backup (replacing an earlier one) and re-reads the bank
// file when it changed.
void begin (ZorAudioProcessor& processor);

// Cancel: when a backup is held, loads it back (engine, effects and host parameters),
// frees it and recomputes the edited state. Nothing happens without a backup.
void restore (ZorAudioProcessor& processor);
}
