/*
 * Parses downloaded text with the default byte limit and the program format's own limits on nodes,
 * attributes and names, and words the refusal.
 */
#include "processor/DownloadedProgram.h"

#include "processor/ProgramXml.h"

namespace DownloadedProgram
{
SafeXml::Result read (const juce::String& text)
{
    return SafeXml::parse (text, SafeXml::defaultMaxBytes, ProgramXml::maxProgramNodes, ProgramXml::maxProgramAttributes,
                           &ProgramXml::knownNames());
}

juce::String failureMessage (const SafeXml::Result& refused)
{
    return "The downloaded program could not be read: " + refused.error;
}
}
