// Writes the factory bank: 128 programs in the standard bank layout, built with the
// instrument's own program writer and fingerprint, so the resource can be regenerated
// whenever a sound or the parameter vocabulary changes:
//   zor_factorybank <FactoryBank.xml>

#include "FactorySounds.h"

#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <FactoryBank.xml>\n", argv[0]);
        return 2;
    }

    auto bank = buildFactoryBank();
    const auto text = ProgramXml::toStandardText (*bank);

    juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    if (! out.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }

    std::printf ("%d programs written to %s\n", bank->getNumChildElements(), out.getFullPathName().toRawUTF8());
    return 0;
}
