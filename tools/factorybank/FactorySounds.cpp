/*
 * Designs the factory sounds in code and turns them into a bank of program trees. Each entry of
 * the sounds table pairs a name with a function that writes engine parameters through a Voice and
 * effect parameters into an EffectChain. buildSound runs one such function on fresh objects, adds
 * the program's texts and turns both into a tree with a fingerprint; buildFactoryBank collects the
 * trees and fills the bank to its full size. A design function calls windBase first, since that
 * resets settings the later calls build on. An unknown identifier or value name throws, and
 * nothing here catches it.
 */
#include "FactorySounds.h"

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace
{
using zor::fx::EffectChain;

// Sets parameters by identifier (and list parameters by value name) so that a typo stops
// the tool instead of shipping silently.
class Voice
{
public:
    // Starts from the engine's default for each parameter, so a design states only what differs.
    // The Voice keeps a reference: the program has to outlive it, as it does in buildSound.
    explicit Voice (ZorCore::Program& p) : program (p)
    {
        for (unsigned i = 0; i < (unsigned) ZorCore::numParameters; ++i)
            program.values[i] = ZorCore::parameterInfo[i].defaultValue;
    }

    // Stores the value as given, so the caller keeps it within the parameter's range. Returning
    // the Voice lets calls be chained; a later call for the same identifier wins.
    Voice& set (const char* id, float value)
    {
        program.values[indexOf (id)] = value;
        return *this;
    }

    // A list parameter's value is the position of the chosen name, stored as a float: the third
    // name is 2.0. The match is exact, case and spaces included. If no names are reported, count
    // stays 0 and the search ends in the throw as well.
    Voice& list (const char* id, const char* valueName)
    {
        const auto index = indexOf (id);
        unsigned count = 0;
        const auto* names = ZorCore::getParameterValueStringArray (index, &count);
        for (unsigned k = 0; k < count; ++k)
            if (std::string (names[k]) == valueName)
            {
                program.values[index] = (float) k;
                return *this;
            }
        throw std::runtime_error (std::string ("unknown value ") + valueName + " of " + id);
    }

    // One modulation slot (1..8): source 1 x source 2 into a destination, by their names.
    Voice& mod (int slot, const char* source1, const char* source2, const char* destination, float depth)
    {
        // Slot 2 gives Mod2Source1, Mod2Source2, Mod2Destination and Mod2Depth. All four are
        // written, so a call replaces whatever the slot held. By use here slot 1 belongs to scoop,
        // slot 2 to the bite, slot 3 to lfoVibrato, and slot 4 is left for a sound's own routing.
        const auto prefix = "Mod" + std::to_string (slot);
        list ((prefix + "Source1").c_str(), source1);
        list ((prefix + "Source2").c_str(), source2);
        list ((prefix + "Destination").c_str(), destination);
        return set ((prefix + "Depth").c_str(), depth);
    }

    // Oscillator n's levels and routing; the second waveform by name.
    Voice& osc (int n, float saw, float second, const char* secondWave = "TRI", float pulse = 0.0f,
                float pulseWidth = 5.0f, int semitones = 0, float cents = 0.0f)
    {
        // Defaults are written too, so a second call for the same oscillator starts it over.
        // TriLevel is the level of the second waveform, whichever one is chosen. Output 1 is
        // opened here because windBase closes it; output 2 is left alone. For oscillator 4 the
        // pulse arguments are ignored.
        const auto prefix = "Osc" + std::to_string (n);
        set ((prefix + "SawLevel").c_str(), saw);
        set ((prefix + "TriLevel").c_str(), second);
        list ((prefix + "Waveform2").c_str(), secondWave);
        if (n < 4)
        {
            set ((prefix + "PwmLevel").c_str(), pulse);
            set ((prefix + "PwmWidth").c_str(), pulseWidth);
        }
        set ((prefix + "Semi").c_str(), (float) semitones);
        set ((prefix + "Tune").c_str(), cents);
        set ((prefix + "Output1").c_str(), 1.0f);
        return *this;
    }

    Voice& filter1 (const char* type, float cutoff, float resonance, float breath, float keyTrack = 3.0f)
    {
        list ("Filter1Type", type);
        set ("Filter1Frequency", cutoff);
        set ("Filter1Resonance", resonance);
        set ("Filter1Breath", breath);
        return set ("Filter1KeyTrack", keyTrack);
    }

    Voice& envelope (int n, float attack, float decay, float sustain, float release)
    {
        const auto prefix = "Eg" + std::to_string (n);
        set ((prefix + "Attack").c_str(), attack);
        set ((prefix + "Decay").c_str(), decay);
        set ((prefix + "Sustain").c_str(), sustain);
        return set ((prefix + "Release").c_str(), release);
    }

    // An LFO at a rate in Hz: the speed knob's scale is quadratic, (knob x 10)^2 / 100 Hz.
    Voice& lfo (int n, const char* waveform, float hz)
    {
        const auto prefix = "Lfo" + std::to_string (n);
        list ((prefix + "Waveform").c_str(), waveform);
        // Inverts that scale and rounds the knob to two decimals: 4.6 Hz gives sqrt (460) * 10 =
        // 214.48, rounded to 214, so 2.14, which plays at 21.4 squared / 100 = 4.58 Hz.
        const auto knob = std::round (std::sqrt (hz / 0.01f) * 10.0f) / 100.0f;
        return set ((prefix + "Speed").c_str(), knob);
    }

private:
    static unsigned indexOf (const char* id)
    {
        for (unsigned i = 0; i < (unsigned) ZorCore::numParameters; ++i)
            if (std::string (ZorCore::parameterInfo[i].id) == id)
                return i;
        throw std::runtime_error (std::string ("unknown engine parameter ") + id);
    }

    ZorCore::Program& program;
};

// The same guard against typos for effect parameters. The index serves only for the check; the
// value is then set by identifier.
void setEffect (Q7fxCore& effect, const char* id, float value)
{
    if (effect.findParameterIndex (id) < 0)
        throw std::runtime_error (std::string ("unknown effect parameter ") + id);
    effect.setParameterValue (id, value);
}

//==============================================================================
// What every wind sound shares: one oscillator to start from, amplitude and filter on breath,
// the bite (vibrato controller) on pitch, glide on the glide controller, a touch of room.
void windBase (Voice& v, EffectChain& fx)
{
    // All four oscillators start silent, with saw and second wave at 0 and both outputs closed, so
    // one is heard only after its output is opened again. The pulse and noise levels keep the
    // engine's defaults here; osc writes the pulse level for oscillators 1 to 3.
    for (int n = 1; n <= 4; ++n)
    {
        const auto prefix = "Osc" + std::to_string (n);
        v.set ((prefix + "SawLevel").c_str(), 0.0f).set ((prefix + "TriLevel").c_str(), 0.0f);
        v.set ((prefix + "Output1").c_str(), 0.0f).set ((prefix + "Output2").c_str(), 0.0f);
    }

    v.set ("Amp1Level", 10.0f).set ("Amp1Breath", 10.0f);
    v.set ("Filter3Enabled", 0.0f);
    v.set ("MasterLevel", 8.0f);

    // Slot 1: no pitch blip unless a sound asks for one; slot 2: bite vibrato on pitch.
    v.mod (1, "None", "None", "None", 0.0f);
    v.mod (2, "Vibrato (+-)", "None", "OSC Master Pitch", 0.2f);

    // The glide plate glides; a little legato smoothing keeps slurs from clicking.
    v.set ("GlideMidiEnabled", 1.0f).list ("GlideMode", "Time").set ("GlideSpeed", 3.0f).set ("GlideMinimumSpeed", 0.5f);
    v.set ("PitchBendRange", 2.0f);

    // Bypass is 1 for off. The chorus, phaser and echo helpers switch their effect back on, which
    // is why they must run after this. The reverb is left on, so room needs to set only size and
    // mix.
    setEffect (fx.phaser(), "Bypass", 1.0f);
    setEffect (fx.chorus(), "Bypass", 1.0f);
    setEffect (fx.delay1(), "Bypass", 1.0f);
    setEffect (fx.delay2(), "Bypass", 1.0f);
    setEffect (fx.reverb(), "Bypass", 0.0f);
    setEffect (fx.reverb(), "Size", 4.0f);
    setEffect (fx.reverb(), "WetDry", 1.5f);
}

// A small scoop into each note, as reed and brass players do.
void scoop (Voice& v, float depth, float decay = 2.0f)
{
    // Attack 0 and sustain 0 make the envelope jump to its top and fall away, so the offset is
    // gone after the decay and a held note is in tune. A negative depth starts the note below its
    // pitch, a positive one above. Takes envelope 1 and slot 1.
    v.envelope (1, 0.0f, decay, 0.0f, 0.0f);
    v.mod (1, "EG 1 (+)", "None", "OSC Master Pitch", depth);
}

// Breath noise through the first filter.
void breathNoise (Voice& v, float level, float loFi = 0.0f)
{
    v.set ("Osc4NoiseLevel", level).set ("Osc4NoiseLoFi", loFi).set ("Osc4Output1", 1.0f);
}

// A breath-scaled LFO vibrato besides the bite: depth 0.08 is about 20 cents at full breath.
void lfoVibrato (Voice& v, float hz, float depth)
{
    // Takes LFO 1 and slot 3. The two sources are multiplied, so there is no vibrato without
    // breath.
    v.lfo (1, "TRI", hz);
    v.mod (3, "LFO 1 (+-)", "Breath (+)", "OSC Master Pitch", depth);
}

// Uses the second delay, which leaves the first free: the Power Saw runs both at once. The
// feedback amount goes into the parameter called Depth.
void echo (EffectChain& fx, float time, float feedback, float wet)
{
    setEffect (fx.delay2(), "Bypass", 0.0f);
    setEffect (fx.delay2(), "Time", time);
    setEffect (fx.delay2(), "Depth", feedback);
    setEffect (fx.delay2(), "Lowpass", 4000.0f);
    setEffect (fx.delay2(), "WetDry", wet);
}

// Changes the reverb that windBase left running. It doesn't clear Bypass, so it can't bring the
// reverb back in a sound that has bypassed it.
void room (EffectChain& fx, float size, float wet)
{
    setEffect (fx.reverb(), "Size", size);
    setEffect (fx.reverb(), "WetDry", wet);
}

void chorus (EffectChain& fx, float rate, float depth, float mix)
{
    setEffect (fx.chorus(), "Bypass", 0.0f);
    setEffect (fx.chorus(), "Rate", rate);
    setEffect (fx.chorus(), "Depth", depth);
    setEffect (fx.chorus(), "Mix", mix);
}

void phaser (EffectChain& fx, float speed, float feedback, float wet)
{
    setEffect (fx.phaser(), "Bypass", 0.0f);
    setEffect (fx.phaser(), "Speed", speed);
    setEffect (fx.phaser(), "Feedback", feedback);
    setEffect (fx.phaser(), "WetDry", wet);
}

// design is a plain function pointer, so the lambdas in the table can't capture anything; all they
// need comes in through the two arguments. name points to a string literal and stays valid for the
// whole run.
struct Sound
{
    const char* name;
    void (*design) (Voice&, EffectChain&);
};

// The position in this table is the program's position in the bank, so moving an entry renumbers
// sounds. Keep the number of entries equal to numFactorySounds: more do not compile, and fewer
// leave entries with a null name and a null design, which buildSound would call. The last entry is
// also the one whose comment is left empty.
const Sound sounds[numFactorySounds] = {
    { "ZOR Power Saw", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 10, 0).osc (2, 10, 0, "TRI", 0, 5, 0, 7).osc (3, 8, 0, "TRI", 0, 5, -12, -6);
          v.filter1 ("LPF24", 2.2f, 3.0f, 7.5f, 4.0f);
          scoop (v, 0.06f, 1.5f);
          // A short slap that widens the saws.
          setEffect (fx.delay1(), "Bypass", 0.0f);
          setEffect (fx.delay1(), "Time", 0.03f);
          setEffect (fx.delay1(), "Depth", 0.5f);
          setEffect (fx.delay1(), "Lowpass", 8000.0f);
          setEffect (fx.delay1(), "Highpass", 200.0f);
          setEffect (fx.delay1(), "WetDry", 2.0f);
          chorus (fx, 0.6f, 5.0f, 4.0f);
          echo (fx, 0.32f, 2.5f, 1.5f);
          room (fx, 5.0f, 2.0f);
      } },
    { "Tenor Sax", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          // All four saxes use the ASax wave as second waveform; the layer beside it, the noise
          // and the filter tell them apart. Here the layer is a quiet saw 4 cents sharp.
          v.osc (1, 0, 10, "ASax").osc (2, 3, 0, "TRI", 0, 5, 0, 4);
          breathNoise (v, 1.2f);
          v.filter1 ("LPF12", 3.0f, 1.5f, 6.0f, 3.0f);
          scoop (v, -0.05f);
          v.set ("EqLowGain", 2.0f);
      } },
    { "Alto Sax", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 10.0f);
          v.osc (1, 0, 10, "ASax").osc (2, 0, 0, "TRI", 3, 3.0f);
          breathNoise (v, 1.0f);
          v.filter1 ("LPF12", 3.8f, 2.0f, 6.0f, 4.0f);
          scoop (v, -0.04f);
          room (fx, 3.5f, 2.0f);
      } },
    { "Soprano Sax", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 10.0f);
          // Thinner and more nasal than the alto: a narrow pulse over the reed wave.
          v.osc (1, 0, 10, "ASax").osc (2, 0, 0, "TRI", 3, 2.5f);
          breathNoise (v, 0.6f);
          v.filter1 ("LPF12", 5.5f, 2.5f, 5.0f, 5.0f);
          v.set ("EqLowGain", -3.0f);
          scoop (v, -0.03f, 1.5f);
          room (fx, 4.5f, 2.5f);
      } },
    { "Baritone Sax", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 10, "ASax").osc (3, 4, 0, "TRI", 0, 5, -12, 3);
          breathNoise (v, 1.5f, 2.0f);
          v.filter1 ("LPF24", 2.4f, 2.0f, 7.0f, 3.0f);
          v.set ("EqLowGain", 3.0f);
          scoop (v, -0.05f);
      } },
    { "Breathy Flute", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 6.0f);
          v.osc (1, 0, 10, "SIN").osc (2, 0, 2.5f, "TRI", 0, 5, 12);
          breathNoise (v, 4.0f);
          v.filter1 ("LPF12", 5.0f, 0.5f, 4.0f, 6.0f);
          lfoVibrato (v, 4.6f, 0.08f);
          echo (fx, 0.28f, 2.0f, 1.0f);
          room (fx, 6.0f, 3.0f);
      } },
    { "Alto Flute", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 4.5f);
          v.osc (1, 0, 10, "SIN").osc (2, 0, 4, "TRI");
          breathNoise (v, 3.0f, 1.0f);
          v.filter1 ("LPF24", 3.4f, 1.0f, 5.0f, 4.0f);
          lfoVibrato (v, 4.2f, 0.07f);
          room (fx, 6.0f, 3.0f);
      } },
    { "Pan Pipe", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 10.0f);
          v.osc (1, 0, 10, "SIN");
          breathNoise (v, 2.0f);
          // A chiff of noise at the start of every note.
          v.envelope (2, 0.0f, 2.5f, 0.0f, 0.0f);
          // Adds to the constant noise level of 2. Envelope 2 has sustain 0, so the extra noise
          // dies away and only the constant part goes on.
          v.mod (4, "EG 2 (+)", "None", "OSC 4 Noise Level", 5.0f);
          v.filter1 ("BPF12", 5.5f, 3.0f, 3.0f, 8.0f);
          v.list ("Filter2Type", "LPF24").set ("Filter2Frequency", 6.0f);
          v.osc (1, 0, 10, "SIN");
          // windBase closed output 2 and osc doesn't open it, so the sine is sent there by hand.
          // The noise goes to output 1 only.
          v.set ("Osc1Output2", 1.0f);
          v.list ("FilterConnection", "Parallel 1");
          room (fx, 7.0f, 3.5f);
      } },
    { "Clarinet", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 10, "Clarinet").osc (2, 0, 0, "TRI", 4, 5.0f);
          breathNoise (v, 0.8f);
          v.filter1 ("LPF24", 3.2f, 1.0f, 6.0f, 4.0f);
          room (fx, 4.0f, 2.0f);
      } },
    { "Oboe", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 10.0f);
          v.osc (1, 0, 10, "Oboe").osc (2, 0, 0, "TRI", 3, 2.0f);
          v.filter1 ("LPF12", 5.0f, 3.0f, 5.0f, 5.0f);
          v.mod (2, "Vibrato (+-)", "None", "OSC Master Pitch", 0.3f);
          room (fx, 4.0f, 2.0f);
      } },
    { "Trumpet", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 6.0f);
          v.osc (1, 0, 10, "Tp").osc (2, 6, 0, "TRI", 0, 5, 0, 3);
          v.filter1 ("LPF24", 2.5f, 2.0f, 9.0f, 4.0f);
          scoop (v, -0.03f, 1.0f);
          v.set ("ExciterMix", 3.0f);
          room (fx, 5.0f, 2.0f);
      } },
    { "Muted Trumpet", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 10, "Tp").osc (2, 4, 0);
          // The mute: a nasal resonance over a thinned low end.
          v.filter1 ("LPF12", 3.5f, 5.0f, 4.0f, 5.0f);
          v.list ("Filter2Type", "HPF12").set ("Filter2Frequency", 3.5f).set ("Filter2Resonance", 3.0f);
          echo (fx, 0.25f, 1.5f, 1.0f);
          room (fx, 3.0f, 2.0f);
      } },
    { "Flugelhorn", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 10, "Tp").osc (2, 0, 6, "SIN");
          v.filter1 ("LPF24", 2.0f, 0.5f, 6.0f, 4.0f);
          scoop (v, -0.02f, 1.5f);
          room (fx, 6.0f, 3.0f);
      } },
    { "Trombone", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 10, "Tb").osc (2, 4, 0, "TRI", 0, 5, 0, -4);
          v.filter1 ("LPF24", 2.2f, 1.5f, 8.0f, 3.0f);
          v.set ("GlideSpeed", 5.0f);
          scoop (v, -0.04f);
          room (fx, 5.0f, 2.0f);
      } },
    { "French Horn", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 10.0f);
          v.osc (1, 0, 10, "Tb").osc (2, 0, 5, "SIN");
          v.filter1 ("LPF24", 1.6f, 0.5f, 5.0f, 3.0f);
          room (fx, 8.0f, 4.0f);
      } },
    { "Brass Section", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 10, 0).osc (2, 10, 0, "TRI", 0, 5, 0, 9).osc (3, 8, 0, "TRI", 0, 5, 0, -8);
          v.filter1 ("LPF24", 2.0f, 1.5f, 9.0f, 4.0f);
          scoop (v, -0.03f, 1.0f);
          chorus (fx, 0.4f, 4.0f, 3.0f);
          room (fx, 6.0f, 2.5f);
      } },
    { "Square Lead", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 0, "TRI", 10, 5.0f).osc (2, 0, 0, "TRI", 6, 5.0f, -12);
          v.filter1 ("LPF24", 3.5f, 4.0f, 6.0f, 4.0f);
          echo (fx, 0.375f, 3.0f, 2.0f);
      } },
    { "Sync Lead", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          // Oscillator 2 is the only one heard, since windBase closed the outputs of the others.
          // It sits a fifth up before the breath moves it.
          v.osc (2, 10, 0, "TRI", 0, 5, 7);
          v.set ("Osc2Sync", 1.0f);
          // Breath sweeps the synced oscillator's pitch: the harder the blow, the brighter.
          v.mod (4, "Breath (+)", "None", "OSC 2 Pitch", 0.8f);
          v.filter1 ("LPF12", 6.0f, 2.0f, 3.0f, 2.0f);
          echo (fx, 0.3f, 2.5f, 1.5f);
      } },
    { "Soft Sine Lead", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 10, "SIN").osc (2, 0, 3, "TRI", 0, 5, 12, 5);
          v.filter1 ("LPF24", 4.0f, 1.0f, 4.0f, 4.0f);
          lfoVibrato (v, 5.0f, 0.06f);
          echo (fx, 0.33f, 3.0f, 2.0f);
          room (fx, 5.0f, 2.5f);
      } },
    { "Fat Unison Lead", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          // Two saws 15 cents either side of a third in tune, so 30 cents between the outer pair,
          // with a fourth an octave below. That takes oscillator 4 for a saw.
          v.osc (1, 10, 0, "TRI", 0, 5, 0, -15).osc (2, 10, 0, "TRI", 0, 5, 0, 15).osc (3, 10, 0).osc (4, 8, 0, "TRI", 0, 5, -12);
          v.set ("Analog", 4.0f);
          v.filter1 ("LPF24", 3.0f, 3.0f, 7.0f, 4.0f);
          chorus (fx, 0.8f, 6.0f, 5.0f);
          echo (fx, 0.4f, 3.0f, 1.5f);
      } },
    { "Whistle Lead", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 6.0f);
          v.osc (1, 0, 10, "SIN", 0, 5, 12);
          breathNoise (v, 1.0f);
          v.filter1 ("LPF12", 7.0f, 0.5f, 2.0f, 8.0f);
          lfoVibrato (v, 6.0f, 0.08f);
          room (fx, 5.0f, 2.5f);
      } },
    { "Breath Pad", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 10, 0, "TRI", 0, 5, 0, -7).osc (2, 10, 0, "TRI", 0, 5, 0, 7);
          breathNoise (v, 2.0f, 3.0f);
          v.filter1 ("LPF24", 1.2f, 2.0f, 8.0f, 3.0f);
          v.set ("BreathSmoothTime", 25.0f);
          phaser (fx, 0.2f, 4.0f, 4.0f);
          room (fx, 9.0f, 5.0f);
      } },
    { "Warm Strings", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 6.5f);
          v.osc (1, 10, 0, "TRI", 0, 5, 0, -10).osc (2, 10, 0, "TRI", 0, 5, 0, 10).osc (3, 6, 0, "TRI", 0, 5, -12);
          v.filter1 ("LPF24", 2.5f, 1.0f, 4.0f, 4.0f);
          v.set ("BreathSmoothTime", 25.0f);
          lfoVibrato (v, 5.0f, 0.05f);
          chorus (fx, 0.5f, 7.0f, 5.0f);
          room (fx, 8.0f, 4.0f);
      } },
    { "Choir Pad", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 0, 0, "TRI", 10, 4.0f).osc (2, 0, 0, "TRI", 10, 6.0f, 0, 8);
          // LFO 2 leaves LFO 1 to lfoVibrato. 0.8 Hz becomes knob 0.89. The routing below moves
          // both pulse widths together, around their resting 4 and 6.
          v.lfo (2, "TRI", 0.8f);
          v.mod (4, "LFO 2 (+-)", "None", "OSC Master PWM Width", 1.5f);
          v.filter1 ("BPF12", 4.0f, 4.0f, 5.0f, 5.0f);
          v.list ("Filter2Type", "LPF24").set ("Filter2Frequency", 3.0f).set ("Filter2Breath", 6.0f);
          v.set ("MasterLevel", 5.0f);
          v.set ("Osc1Output2", 1.0f).set ("Osc2Output2", 1.0f);
          v.list ("FilterConnection", "Parallel 1");
          v.set ("BreathSmoothTime", 25.0f);
          chorus (fx, 0.3f, 8.0f, 6.0f);
          room (fx, 9.0f, 5.0f);
      } },
    { "Glass Pad", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          // Offsets of 0, 19 and 24 semitones are close to harmonics 1, 3 and 4, so the layers
          // blend into one note rather than a chord.
          v.osc (1, 0, 10, "SIN").osc (2, 0, 4, "SIN", 0, 5, 19).osc (3, 0, 3, "TRI", 0, 5, 24, 4);
          v.filter1 ("LPF12", 6.0f, 1.0f, 3.0f, 4.0f);
          v.set ("BreathSmoothTime", 20.0f);
          phaser (fx, 0.3f, 5.0f, 3.0f);
          echo (fx, 0.5f, 4.0f, 2.0f);
          room (fx, 9.0f, 5.0f);
      } },
    { "Resonant Sweep", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 10, 0).osc (2, 0, 0, "TRI", 6, 3.0f, -12);
          v.filter1 ("LPF24", 0.6f, 8.0f, 10.0f, 3.0f);
          echo (fx, 0.25f, 3.0f, 1.5f);
      } },
    { "Synth Bass", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 10.0f);
          v.osc (1, 10, 0).osc (2, 0, 0, "TRI", 8, 5.0f, -12);
          // Shifts the whole voice, on top of each oscillator's own offset: the pulse at -12
          // sounds two octaves below the played note, the saw one.
          v.set ("Transpose", -12.0f);
          v.filter1 ("LPF24", 1.5f, 4.0f, 8.0f, 2.0f);
          v.set ("GlideMinimumSpeed", 1.0f);
          setEffect (fx.reverb(), "Bypass", 1.0f);
      } },
    { "Fretless Bass", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 6.0f);
          v.osc (1, 0, 10, "SIN").osc (2, 0, 5, "TRI", 0, 5, 12);
          v.set ("Transpose", -12.0f);
          v.filter1 ("LPF12", 2.0f, 1.5f, 4.0f, 3.0f);
          v.set ("GlideMinimumSpeed", 2.0f);
          room (fx, 3.0f, 1.0f);
      } },
    { "Harmonica", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 10.0f);
          v.osc (1, 0, 10, "Harmonica");
          breathNoise (v, 0.8f);
          v.filter1 ("LPF12", 5.0f, 2.0f, 5.0f, 4.0f);
          room (fx, 3.0f, 1.5f);
      } },
    { "Accordion", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          // Two copies of one wave 12 cents apart beat like paired reeds: at 440 Hz the second is
          // about 3 Hz higher, which gives about three beats a second.
          v.osc (1, 0, 10, "Harmonica").osc (2, 0, 10, "Harmonica", 0, 5, 0, 12).osc (3, 3, 0, "TRI", 0, 5, -12);
          v.filter1 ("LPF24", 4.0f, 1.0f, 4.0f, 4.0f);
          room (fx, 4.0f, 2.0f);
      } },
    { "Ocarina", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.set ("MasterLevel", 6.5f);
          v.osc (1, 0, 10, "SIN").osc (2, 0, 1.5f, "TRI", 0, 5, 12);
          breathNoise (v, 2.0f, 3.0f);
          v.filter1 ("LPF24", 4.0f, 0.5f, 3.0f, 6.0f);
          lfoVibrato (v, 5.5f, 0.05f);
          room (fx, 6.0f, 3.0f);
      } },
    { "Bowed Cello", [] (Voice& v, EffectChain& fx) {
          windBase (v, fx);
          v.osc (1, 10, 0).osc (2, 0, 8, "D50Saw", 0, 5, 0, 6);
          v.set ("Transpose", -12.0f);
          v.filter1 ("LPF24", 2.2f, 1.5f, 7.0f, 3.0f);
          lfoVibrato (v, 5.0f, 0.08f);
          room (fx, 7.0f, 3.0f);
      } },
};

