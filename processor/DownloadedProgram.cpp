#include "processor/DownloadedProgram.h"

namespace DownloadedProgram
{
SafeXml::Result read (const juce::String& text)
{
    return SafeXml::parse (text);
}

juce::String failureMessage (const SafeXml::Result& refused)
{
    return "The downloaded program could not be read: " + refused.error;
}
}
