// libFuzzer entry for the check of settings files: whatever lies on disk as a settings file
// is checked before the framework's properties file reads it. Any bytes must give a clean
// refusal or a file that the framework then reads as the standalone program's holder does,
// without a hang or a crash: its audio set-up read back as XML, and its saved state decoded
// as a block, which must never ask for more memory than the state limit the check promised.
// The names the framework looks up one by one stay as few and as short as the check promised.
//
//   ninja -C <build> settings_file_fuzzer
//   <build>/tools/fuzz/settings_file_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/settings

#include "tools/fuzz/FuzzSupport.h"

#include "ui/app/StandaloneSettingsValues.h"

#include <juce_data_structures/juce_data_structures.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto decoded = standaloneSettingsValues();
    if (SettingsFileCheck::problemWith(data, size, decoded).isNotEmpty())
        return 0;

    // Accepted: the framework may read it.
    const auto file = zor::fuzz::writeScratchFile(data, size);
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.doNotSave = true;
    juce::PropertiesFile properties(file, options);
    const auto& values = properties.getAllProperties();
    if (values.size() > SettingsFileCheck::maxNodes)
        __builtin_trap();
    for (const auto& name : values.getAllKeys())
        if (name.length() > SettingsFileCheck::maxNameLength)
            __builtin_trap();
    properties.getXmlValue("audioSetup");

    // The framework's decoder sizes its memory from the count before the first dot, read as
    // an int and taken as a size, before it reads a character: that size is what the decode
    // would allocate, and it is bounded here before anything is allocated.
    const auto state = properties.getValue("filterState");
    const int dot = state.indexOfChar('.');
    if (dot < 0)
        return 0;
    const auto wanted = (size_t) state.substring(0, dot).getIntValue();
    if (wanted > decoded.maxBlockBytes)
        __builtin_trap();

    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(state) || block.getSize() != wanted)
        __builtin_trap();
    return 0;
}
