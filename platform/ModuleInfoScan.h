#pragma once

#include <juce_core/juce_core.h>

namespace zor::platform
{

// Reads a VST3 bundle's module information file (Contents/Resources/moduleinfo.json)
// far enough to tell whether it lists a class, without loading the module. The text is
// outside data: a bounded single pass that accepts the JSON5 the file may be written in
// (comments, trailing commas), never recurses, and gives up on anything it cannot read.
struct ModuleInfoScan
{
    static constexpr size_t maxFileBytes = 1 << 20;
    static constexpr int maxDepth = 32;

    // The "Name" of the class whose "CID" is classId (32 hex digits, any case), or an
    // empty text when the text lists no such class or cannot be read.
    static juce::String findClassName(const char* text, size_t size, const juce::String& classId);

    // The same for a bundle's file; empty when the bundle has none.
    static juce::String findClassNameInBundle(const juce::File& bundle, const juce::String& classId);
};

} // namespace zor::platform
