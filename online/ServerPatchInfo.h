#pragma once

#include <juce_core/juce_core.h>

namespace zor::online
{

// One patch of the online library's list. Every field is text, as the service wrote it.
struct ServerPatchInfo
{
    juce::String programName;
    juce::String authorName;
    juce::String tripKeyMD5;   // lower-case hex MD5 of the uploader's trip key
    juce::String comment;
    juce::String uuid;         // the patch's identifier at the service
    juce::String uploadDate;
    juce::String patchMD5;
    juce::String s3Path;       // the patch file's path on the file host
    juce::String programText;  // the program XML once downloaded; empty until then
};

using PatchArray = juce::Array<ServerPatchInfo>;

} // namespace zor::online

using ServerPatchInfo = zor::online::ServerPatchInfo;
