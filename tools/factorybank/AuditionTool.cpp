// Renders every distinct factory sound through the engine and the effects and prints what a
// listener checks first (level, how breath changes level and brightness, clipping), writing
// each phrase to a WAV file for listening:
//   zor_factory_audition [<folder for WAV files>]

#include "FactoryAudition.h"
#include "FactorySounds.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (! prepareAuditionWaveTables())
    {
        std::fprintf (stderr, "the wave tables could not be prepared\n");
        return 1;
    }

    const juce::File folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : juce::File();
    if (folder != juce::File())
        folder.createDirectory();

    auto bank = buildFactoryBank();
    std::printf ("%-3s %-18s %7s %7s %7s %8s %8s %7s %6s\n", "#", "name", "peak", "rmsSoft", "rmsLoud", "cenSoft", "cenLoud", "partial", "finite");
    for (int i = 0; i < numFactorySounds; ++i)
    {
        const auto result = auditionProgram (*bank->getChildElement (i));
        std::printf ("%-3d %-18s %7.3f %7.4f %7.4f %8.0f %8.0f %7.0f %6s\n", i, factorySoundName (i), result.peak,
                     result.softRms, result.loudRms, result.softCentroid, result.loudCentroid, result.loudPeakHz,
                     result.finite ? "yes" : "NO");

        if (folder != juce::File())
            writeAuditionWav (result, folder.getChildFile (juce::String (i).paddedLeft ('0', 2) + " " + factorySoundName (i) + ".wav"));
    }
    return 0;
}