// The one factory program whose comment is left empty.
constexpr int programWithoutComment = numFactorySounds - 1;

// Works on fresh objects, so nothing carries over from one sound to the next. Voice's constructor
// fills the program with defaults before the design runs.
std::unique_ptr<juce::XmlElement> buildSound (int index)
{
    ZorCore::Program program;
    Voice voice (program);
    EffectChain effects;

    sounds[index].design (voice, effects);

    program.name = sounds[index].name;
    program.author = "VELMAR";
    program.comment = index == programWithoutComment ? "" : "Factory Preset";

    auto tree = ProgramXml::createProgramTree (program, effects.constInOrder());
    // Comes last: the fingerprint has to be taken from the finished tree, after parameters,
    // effects and texts are in.
    refreshPatchMD5 (*tree);
    return tree;
}
} // namespace

// An index outside the table gives an empty string. That includes the bank positions filled with
// copies, although those programs carry the first sound's name.
const char* factorySoundName (int index)
{
    return index >= 0 && index < numFactorySounds ? sounds[index].name : "";
}

// Returns a new bank that the caller owns. Child i is sound i for the designed sounds, which lets
// factorySoundName label them.
std::unique_ptr<juce::XmlElement> buildFactoryBank()
{
    auto bank = std::make_unique<juce::XmlElement> ("Programs");

    for (int i = 0; i < numFactorySounds; ++i)
        bank->addChildElement (buildSound (i).release());

    // An element can have only one parent, so each remaining position gets a deep copy of the
    // first program, name and fingerprint included. addChildElement takes ownership of the raw
    // pointer, here and in the loop above.
    for (int i = numFactorySounds; i < numFactoryPrograms; ++i)
        bank->addChildElement (new juce::XmlElement (*bank->getChildElement (0)));

    return bank;
}
