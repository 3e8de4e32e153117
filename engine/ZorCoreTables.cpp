/*
 * Holds the constant tables that describe each engine parameter, modulation source and modulation
 * destination, and turns a parameter value into the text shown for it. The position of a row is
 * its number: getParameterValueString uses a parameter index to fetch the row in parameterInfo,
 * and the row's kind decides how the value is written. For List parameters the value is itself a
 * position in one of the name arrays, which getParameterValueStringArray picks by parameter index.
 * So rows, name arrays and the literal indices in that switch have to change together. Nothing
 * here is modified at run time, and no call has to come before another.
 */
#include "engine/ZorCore.h"

#include <cmath>
#include <cstdio>

// The engine's vocabulary. Identifiers are stored in programs and their digests, so
// none may change, irregular spellings included ("Filter1Frequency", "Lfo1BPMSync").

const ParameterInfo ZorCore::parameterInfo[ZorCore::numParameters] = {
    { "OSC 1 Sync", "Osc1Sync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 0
    { "OSC 1 Semi", "Osc1Semi", "Semitones", ParameterKind::Integer, -36.0f, 36.0f, 0.0f, 1.0f }, // 1
    { "OSC 1 Tune", "Osc1Tune", "Cents", ParameterKind::Cents, -50.0f, 50.0f, 0.0f, 1.0f }, // 2
    { "OSC 1 SAW Level", "Osc1SawLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 3
    { "OSC 1 TRI Level", "Osc1TriLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 4
    { "OSC 1 PWM Level", "Osc1PwmLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 5
    { "OSC 1 PWM Width", "Osc1PwmWidth", "%", ParameterKind::Continuous, 0.0f, 10.0f, 5.0f, 0.1f }, // 6
    { "OSC 1 Output 1", "Osc1Output1", "", ParameterKind::Switch, 0.0f, 1.0f, 1.0f, 1.0f }, // 7
    { "OSC 1 Output 2", "Osc1Output2", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 8
    { "OSC 2 Sync", "Osc2Sync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 9
    { "OSC 2 Semi", "Osc2Semi", "Semitones", ParameterKind::Integer, -36.0f, 36.0f, 0.0f, 1.0f }, // 10
    { "OSC 2 Tune", "Osc2Tune", "Cents", ParameterKind::Cents, -50.0f, 50.0f, 5.0f, 1.0f }, // 11
    { "OSC 2 SAW Level", "Osc2SawLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 12
    { "OSC 2 TRI Level", "Osc2TriLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 13
    { "OSC 2 PWM Level", "Osc2PwmLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 14
    { "OSC 2 PWM Width", "Osc2PwmWidth", "%", ParameterKind::Continuous, 0.0f, 10.0f, 5.0f, 0.1f }, // 15
    { "OSC 2 Output 1", "Osc2Output1", "", ParameterKind::Switch, 0.0f, 1.0f, 1.0f, 1.0f }, // 16
    { "OSC 2 Output 2", "Osc2Output2", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 17
    { "OSC 3 Sync", "Osc3Sync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 18
    { "OSC 3 Semi", "Osc3Semi", "Semitones", ParameterKind::Integer, -36.0f, 36.0f, 0.0f, 1.0f }, // 19
    { "OSC 3 Tune", "Osc3Tune", "Cents", ParameterKind::Cents, -50.0f, 50.0f, 0.0f, 1.0f }, // 20
    { "OSC 3 SAW Level", "Osc3SawLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 21
    { "OSC 3 TRI Level", "Osc3TriLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 22
    { "OSC 3 PWM Level", "Osc3PwmLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 23
    { "OSC 3 PWM Width", "Osc3PwmWidth", "%", ParameterKind::Continuous, 0.0f, 10.0f, 5.0f, 0.1f }, // 24
    { "OSC 3 Output 1", "Osc3Output1", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 25
    { "OSC 3 Output 2", "Osc3Output2", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 26
    { "OSC 4 Sync", "Osc4Sync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 27
    { "OSC 4 Semi", "Osc4Semi", "Semitones", ParameterKind::Integer, -36.0f, 36.0f, 0.0f, 1.0f }, // 28
    { "OSC 4 Tune", "Osc4Tune", "Cents", ParameterKind::Cents, -50.0f, 50.0f, 0.0f, 1.0f }, // 29
    { "OSC 4 SAW Level", "Osc4SawLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 30
    { "OSC 4 TRI Level", "Osc4TriLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 31
    { "OSC 4 Noise Level", "Osc4NoiseLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 32
    { "OSC 4 Noise Lo-Fi", "Osc4NoiseLoFi", "%", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 33
    { "OSC 4 Output 1", "Osc4Output1", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 34
    { "OSC 4 Output 2", "Osc4Output2", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 35
    { "Filter 1 Type", "Filter1Type", "", ParameterKind::List, 0.0f, 3.0f, 1.0f, 1.0f }, // 36
    { "Filter 1 Cutoff", "Filter1Frequency", "", ParameterKind::Continuous, 0.0f, 10.0f, 1.7f, 0.1f }, // 37
    { "Filter 1 Resonance", "Filter1Resonance", "", ParameterKind::Continuous, 0.0f, 10.0f, 2.0f, 0.1f }, // 38
    { "Filter 1 Key Track", "Filter1KeyTrack", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 39
    { "Filter 1 Breath", "Filter1Breath", "", ParameterKind::Continuous, -10.0f, 10.0f, 7.0f, 0.1f }, // 40
    { "Filter 2 Type", "Filter2Type", "", ParameterKind::List, 0.0f, 3.0f, 1.0f, 1.0f }, // 41
    { "Filter 2 Cutoff", "Filter2Frequency", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 42
    { "Filter 2 Resonance", "Filter2Resonance", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 43
    { "Filter 2 Key Track", "Filter2KeyTrack", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 44
    { "Filter 2 Breath", "Filter2Breath", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 45
    { "Filter Connection", "FilterConnection", "", ParameterKind::List, 0.0f, 2.0f, 0.0f, 1.0f }, // 46
    { "Filter 3 Enabled", "Filter3Enabled", "", ParameterKind::Switch, 0.0f, 1.0f, 1.0f, 1.0f }, // 47
    { "Filter 3 Stage", "Filter3Stage", "", ParameterKind::Integer, 2.0f, 24.0f, 22.0f, 1.0f }, // 48
    { "Filter 3 Frequency", "Filter3Frequency", "", ParameterKind::Continuous, 0.0f, 10.0f, 7.0f, 0.1f }, // 49
    { "Filter 3 Resonance", "Filter3Resonance", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 50
    { "Filter 3 Mix", "Filter3Mix", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 51
    { "AMP 1 Level", "Amp1Level", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 52
    { "AMP 1 Breath", "Amp1Breath", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 53
    { "AMP 2 Level", "Amp2Level", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 54
    { "AMP 2 Breath", "Amp2Breath", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 55
    { "EG 1 Attack", "Eg1Attack", "", ParameterKind::Continuous, 0.0f, 10.0f, 2.6f, 0.1f }, // 56
    { "EG 1 Decay", "Eg1Decay", "", ParameterKind::Continuous, 0.0f, 10.0f, 3.1f, 0.1f }, // 57
    { "EG 1 Sustain", "Eg1Sustain", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 58
    { "EG 1 Release", "Eg1Release", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 59
    { "EG 1 Retrigger", "Eg1Retrigger", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 60
    { "EG 2 Attack", "Eg2Attack", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 61
    { "EG 2 Decay", "Eg2Decay", "", ParameterKind::Continuous, 0.0f, 10.0f, 5.0f, 0.1f }, // 62
    { "EG 2 Sustain", "Eg2Sustain", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 63
    { "EG 2 Release", "Eg2Release", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 64
    { "EG 2 Retrigger", "Eg2Retrigger", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 65
    { "EG 3 Attack", "Eg3Attack", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 66
    { "EG 3 Decay", "Eg3Decay", "", ParameterKind::Continuous, 0.0f, 10.0f, 5.0f, 0.1f }, // 67
    { "EG 3 Sustain", "Eg3Sustain", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 68
    { "EG 3 Release", "Eg3Release", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 69
    { "EG 3 Retrigger", "Eg3Retrigger", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 0.1f }, // 70
    { "EG 4 Attack", "Eg4Attack", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 71
    { "EG 4 Decay", "Eg4Decay", "", ParameterKind::Continuous, 0.0f, 10.0f, 5.0f, 0.1f }, // 72
    { "EG 4 Sustain", "Eg4Sustain", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 73
    { "EG 4 Release", "Eg4Release", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 74
    { "EG 4 Retrigger", "Eg4Retrigger", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 75
    { "LFO 1 Waveform", "Lfo1Waveform", "", ParameterKind::List, 0.0f, 2.0f, 1.0f, 1.0f }, // 76
    { "LFO 1 Key Sync", "Lfo1KeySync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 77
    { "LFO 1 BPM Sync", "Lfo1BPMSync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 78
    { "LFO 1 Speed", "Lfo1Speed", "", ParameterKind::Continuous, 0.0f, 10.0f, 2.0f, 0.1f }, // 79
    { "LFO 2 Waveform", "Lfo2Waveform", "", ParameterKind::List, 0.0f, 2.0f, 1.0f, 1.0f }, // 80
    { "LFO 2 Key Sync", "Lfo2KeySync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 81
    { "LFO 2 BPM Sync", "Lfo2BpmSync", "", ParameterKind::Switch, 0.0f, 1.0f, 0.0f, 1.0f }, // 82
    { "LFO 2 Speed", "Lfo2Speed", "", ParameterKind::Continuous, 0.0f, 10.0f, 2.0f, 0.1f }, // 83
    { "MOD 1 Source 1", "Mod1Source1", "", ParameterKind::List, 0.0f, 55.0f, 12.0f, 1.0f }, // 84
    { "MOD 1 Source 2", "Mod1Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 85
    { "MOD 1 Destination", "Mod1Destination", "", ParameterKind::List, 0.0f, 44.0f, 3.0f, 1.0f }, // 86
    { "MOD 1 Depth", "Mod1Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 1.0f, 0.1f }, // 87
    { "MOD 2 Source 1", "Mod2Source1", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 88
    { "MOD 2 Source 2", "Mod2Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 89
    { "MOD 2 Destination", "Mod2Destination", "", ParameterKind::List, 0.0f, 44.0f, 0.0f, 1.0f }, // 90
    { "MOD 2 Depth", "Mod2Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 91
    { "MOD 3 Source 1", "Mod3Source1", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 92
    { "MOD 3 Source 2", "Mod3Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 93
    { "MOD 3 Destination", "Mod3Destination", "", ParameterKind::List, 0.0f, 44.0f, 0.0f, 1.0f }, // 94
    { "MOD 3 Depth", "Mod3Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 95
    { "MOD 4 Source 1", "Mod4Source1", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 96
    { "MOD 4 Source 2", "Mod4Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 97
    { "MOD 4 Destination", "Mod4Destination", "", ParameterKind::List, 0.0f, 44.0f, 0.0f, 1.0f }, // 98
    { "MOD 4 Depth", "Mod4Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 99
    { "MOD 5 Source 1", "Mod5Source1", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 100
    { "MOD 5 Source 2", "Mod5Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 101
    { "MOD 5 Destination", "Mod5Destination", "", ParameterKind::List, 0.0f, 44.0f, 0.0f, 1.0f }, // 102
    { "MOD 5 Depth", "Mod5Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 103
    { "MOD 6 Source 1", "Mod6Source1", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 104
    { "MOD 6 Source 2", "Mod6Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 105
    { "MOD 6 Destination", "Mod6Destination", "", ParameterKind::List, 0.0f, 44.0f, 0.0f, 1.0f }, // 106
    { "MOD 6 Depth", "Mod6Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 107
    { "MOD 7 Source 1", "Mod7Source1", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 108
    { "MOD 7 Source 2", "Mod7Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 109
    { "MOD 7 Destination", "Mod7Destination", "", ParameterKind::List, 0.0f, 44.0f, 0.0f, 1.0f }, // 110
    { "MOD 7 Depth", "Mod7Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 111
    { "MOD 8 Source 1", "Mod8Source1", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 112
    { "MOD 8 Source 2", "Mod8Source2", "", ParameterKind::List, 0.0f, 55.0f, 0.0f, 1.0f }, // 113
    { "MOD 8 Destination", "Mod8Destination", "", ParameterKind::List, 0.0f, 44.0f, 0.0f, 1.0f }, // 114
    { "MOD 8 Depth", "Mod8Depth", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 115
    { "Transpose", "Transpose", "Seminotes", ParameterKind::Integer, -24.0f, 24.0f, 0.0f, 1.0f }, // 116
    { "Pitch Bend Range", "PitchBendRange", "Seminotes", ParameterKind::Continuous, 0.0f, 24.0f, 2.0f, 0.5f }, // 117
    { "Glide MIDI Enabled", "GlideMidiEnabled", "", ParameterKind::Switch, 0.0f, 1.0f, 1.0f, 1.0f }, // 118
    { "Glide Mode", "GlideMode", "", ParameterKind::List, 0.0f, 1.0f, 0.0f, 1.0f }, // 119
    { "Glide Speed", "GlideSpeed", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 120
    { "EQ Low Gain", "EqLowGain", "dB", ParameterKind::Continuous, -18.0f, 18.0f, 0.0f, 0.1f }, // 121
    { "EQ High Gain", "EqHighGain", "dB", ParameterKind::Continuous, -18.0f, 18.0f, 0.0f, 0.1f }, // 122
    { "Exciter Frequency", "ExciterFrequency", "", ParameterKind::Continuous, 0.0f, 10.0f, 9.0f, 0.1f }, // 123
    { "Exciter Mix", "ExciterMix", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 124
    { "Enhancer Delay L", "EnhancerDelayL", "ms", ParameterKind::Continuous, 0.0f, 50.0f, 10.0f, 0.1f }, // 125
    { "Enhancer Delay R", "EnhancerDelayR", "ms", ParameterKind::Continuous, 0.0f, 50.0f, 20.0f, 0.1f }, // 126
    { "Enhancer Mix", "EnhancerMix", "", ParameterKind::Continuous, -10.0f, 10.0f, 0.0f, 0.1f }, // 127
    { "Master Tune", "MasterTune", "Cents", ParameterKind::Cents, -50.0f, 50.0f, 0.0f, 1.0f }, // 128
    { "Master Level", "MasterLevel", "", ParameterKind::Continuous, 0.0f, 10.0f, 10.0f, 0.1f }, // 129
    { "OSC 1 Waveform 2", "Osc1Waveform2", "", ParameterKind::List, 0.0f, 61.0f, 3.0f, 1.0f }, // 130
    { "OSC 2 Waveform 2", "Osc2Waveform2", "", ParameterKind::List, 0.0f, 61.0f, 3.0f, 1.0f }, // 131
    { "OSC 3 Waveform 2", "Osc3Waveform2", "", ParameterKind::List, 0.0f, 61.0f, 3.0f, 1.0f }, // 132
    { "OSC 4 Waveform 2", "Osc4Waveform2", "", ParameterKind::List, 0.0f, 61.0f, 3.0f, 1.0f }, // 133
    { "OSC 1 Waveform 3", "Osc1Waveform3", "", ParameterKind::Continuous, 0.0f, 1.0f, 0.0f, 1.0f }, // 134
    { "OSC 2 Waveform 3", "Osc2Waveform3", "", ParameterKind::Continuous, 0.0f, 1.0f, 0.0f, 1.0f }, // 135
    { "OSC 3 Waveform 3", "Osc3Waveform3", "", ParameterKind::Continuous, 0.0f, 1.0f, 0.0f, 1.0f }, // 136
    { "OSC 4 Waveform 3", "Osc4Waveform3", "", ParameterKind::Continuous, 0.0f, 1.0f, 0.0f, 1.0f }, // 137
    { "LFO 1 Beat", "Lfo1Beat", "", ParameterKind::List, 0.0f, 22.0f, 8.0f, 1.0f }, // 138
    { "LFO 2 Beat", "Lfo2Beat", "", ParameterKind::List, 0.0f, 22.0f, 8.0f, 1.0f }, // 139
    { "dummy 140", "Dummy140", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 140
    { "Gate Open Smooth Time", "GateOpenSmoothTime", "", ParameterKind::Continuous, 0.1f, 1000.0f, 2.0f, 1.0f }, // 141
    { "Gate Close Smooth Time", "GateCloseSmoothTime", "", ParameterKind::Continuous, 0.1f, 1000.0f, 15.0f, 1.0f }, // 142
    { "Pitch Bend Smooth Time", "PitchBendSmoothTime", "", ParameterKind::Continuous, 0.1f, 1000.0f, 5.0f, 1.0f }, // 143
    { "Breath Smooth Time", "BreathSmoothTime", "", ParameterKind::Continuous, 0.0f, 25.0f, 12.0f, 1.0f }, // 144
    { "Glide Smooth Time", "GlideSmoothTime", "", ParameterKind::Continuous, 0.1f, 1000.0f, 5.0f, 1.0f }, // 145
    { "Filter 1 Breath Sub Mod", "Filter1BreathSubMod", "", ParameterKind::List, 0.0f, 4.0f, 0.0f, 1.0f }, // 146
    { "Filter 2 Breath Sub Mod", "Filter2BreathSubMod", "", ParameterKind::List, 0.0f, 4.0f, 0.0f, 1.0f }, // 147
    { "Amp 1 Breath Sub Mod", "Amp1BreathSubMod", "", ParameterKind::List, 0.0f, 4.0f, 0.0f, 1.0f }, // 148
    { "Amp 2 Breath Sub Mod", "Amp2BreathSubMod", "", ParameterKind::List, 0.0f, 4.0f, 0.0f, 1.0f }, // 149
    { "Glide Minimum Speed", "GlideMinimumSpeed", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 150
    { "Analog", "Analog", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 151
    { "dummy 152", "Dummy152", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 152
    { "dummy 153", "Dummy153", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 153
    { "dummy 154", "Dummy154", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 154
    { "dummy 155", "Dummy155", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 155
    { "dummy 156", "Dummy156", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 156
    { "dummy 157", "Dummy157", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 157
    { "dummy 158", "Dummy158", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 158
    { "dummy 159", "Dummy159", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 159
    { "dummy 160", "Dummy160", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 160
    { "dummy 161", "Dummy161", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 161
    { "dummy 162", "Dummy162", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 162
    { "dummy 163", "Dummy163", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 163
    { "dummy 164", "Dummy164", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 164
    { "dummy 165", "Dummy165", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 165
    { "dummy 166", "Dummy166", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 166
    { "dummy 167", "Dummy167", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 167
    { "dummy 168", "Dummy168", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 168
    { "dummy 169", "Dummy169", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 169
    { "dummy 170", "Dummy170", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 170
    { "dummy 171", "Dummy171", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 171
    { "dummy 172", "Dummy172", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 172
    { "dummy 173", "Dummy173", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 173
    { "dummy 174", "Dummy174", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 174
    { "dummy 175", "Dummy175", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 175
    { "dummy 176", "Dummy176", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 176
    { "dummy 177", "Dummy177", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 177
    { "dummy 178", "Dummy178", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 178
    { "dummy 179", "Dummy179", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 179
    { "dummy 180", "Dummy180", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 180
    { "dummy 181", "Dummy181", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 181
    { "dummy 182", "Dummy182", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 182
    { "dummy 183", "Dummy183", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 183
    { "dummy 184", "Dummy184", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 184
    { "dummy 185", "Dummy185", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 185
    { "dummy 186", "Dummy186", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 186
    { "dummy 187", "Dummy187", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 187
    { "dummy 188", "Dummy188", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 188
    { "dummy 189", "Dummy189", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 189
    { "dummy 190", "Dummy190", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 190
    { "dummy 191", "Dummy191", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 191
    { "dummy 192", "Dummy192", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 192
    { "dummy 193", "Dummy193", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 193
    { "dummy 194", "Dummy194", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 194
    { "dummy 195", "Dummy195", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 195
    { "dummy 196", "Dummy196", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 196
    { "dummy 197", "Dummy197", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 197
    { "dummy 198", "Dummy198", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 198
    { "dummy 199", "Dummy199", "", ParameterKind::Continuous, 0.0f, 10.0f, 0.0f, 0.1f }, // 199
};

// Parameters 36 and 41 both select from this array, so one entry serves two filters. Their rows in
// parameterInfo run from 0 to 3, which matches the four entries exactly; their default of 1 reads
// as "LPF12". Adding an entry means raising this bound, the count in getParameterValueStringArray
// and the max of both rows, or the new name is never reached.
const char* const ZorCore::filterTypeName[4] = { "LPF24", "LPF12", "HPF12", "BPF12" };
// Read through parameter 46, whose range 0 to 2 covers the three entries. Its default of 0 gives
// "Serial". The order is the meaning of the value: swapping two entries would relabel existing
// values without changing the values themselves.
const char* const ZorCore::filterConnectName[3] = { "Serial", "Parallel 1", "Parallel 2" };
// Shared by the waveform parameters of both LFOs, 76 and 80, with a range of 0 to 2. Both default
// to 1, which displays as "TRI" rather than the first entry.
const char* const ZorCore::lfoWaveformName[3] = { "SAW", "TRI", "SQU" };
// Parameter 119 is a List and not a Switch although it has just two values, so it shows these
// words where a Switch would show "On" or "Off". Its default 0 reads "Time".
const char* const ZorCore::glideModeName[2] = { "Time", "Rate" };
// Four parameters share this array: 146 and 147 for the filters, 148 and 149 for the amps. Value
// 0, the default of all four, is the entry without an EG, and values 1 to 4 line up with the EG
// number in the name, so 3 reads "BRxEG3".
const char* const ZorCore::breathSubModName[5] = { "BREATH", "BRxEG1", "BRxEG2", "BRxEG3", "BRxEG4" };
// Note lengths for parameters 138 and 139, sorted from longest to shortest, with a dot for a
// dotted length and T for a triplet. That sort explains the interleaving: "1/4." is 0.375 of a
// whole note, "1/2T" is a third and "1/4" is 0.25, so they stand at 6, 7 and 8. Both parameters
// default to 8, a plain quarter note. A length inserted in the middle would shift the meaning of
// each larger value, and the max of 22 in both rows has to follow the size.
const char* const ZorCore::lfoBeatName[23] = {
    "4/1", "3/1", "2/1", "1/1", "1/2.", "1/2", "1/4.", "1/2T", "1/4", "1/8.", "1/4T", "1/8",
    "1/16.", "1/8T", "1/16", "1/32.", "1/16T", "1/32", "1/64.", "1/32T", "1/64", "1/64T", "1/128"
};

// Read by parameters 130 to 133, one per oscillator, whose range 0 to 61 fits the 62 entries.
// Positions 0 to 2 are external inputs, not waveforms, and the default of 3 is "TRI". The long
// runs ending in T0 to T8 are nine consecutive entries each; for instance the LC_TC_LH run fills
// 44 to 52 and LC_TC_MH fills 53 to 61. Keep the order, since a value is a position and carries no
// name of its own.
const char* const ZorCore::oscWaveform2Name[62] = {
    "Ext.In L+R",
    "Ext.In L",
    "Ext.In R",
    "TRI",
    "SIN",
    "ASax",
    "Clarinet",
    "D50Saw",
    "Harmonica",
    "Oboe",
    "Tb",
    "Tp",
    "BO_1_C5HH",
    "BO_2_C5HH",
    "BOTC01_C5HH",
    "BOTC02_C5HH",
    "TC06",
    "TC07",
    "TC08",
    "TC09",
    "LC_BOTC",
    "LC_JSB_LM",
    "LC_JSB_MM",
    "LC_KH_LH",
    "LC_KH_MH",
    "LC_BO_LH_RO25_T0",
    "LC_BO_LH_RO25_T1",
    "LC_BO_LH_RO25_T2",
    "LC_BO_LH_RO25_T3",
    "LC_BO_LH_RO25_T4",
    "LC_BO_LH_RO25_T5",
    "LC_BO_LH_RO25_T6",
    "LC_BO_LH_RO25_T7",
    "LC_BO_LH_RO25_T8",
    "LC_BO_LH_ROMAX_T0",
    "LC_BO_LH_ROMAX_T1",
    "LC_BO_LH_ROMAX_T2",
    "LC_BO_LH_ROMAX_T3",
    "LC_BO_LH_ROMAX_T4",
    "LC_BO_LH_ROMAX_T5",
    "LC_BO_LH_ROMAX_T6",
    "LC_BO_LH_ROMAX_T7",
    "LC_BO_LH_ROMAX_T8",
    "LC_WO_LH_RO2",
    "LC_TC_LH_T0",
    "LC_TC_LH_T1",
    "LC_TC_LH_T2",
    "LC_TC_LH_T3",
    "LC_TC_LH_T4",
    "LC_TC_LH_T5",
    "LC_TC_LH_T6",
    "LC_TC_LH_T7",
    "LC_TC_LH_T8",
    "LC_TC_MH_T0",
    "LC_TC_MH_T1",
    "LC_TC_MH_T2",
    "LC_TC_MH_T3",
    "LC_TC_MH_T4",
    "LC_TC_MH_T5",
    "LC_TC_MH_T6",
    "LC_TC_MH_T7",
    "LC_TC_MH_T8",
};

// Entries stand in the same order as modSourceInfo, because one source number indexes both. A (+)
// name promises 0 to 1 and a (+-) name -1 to 1, and the info row supplies the numbers: "EG 1 (+-)"
// at 13 has scale 2 and offset -1, so 0 becomes -1 and 1 becomes 1, while "OSC 1 (+)" at 24 uses
// 0.5 and 0.5 to lift -1 to 0. Note 64 gives 64 x 0.0078125 = 0.5 at 7 and 64 x 0.015625 - 1 = 0
// at 8. Each oscillator takes eight entries, starting at 24, 32, 40 and 48.
const char* const ZorCore::modSourceName[ZorCore::numModSources] = {
    "None",
    "Breath (+)",
    "Breath (+-)",
    "Vibrato (+-)",
    "Vibrato Raw (+)",
    "Pitch Bend (+-)",
    "Glide (+)",
    "Note (+)",
    "Note (+-)",
    "Velocity (+)",
    "Velocity (+-)",
    "Gate (+)",
    "EG 1 (+)",
    "EG 1 (+-)",
    "EG 2 (+)",
    "EG 2 (+-)",
    "EG 3 (+)",
    "EG 3 (+-)",
    "EG 4 (+)",
    "EG 4 (+-)",
    "LFO 1 (+)",
    "LFO 1 (+-)",
    "LFO 2 (+)",
    "LFO 2 (+-)",
    "OSC 1 (+)",
    "OSC 1 (+-)",
    "OSC 1 SAW (+)",
    "OSC 1 SAW (+-)",
    "OSC 1 TRI (+)",
    "OSC 1 TRI (+-)",
    "OSC 1 PWM (+)",
    "OSC 1 PWM (+-)",
    "OSC 2 (+)",
    "OSC 2 (+-)",
    "OSC 2 SAW (+)",
    "OSC 2 SAW (+-)",
    "OSC 2 TRI (+)",
    "OSC 2 TRI (+-)",
    "OSC 2 PWM (+)",
    "OSC 2 PWM (+-)",
    "OSC 3 (+)",
    "OSC 3 (+-)",
    "OSC 3 SAW (+)",
    "OSC 3 SAW (+-)",
    "OSC 3 TRI (+)",
    "OSC 3 TRI (+-)",
    "OSC 3 PWM (+)",
    "OSC 3 PWM (+-)",
    "OSC 4 (+)",
    "OSC 4 (+-)",
    "OSC 4 SAW (+)",
    "OSC 4 SAW (+-)",
    "OSC 4 TRI (+)",
    "OSC 4 TRI (+-)",
    "OSC 4 Noise (+)",
    "OSC 4 Noise (+-)",
};

// Runs parallel to modDestinationInfo, so an entry moved here has to move there as well. Each
// oscillator takes six entries, with its pitch at 3, 9, 15 and 21; oscillator 4 keeps that spacing
// by having its noise level at 25 where the others have a PWM level. Position 0 is "None", and its
// info row has a scale of 0. The units differ between neighbours: filter 1 and 2 frequency carry a
// scale of 150, filter 3 frequency a scale of 1. The slot parameters allow 0 to 44, which is the
// last entry.
const char* const ZorCore::modDestinationName[ZorCore::numModDestinations] = {
    "None",
    "OSC Master Pitch",
    "OSC Master PWM Width",
    "OSC 1 Pitch",
    "OSC 1 FM",
    "OSC 1 SAW Level",
    "OSC 1 TRI Level",
    "OSC 1 PWM Level",
    "OSC 1 PWM Phase",
    "OSC 2 Pitch",
    "OSC 2 FM",
    "OSC 2 SAW Level",
    "OSC 2 TRI Level",
    "OSC 2 PWM Level",
    "OSC 2 PWM Phase",
    "OSC 3 Pitch",
    "OSC 3 FM",
    "OSC 3 SAW Level",
    "OSC 3 TRI Level",
    "OSC 3 PWM Level",
    "OSC 3 PWM Phase",
    "OSC 4 Pitch",
    "OSC 4 FM",
    "OSC 4 SAW Level",
    "OSC 4 TRI Level",
    "OSC 4 Noise Level",
    "OSC 4 PWM Phase",
    "Filter 1 Frequency",
    "Filter 1 Resonance",
    "Filter 2 Frequency",
    "Filter 2 Resonance",
    "Filter 3 Frequency",
    "Filter 3 Resonance",
    "Filter 3 Mix",
    "AMP Master Level",
    "AMP 1 Level",
    "AMP 2 Level",
    "EG 1 Rate",
    "EG 2 Rate",
    "EG 3 Rate",
    "EG 4 Rate",
    "Exciter Frequency",
    "Exciter Mix",
    "Enhancer Delay",
    "Enhancer Mix",
};

// A source's share in a slot is scale x raw value + offset, which maps each raw value
// onto the range its name promises.
const ZorCore::ModSourceInfo ZorCore::modSourceInfo[ZorCore::numModSources] = {
    { "None", "ModSourceNone", 1.0f, 0.0f }, // 0
    { "Breath (+)", "ModSourceBreath", 1.0f, 0.0f }, // 1
    { "Breath (+-)", "ModSourceBreathBipoler", 2.0f, -1.0f }, // 2
    { "Vibrato (+-)", "ModSourceVibratoBipoler", 1.0f, 0.0f }, // 3
    { "Vibrato Raw (+)", "ModSourceVibratoRaw", 1.0f, 0.0f }, // 4
    { "Pitch Bend (+-)", "ModSourcePitchBendBipoler", 1.0f, 0.0f }, // 5
    { "Glide (+)", "ModSourceGlide", 1.0f, 0.0f }, // 6
    { "Note (+)", "ModSourceNote", 0.0078125f, 0.0f }, // 7
    { "Note (+-)", "ModSourceNoteBipolar", 0.015625f, -1.0f }, // 8
    { "Velocity (+)", "ModSourceVelocity", 1.0f, 0.0f }, // 9
    { "Velocity (+-)", "ModSourceVelocityBipoler", 2.0f, -1.0f }, // 10
    { "Gate (+)", "ModSourceGate", 1.0f, 0.0f }, // 11
    { "EG 1 (+)", "ModSourceEg1", 1.0f, 0.0f }, // 12
    { "EG 1 (+-)", "ModSourceEg1Bipoler", 2.0f, -1.0f }, // 13
    { "EG 2 (+)", "ModSourceEg2", 1.0f, 0.0f }, // 14
    { "EG 2 (+-)", "ModSourceEg2Bipoler", 2.0f, -1.0f }, // 15
    { "EG 3 (+)", "ModSourceEg3", 1.0f, 0.0f }, // 16
    { "EG 3 (+-)", "ModSourceEg3Bipoler", 2.0f, -1.0f }, // 17
    { "EG 4 (+)", "ModSourceEg4", 1.0f, 0.0f }, // 18
    { "EG 4 (+-)", "ModSourceEg4Bipoler", 2.0f, -1.0f }, // 19
    { "LFO 1 (+)", "ModSourceLfo1", 1.0f, 0.0f }, // 20
    { "LFO 1 (+-)", "ModSourceLfo1Bipoler", 2.0f, -1.0f }, // 21
    { "LFO 2 (+)", "ModSourceLfo2", 1.0f, 0.0f }, // 22
    { "LFO 2 (+-)", "ModSourceLfo2Bipoler", 2.0f, -1.0f }, // 23
    { "OSC 1 (+)", "ModSourceOsc1", 0.5f, 0.5f }, // 24
    { "OSC 1 (+-)", "ModSourceOsc1Bipoler", 1.0f, 0.0f }, // 25
    { "OSC 1 SAW (+)", "ModSourceOsc1Saw", 0.5f, 0.5f }, // 26
    { "OSC 1 SAW (+-)", "ModSourceOsc1SawBipoler", 1.0f, 0.0f }, // 27
    { "OSC 1 TRI (+)", "ModSourceOsc1Tri", 0.5f, 0.5f }, // 28
    { "OSC 1 TRI (+-)", "ModSourceOsc1TriBipoler", 1.0f, 0.0f }, // 29
    { "OSC 1 PWM (+)", "ModSourceOsc1Pwm", 0.5f, 0.5f }, // 30
    { "OSC 1 PWM (+-)", "ModSourceOsc1PwmBipoler", 1.0f, 0.0f }, // 31
    { "OSC 2 (+)", "ModSourceOsc2", 0.5f, 0.5f }, // 32
    { "OSC 2 (+-)", "ModSourceOsc2Bipoler", 1.0f, 0.0f }, // 33
    { "OSC 2 SAW (+)", "ModSourceOsc2Saw", 0.5f, 0.5f }, // 34
    { "OSC 2 SAW (+-)", "ModSourceOsc2SawBipoler", 1.0f, 0.0f }, // 35
    { "OSC 2 TRI (+)", "ModSourceOsc2Tri", 0.5f, 0.5f }, // 36
    { "OSC 2 TRI (+-)", "ModSourceOsc2TriBipoler", 1.0f, 0.0f }, // 37
    { "OSC 2 PWM (+)", "ModSourceOsc2Pwm", 0.5f, 0.5f }, // 38
    { "OSC 2 PWM (+-)", "ModSourceOsc2PwmBipoler", 1.0f, 0.0f }, // 39
    { "OSC 3 (+)", "ModSourceOsc3", 0.5f, 0.5f }, // 40
    { "OSC 3 (+-)", "ModSourceOsc3Bipoler", 1.0f, 0.0f }, // 41
    { "OSC 3 SAW (+)", "ModSourceOsc3Saw", 0.5f, 0.5f }, // 42
    { "OSC 3 SAW (+-)", "ModSourceOsc3SawBipoler", 1.0f, 0.0f }, // 43
    { "OSC 3 TRI (+)", "ModSourceOsc3Tri", 0.5f, 0.5f }, // 44
    { "OSC 3 TRI (+-)", "ModSourceOsc3TriBipoler", 1.0f, 0.0f }, // 45
    { "OSC 3 PWM (+)", "ModSourceOsc3Pwm", 0.5f, 0.5f }, // 46
    { "OSC 3 PWM (+-)", "ModSourceOsc3PwmBipoler", 1.0f, 0.0f }, // 47
    { "OSC 4 (+)", "ModSourceOsc4", 0.5f, 0.5f }, // 48
    { "OSC 4 (+-)", "ModSourceOsc4Bipoler", 1.0f, 0.0f }, // 49
    { "OSC 4 SAW (+)", "ModSourceOsc4Saw", 0.5f, 0.5f }, // 50
    { "OSC 4 SAW (+-)", "ModSourceOsc4SawBipoler", 1.0f, 0.0f }, // 51
    { "OSC 4 TRI (+)", "ModSourceOsc4Tri", 0.5f, 0.5f }, // 52
    { "OSC 4 TRI (+-)", "ModSourceOsc4TriBipoler", 1.0f, 0.0f }, // 53
    { "OSC 4 Noise (+)", "ModSourceOsc4Noise", 0.5f, 0.5f }, // 54
    { "OSC 4 Noise (+-)", "ModSourceOsc4NoiseBipoler", 1.0f, 0.0f }, // 55
};

// Pitch destinations work in semitones (24 per full depth), filter cutoffs in
// semitones (150), the enhancer delay in seconds (0.05).
const ZorCore::ModDestinationInfo ZorCore::modDestinationInfo[ZorCore::numModDestinations] = {
    { "None", "ModDestinationNone", 0.0f, 0.0f }, // 0
    { "OSC Master Pitch", "ModDestinationOscMasterPitch", 24.0f, 0.0f }, // 1
    { "OSC Master PWM Width", "ModDestinationOscMasterPwmWidth", 1.0f, 0.0f }, // 2
    { "OSC 1 Pitch", "ModDestinationOsc1Pitch", 24.0f, 0.0f }, // 3
    { "OSC 1 FM", "ModDestinationOsc1FM", 1.0f, 0.0f }, // 4
    { "OSC 1 SAW Level", "ModDestinationOsc1SawLevel", 1.0f, 0.0f }, // 5
    { "OSC 1 TRI Level", "ModDestinationOsc1TriLevel", 1.0f, 0.0f }, // 6
    { "OSC 1 PWM Level", "ModDestinationOsc1PwmLevel", 1.0f, 0.0f }, // 7
    { "OSC 1 PWM Phase", "ModDestinationOsc1PwmPhase", 1.0f, 0.0f }, // 8
    { "OSC 2 Pitch", "ModDestinationOsc2Pitch", 24.0f, 0.0f }, // 9
    { "OSC 2 FM", "ModDestinationOsc2FM", 1.0f, 0.0f }, // 10
    { "OSC 2 SAW Level", "ModDestinationOsc2SawLevel", 1.0f, 0.0f }, // 11
    { "OSC 2 TRI Level", "ModDestinationOsc2TriLevel", 1.0f, 0.0f }, // 12
    { "OSC 2 PWM Level", "ModDestinationOsc2PwmLevel", 1.0f, 0.0f }, // 13
    { "OSC 2 PWM Phase", "ModDestinationOsc2PwmPhase", 1.0f, 0.0f }, // 14
    { "OSC 3 Pitch", "ModDestinationOsc3Pitch", 24.0f, 0.0f }, // 15
    { "OSC 3 FM", "ModDestinationOsc3FM", 1.0f, 0.0f }, // 16
    { "OSC 3 SAW Level", "ModDestinationOsc3SawLevel", 1.0f, 0.0f }, // 17
    { "OSC 3 TRI Level", "ModDestinationOsc3TriLevel", 1.0f, 0.0f }, // 18
    { "OSC 3 PWM Level", "ModDestinationOsc3PwmLevel", 1.0f, 0.0f }, // 19
    { "OSC 3 PWM Phase", "ModDestinationOsc3PwmPhase", 1.0f, 0.0f }, // 20
    { "OSC 4 Pitch", "ModDestinationOsc4Pitch", 24.0f, 0.0f }, // 21
    { "OSC 4 FM", "ModDestinationOsc4FM", 1.0f, 0.0f }, // 22
    { "OSC 4 SAW Level", "ModDestinationOsc4SawLevel", 1.0f, 0.0f }, // 23
    { "OSC 4 TRI Level", "ModDestinationOsc4TriLevel", 1.0f, 0.0f }, // 24
    { "OSC 4 Noise Level", "ModDestinationOsc4NoiseLevel", 1.0f, 0.0f }, // 25
    { "OSC 4 PWM Phase", "ModDestinationOsc4PwmPhase", 1.0f, 0.0f }, // 26
    { "Filter 1 Frequency", "ModDestinationFilter1Frequency", 150.0f, 0.0f }, // 27
    { "Filter 1 Resonance", "ModDestinationFilter1Resonance", 1.0f, 0.0f }, // 28
    { "Filter 2 Frequency", "ModDestinationFilter2Frequency", 150.0f, 0.0f }, // 29
    { "Filter 2 Resonance", "ModDestinationFilter2Resonance", 1.0f, 0.0f }, // 30
    { "Filter 3 Frequency", "ModDestinationFilter3Frequency", 1.0f, 0.0f }, // 31
    { "Filter 3 Resonance", "ModDestinationFilter3Resonance", 1.0f, 0.0f }, // 32
    { "Filter 3 Mix", "ModDestinationFilter3Mix", 1.0f, 0.0f }, // 33
    { "AMP Master Level", "ModDestinationAmpMasterLevel", 1.0f, 0.0f }, // 34
    { "AMP 1 Level", "ModDestinationAmp1Level", 1.0f, 0.0f }, // 35
    { "AMP 2 Level", "ModDestinationAmp2Level", 1.0f, 0.0f }, // 36
    { "EG 1 Rate", "ModDestinationEg1Rate", 1.0f, 0.0f }, // 37
    { "EG 2 Rate", "ModDestinationEg2Rate", 1.0f, 0.0f }, // 38
    { "EG 3 Rate", "ModDestinationEg3Rate", 1.0f, 0.0f }, // 39
    { "EG 4 Rate", "ModDestinationEg4Rate", 1.0f, 0.0f }, // 40
    { "Exciter Frequency", "ModDestinationExciterFrequency", 1.0f, 0.0f }, // 41
    { "Exciter Mix", "ModDestinationExciterMix", 1.0f, 0.0f }, // 42
    { "Enhancer Delay", "ModDestinationEnhancerDelay", 0.05f, 0.0f }, // 43
    { "Enhancer Mix", "ModDestinationEnhancerMix", 1.0f, 0.0f }, // 44
};

// Chooses the name array for a List parameter by its index and reports its length through count.
// Any other index, including one past the end of parameterInfo, yields a null pointer and a count
// of 0, so callers have to test for null before reading. The arrays carry no terminating null
// entry, which makes the count the sole way to know where to stop. The result points at static
// data: it stays valid for the whole run and must not be freed. A new List row in parameterInfo
// also needs a case here, otherwise its values print as plain numbers.
const char* const* ZorCore::getParameterValueStringArray(unsigned index, unsigned* count)
{
    // Starting from null and zero makes "no names" the result of each path that assigns nothing,
    // such as a continuous parameter or the depth of a modulation slot, so those paths need no
    // code of their own.
    const char* const* table = nullptr;
    unsigned n = 0;
    // The cases are the literal positions of List rows in parameterInfo. Nothing ties them
    // together at compile time, so inserting a row ahead of them would attach names to the wrong
    // parameters.
    switch (index)
    {
        // Here and in the cases below, n repeats the array's bound by hand and equals the row's
        // max plus one: a range of 0 to 3 goes with 4 names. If n were larger than the array, a
        // caller looping up to the count would read past its end; if smaller, the last names would
        // be cut off.
        case 36: case 41: table = filterTypeName; n = 4; break;
        case 46: table = filterConnectName; n = 3; break;
        case 76: case 80: table = lfoWaveformName; n = 3; break;
        case 119: table = glideModeName; n = 2; break;
        case 146: case 147: case 148: case 149: table = breathSubModName; n = 5; break;
        case 138: case 139: table = lfoBeatName; n = 23; break;
        // The bound of 62 matters to a caller filling a menu: it has to offer 0 to 61, which is
        // just what these four rows accept.
        case 130: case 131: case 132: case 133: table = oscWaveform2Name; n = 62; break;
        default:
            // The modulation slots are handled by arithmetic because they are regular: eight slots
            // of four consecutive parameters, 8 x 4 = 32, fill 84 to 115. Slot k, counted from 0,
            // begins at 84 + 4k, so slot 7 begins at 112. The range test has to come first, since
            // the subtraction below is unsigned and would wrap for an index under 84.
            if (index >= 84 && index <= 115)
            {
                // The remainder is the place within a slot: 0 and 1 are the two sources, 2 the
                // destination and 3 the depth. Parameter 86 gives 2 % 4 = 2 and is a destination;
                // 101 gives 17 % 4 = 1 and is a second source; 115 gives 31 % 4 = 3 and is a
                // depth. This holds as long as the rows keep that order in every slot.
                if ((index - 84) % 4 == 2)
                {
                    table = modDestinationName;
                    n = numModDestinations;
                }
                else if ((index - 84) % 4 != 3)
                {
                    // Both sources of a slot use the same array, so a source number means the same
                    // in either place. Remainder 3 does not get here: a depth is a continuous
                    // value from -10 to 10 and keeps the null result.
                    table = modSourceName;
                    n = numModSources;
                }
            }
            break;
    }
    // A caller that wants just the pointer may pass null for count. Otherwise count is written on
    // every call, also when there are no names, so a caller never sees a leftover value from an
    // earlier use of the variable.
    if (count != nullptr)
        *count = n;
    return table;
}

// Formats a value by the kind of its parameter: a word for switches and lists, a whole number for
// integers, two decimals for the rest. A value that does not suit its kind isn't clamped or
// rejected; it leaves the switch and is printed with two decimals, so an odd value stays visible.
// For parameter 36, 2 gives "HPF12" while 7 gives "7.00". The unit in the parameter's row isn't
// appended, so parameter 1 at -12 gives "-12" and a caller that wants "Semitones" has to add it.
std::string ZorCore::getParameterValueString(unsigned index, float value)
{
    // Guards the table read below. The index is unsigned, so this one comparison also catches a
    // negative number converted by the caller, which arrives as a very large value. The cast keeps
    // both sides unsigned. An empty string is returned in this case alone; each valid index
    // produces some text.
    if (index >= static_cast<unsigned>(numParameters))
        return {};

    const ParameterInfo& info = parameterInfo[index];
    char text[64];
    // Cases either return their text or break to the shared two-decimal formatting after the
    // switch. There is no default, so a kind added later without a case here would also be printed
    // as a decimal number.
    switch (info.kind)
    {
        case ParameterKind::Switch:
            // The threshold is the middle of the 0 to 1 range, so a value that isn't exactly 0 or
            // 1 still gets a clear answer: 0.49 is "Off", 0.5 is "On". NaN compares false and
            // therefore reads "Off", unlike the other kinds, which would print it as a number.
            return value >= 0.5f ? "On" : "Off";
        case ParameterKind::Integer:
            // Converting a float to int is undefined when the result doesn't fit, so NaN, infinity
            // and huge values have to be kept away from the cast. The limit of 2.0e9 lies a little
            // under the largest 32-bit int, 2147483647, and fabs applies it to both signs. This
            // tests what can be converted, not what the parameter allows: parameter 1 has a max of
            // 36, yet 40 passes and prints "40".
            if (std::isfinite(value) && std::fabs(value) < 2.0e9f)
            {
                // The cast drops the fraction towards zero and does not round, so 2.9 prints "2"
                // and -2.9 prints "-2". With the limit above, the text is at most 11 characters, a
                // sign and ten digits, well inside the buffer.
                std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
                return text;
            }
            // Reached by NaN, infinity or a magnitude of 2.0e9 and up, which then go to the
            // floating-point format below, where they can be printed without a conversion to int.
            break;
        case ParameterKind::List:
            // Has to hold before the conversion to unsigned further down, because a negative or
            // very large float has no defined unsigned result. NaN fails both comparisons and so
            // takes the numeric path too. The upper test is on the value before its fraction is
            // dropped: for parameter 36 with max 3, 3.0 is accepted as the last name, while 3.2 is
            // refused and prints "3.20".
            if (value >= info.min && value <= info.max)
            {
                unsigned count = 0;
                // Asks for names by parameter index, so the choice of array stays in one place and
                // the text shown here agrees with any list a caller builds from the same method.
                const char* const* names = getParameterValueStringArray(index, &count);
                // Subtracting min makes the first allowed value land on entry 0. The List rows all
                // have a min of 0 now, so the value itself is the position, but a row starting at
                // 1 would work as well. The fraction is dropped: 1.7 on parameter 36 becomes 1 and
                // reads "LPF12".
                const auto entry = static_cast<unsigned>(value - info.min);
                // Covers a row and its array getting out of step. A List row without a case in
                // getParameterValueStringArray returns null, and a max raised without adding names
                // gives an entry at or past count; both then fall back to the number instead of
                // reading outside an array.
                if (names != nullptr && entry < count)
                    return names[entry];
            }
            break;
        case ParameterKind::Continuous:
        case ParameterKind::Cents:
            // Cents shares the continuous format, so a tuning of 5 shows as "5.00" and not as "5",
            // even though its rows move in steps of 1.
            break;
    }
    // Common ending for continuous values and for whatever the cases above couldn't name. The
    // longest finite result comes from the largest float, about 3.4e38: 39 digits, a sign, the
    // point, two decimals and the terminator make 44 characters, so 64 is enough, and snprintf
    // would cut the text rather than overrun. Two decimals also limit what is visible: 1.704 and
    // 1.7 both print "1.70", so the text can't be turned back into the exact value.
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    // The characters are copied into the returned string here, which is needed because text is a
    // local buffer that ends with the call.
    return text;
}
