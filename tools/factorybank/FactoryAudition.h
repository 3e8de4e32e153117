#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Plays one program through the engine and the five effects the way a wind player would:
// a breath swell into a held note, a softer and a stronger phrase on a second note reached
// legato, then the release. Shared by the audition tool and the factory sound tests.
struct AuditionResult
{
    std::vector<float> left, right;   // the whole phrase at 44.1 kHz
    double softRms = 0, loudRms = 0;   // steady state at breath 40 and at breath 115
    double softCentroid = 0, loudCentroid = 0; // spectral centroid (Hz) of the same stretches
    double peak = 0;
    double loudPeakHz = 0;             // strongest partial of the loud stretch below 2 kHz
    bool finite = true;
    std::vector<double> spectrum;      // loud stretch: power in 48 log-spaced bands, 60 Hz..16 kHz
};

// Prepares the process-wide wave tables (generated or read from the cache); false when
// they could not be made within the time given.
bool prepareAuditionWaveTables (int timeoutSeconds = 600);

// Renders a program tree ("ZORState"). The wave tables must be ready.
AuditionResult auditionProgram (const juce::XmlElement& program, int firstNote = 62, int secondNote = 69);

// Writes the phrase as a 16-bit stereo WAV file.
bool writeAuditionWav (const AuditionResult& result, const juce::File& file);
