#pragma once

#include "engine/ZorCore.h"
#include "engine/fx/Q7fxCore.h"
#include "readers/SafeXml.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program tree, the one text form of a program (bank slot, user preset, program
// file, state chunk, online patch):
//
//   ZORState
//     CurrentProgram
//       ZORProgram: Name, Author, Comment, PatchMD5, Parameters (200 engine values)
//       FXProgram:  Fx0 .. Fx4, each FxName + Parameters (the effect's values)
//
// Values are the value texts of the engine and of the effects ("10.00", "On", "LPF24").
// Trees travel as juce::XmlElement; the engine part is read back through tinyxml2 with
// exact tags, everything else (effects, bank, state) matches tags ignoring case.
namespace ProgramXml
{
    constexpr int numEffects = zor::fx::numChainEffects;

    // Chain order: Phaser, Chorus, Delay 1, Delay 2, Reverb.
    extern const char* const effectInstanceNames[numEffects];

    //==============================================================================
    // Tree helpers (case-insensitive lookups that never trip the framework's
    // "tags should match exactly" debug assertion)

    // First child element whose tag equals `tag` ignoring case.
    juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag);

    // Follows a path of tags from `root` (each matched ignoring case); null when a
    // step is missing. Example: findPath (tree, { "CurrentProgram", "ZORProgram", "Name" }).
    juce::XmlElement* findPath (const juce::XmlElement& root, std::initializer_list<const char*> tags);

    //==============================================================================
    // Writing

    // The tree of a program and the five effects' current values.
    std::unique_ptr<juce::XmlElement> createProgramTree (const ZorCore::Program& program,
                                                         const std::vector<const Q7fxCore*>& effects);

    // One effect settings element ("Fx<index>" with FxName and Parameters).
    std::unique_ptr<juce::XmlElement> createEffectElement (const juce::String& tag, const Q7fxCore& effect);

    // The standard text layout of every tree written to a file or a chunk: the XML
    // declaration, an empty line, two-space indentation, CR LF line ends, a final CR LF.
    juce::String toStandardText (const juce::XmlElement& tree);

    //==============================================================================
    // Reading a program's text

    // The most nodes (elements, comments and the like) and attributes a program's text may
    // hold: the program writes 252 nodes (the declaration and 251 elements) and no attribute,
    // so four times as many leave ample room, and a text at the bound is read at once.
    constexpr int maxProgramNodes = 1024;
    constexpr int maxProgramAttributes = 1024;

    // The names a program's text uses (and a bank's, "Programs"): the tree's elements above,
    // the engine's and the effects' parameter identifiers, and any element directly inside
    // FXProgram (effect settings are applied whatever their tag; one of another name is
    // spelt "Fx"). No attribute. Texts read with them bring no other name into the
    // framework's list of names, so a folder of presets of ever new names reads as fast as
    // one of the same names; elements the program does not know are left out as it reads.
    SafeXml::KnownNames createKnownNames();
    const SafeXml::KnownNames& knownNames();

    //==============================================================================
    // Reading the engine part

    // The longest texts, in characters, a program takes from a tree: a name, an author and
    // a fingerprint are a few words, a comment a few sentences. Longer ones are cut as they
    // are read, so whatever a program was read from (a state, a bank slot, a file), the
    // program writes back no larger than it can be read again: escaped, a character takes
    // at most ten bytes ("&#1114111;"), and a state or a bank holds megabytes.
    constexpr size_t maxNameLength = 256;     // Name, Author, PatchMD5
    constexpr size_t maxCommentLength = 16384;

    // The text cut after `maxCharacters` characters (UTF-8: never inside one).
    std::string boundedText (std::string text, size_t maxCharacters);

    // Strict decimal: optional blanks, sign, digits with an optional point and
    // fraction, optional exponent, optional blanks, nothing else. "nan", "inf",
    // "3.5kHz" and values beyond the float range are not numbers. Locale-independent.
    bool parseDecimal (const char* text, float& value);

    // A parameter text converted by the parameter's kind: switches "On"/"Off"
    // (ignoring case) or a number; lists a value name (ignoring case; 0 when none
    // matches) or a number when the parameter has no names; other kinds a number.
    // A text that is not a number gives 0.
    float engineValueFromText (unsigned index, const char* text);

    // Fills `program` (defaults first, then every known parameter element) from the
    // tree's engine part. Prints the loader's diagnostics to standard error and
    // returns false when the engine program must stay as it was.
    // printDiagnostics off: the same result without a word (for work done ahead of
    // time, such as preparing MIDI program changes).
    bool readEngineProgram (const juce::XmlElement& tree, ZorCore::Program& program, bool printDiagnostics = true);
    bool readEngineProgram (const juce::String& xmlText, ZorCore::Program& program, bool printDiagnostics = true);

    //==============================================================================
    // Effects

    // A value text of an effect parameter: switches "on"/"off" (any case, else the
    // default), lists a value name (else the default), numbers strictly decimal (0 when
    // not a number); the result is limited to the parameter's table range.
    float effectValueFromText (const Q7fxCore& effect, unsigned index, const juce::String& text);

    // Resolves one effect settings element into the values it sets, without touching
    // the effects: assign (position of the effect in `effects`, parameter, value) for
    // every parameter element that matches, in document order. False when the element
    // names no effect or lacks FxName or Parameters.
    bool resolveEffectSettings (const juce::XmlElement& settings,
                                const std::vector<const Q7fxCore*>& effects,
                                const std::function<void (size_t effect, unsigned parameter, float value)>& assign);

    // The effect values (host order, effect after effect) that loading `tree` gives
    // when every effect starts from its table defaults; a program without effect
    // settings gets the default settings with every Bypass on. Unlike a real load this
    // also fills in values for a tree without CurrentProgram (the table defaults).
    std::vector<float> readEffectValues (const juce::XmlElement& tree,
                                         const std::vector<const Q7fxCore*>& effects,
                                         const std::vector<const juce::XmlElement*>& defaultSettings);

    // Applies one effect settings element (any tag, children "FxName" and
    // "Parameters") to the effect whose instance name equals FxName exactly. Returns
    // false when nothing was applied.
    bool applyEffectSettings (const juce::XmlElement& settings, const std::vector<Q7fxCore*>& effects);

    // The effect part of a load: every child of CurrentProgram/FXProgram, or, for a
    // program without effect settings, the default settings followed by
    // bypassEffect (name) for every effect in chain order. Nothing without CurrentProgram.
    void loadEffectPart (const juce::XmlElement& tree,
                         const std::vector<Q7fxCore*>& effects,
                         const std::vector<const juce::XmlElement*>& defaultSettings,
                         const std::function<void (const juce::String& effectName)>& bypassEffect);

    // The five built-in default effect settings texts (chain order) and their trees.
    // Note: the reverb's default names its size "RoomSize", which is no reverb
    // parameter ("Size" is): stored programs rely on the text, so it stays, and the
    // reverb keeps its size when the defaults are applied.
    extern const char* const defaultEffectSettingsText[numEffects];
    std::array<std::unique_ptr<juce::XmlElement>, numEffects> createDefaultEffectSettings();
}
