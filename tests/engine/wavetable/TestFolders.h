#pragma once

#include <string>

#include <juce_core/juce_core.h>

// A fresh folder below the build folder for one test (removed again by the test's end).
inline juce::File freshTestFolder (const std::string& name)
{
    const juce::File folder = juce::File (ZOR_TEST_BINARY_DIR).getChildFile ("wavetable-tests").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

inline juce::MemoryBlock readWholeFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline uint32_t wordAt (const juce::MemoryBlock& block, size_t offset)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData()) + offset;
    return (uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8) | ((uint32_t) bytes[2] << 16) | ((uint32_t) bytes[3] << 24);
}

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value) : variable (name)
    {
        if (const char* old = std::getenv (name))
        {
            hadValue = true;
            previous = old;
        }
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv (variable.c_str(), previous.c_str(), 1);
        else
            unsetenv (variable.c_str());
    }

private:
    std::string variable, previous;
    bool hadValue = false;
};
