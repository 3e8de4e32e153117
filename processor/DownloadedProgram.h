#pragma once

#include "readers/SafeXml.h"

// A program downloaded from the online library is text from anyone: selecting its row
// auditions it. It becomes a tree only through the safe reader, first in the download job
// (off the message thread), so a text the reader refuses is reported as a failed download
// and never kept; the message thread reads the kept text through the same reader again.
namespace DownloadedProgram
{
    // The text's tree, or a null root and the reason.
    SafeXml::Result read (const juce::String& text);

    // What the download-failed report says about a text the reader refused.
    juce::String failureMessage (const SafeXml::Result& refused);
}
