#include "FactorySounds.h"

#include "engine/ZorCore.h"
#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace
{
// The instrument's five effects in chain order, at their initial values.
struct EffectChain
{
    EffectChain()
    {
        delay1.setName (delay1.getName() + "1");
        delay2.setName (delay2.getName() + "2");
    }

    std::vector<const Q7fxCore*> inOrder() const { return { &phaser, &chorus, &delay1, &delay2, &reverb }; }

    ZorPhaser phaser;
    ZorChorus chorus;
    ZorDelay delay1, delay2;
    ZorReverb reverb;
};

// Sets parameters by identifier so that a typo stops the tool instead of shipping silently.
class Voice
{
public:
    explicit Voice (ZorCore::Program& p) : program (p)
    {
        for (unsigned i = 0; i < (unsigned) ZorCore::numParameters; ++i)
            program.values[i] = ZorCore::parameterInfo[i].defaultValue;
    }

    Voice& set (const char* id, float value)
    {
        for (unsigned i = 0; i < (unsigned) ZorCore::numParameters; ++i)
            if (std::string (ZorCore::parameterInfo[i].id) == id)
            {
                program.values[i] = value;
                return *this;
            }
        throw std::runtime_error (std::string ("unknown engine parameter ") + id);
    }

private:
    ZorCore::Program& program;
};

void setEffect (Q7fxCore& effect, const char* id, float value)
{
    if (effect.findParameterIndex (id) < 0)
        throw std::runtime_error (std::string ("unknown effect parameter ") + id);
    effect.setParameterValue (id, value);
}

struct Sound
{
    const char* name;
    std::function<void (Voice&, EffectChain&)> design;
};

const Sound sounds[numFactorySounds] = {
    { "ZOR Power Saw", {} },
    { "Tenor Sax", {} },
    { "Alto Sax", {} },
    { "Soprano Sax", {} },
    { "Baritone Sax", {} },
    { "Breathy Flute", {} },
    { "Alto Flute", {} },
    { "Pan Pipe", {} },
    { "Clarinet", {} },
    { "Oboe", {} },
    { "Trumpet", {} },
    { "Muted Trumpet", {} },
    { "Flugelhorn", {} },
    { "Trombone", {} },
    { "French Horn", {} },
    { "Brass Section", {} },
    { "Square Lead", {} },
    { "Sync Lead", {} },
    { "Soft Sine Lead", {} },
    { "Fat Unison Lead", {} },
    { "Whistle Lead", {} },
    { "Breath Pad", {} },
    { "Warm Strings", {} },
    { "Choir Pad", {} },
    { "Glass Pad", {} },
    { "Resonant Sweep", {} },
    { "Synth Bass", {} },
    { "Fretless Bass", {} },
    { "Harmonica", {} },
    { "Accordion", {} },
    { "Ocarina", {} },
    { "Bowed Cello", {} },
};

// The one factory program whose comment is left empty.
constexpr int programWithoutComment = numFactorySounds - 1;

std::unique_ptr<juce::XmlElement> buildSound (int index)
{
    ZorCore::Program program;
    Voice voice (program);
    EffectChain effects;

    if (sounds[index].design)
        sounds[index].design (voice, effects);

    program.name = sounds[index].name;
    program.author = "VELMAR";
    program.comment = index == programWithoutComment ? "" : "Factory Preset";

    auto tree = ProgramXml::createProgramTree (program, effects.inOrder());
    refreshPatchMD5 (*tree);
    return tree;
}
} // namespace

const char* factorySoundName (int index)
{
    return index >= 0 && index < numFactorySounds ? sounds[index].name : "";
}

std::unique_ptr<juce::XmlElement> buildFactoryBank()
{
    auto bank = std::make_unique<juce::XmlElement> ("Programs");

    for (int i = 0; i < numFactorySounds; ++i)
        bank->addChildElement (buildSound (i).release());

    for (int i = numFactorySounds; i < numFactoryPrograms; ++i)
        bank->addChildElement (new juce::XmlElement (*bank->getChildElement (0)));

    return bank;
}
