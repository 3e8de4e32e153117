#pragma once

#include "processor/ProcessorStateChunk.h"
#include "readers/SettingsFileCheck.h"

// What the framework's standalone holder decodes from the program's settings file once it has
// read it: the audio set-up, read back as XML, and the saved state, decoded as a block that it
// hands to the processor. The settings check holds the file to these before it is read.
inline SettingsFileCheck::DecodedValues standaloneSettingsValues()
{
    SettingsFileCheck::DecodedValues decoded;
    decoded.xml = { "audioSetup" };
    decoded.blocks = { "filterState" };
    decoded.maxBlockBytes = ProcessorStateChunk::maxBytes;
    return decoded;
}
