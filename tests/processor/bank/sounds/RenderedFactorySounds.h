#pragma once

#include "FactoryAudition.h"
#include "FactorySounds.h"

#include "processor/ProgramBank.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <vector>

// The 32 sounds of the embedded factory bank, rendered once for all tests of the program;
// empty when the wave tables could not be prepared.
inline const std::vector<AuditionResult>& renderedFactorySounds()
{
    static const std::vector<AuditionResult> results = [] {
        static juce::ScopedJuceInitialiser_GUI juceInitialiser;
        // The wave cache is shared with the processor tests, below the build folder.
        const auto home = juce::File (ZOR_TEST_BINARY_DIR).getChildFile ("processor-test-home");
        home.createDirectory();
        ::setenv ("ZOR_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);

        std::vector<AuditionResult> rendered;
        if (! prepareAuditionWaveTables())
            return rendered;

        auto bank = ProgramBank::parseFactoryPrograms();
        for (int i = 0; i < numFactorySounds; ++i)
            rendered.push_back (auditionProgram (*bank->getChildElement (i)));
        return rendered;
    }();
    return results;
}
