// libFuzzer entry for the check of settings files: whatever lies on disk as a settings file
// is checked before the framework's properties file reads it. Any bytes must give a clean
// refusal or a file that the framework then reads, with its audio set-up read back as XML
// as the standalone program does, without a hang or a crash.
//
//   ninja -C <build> settings_file_fuzzer
//   <build>/tools/fuzz/settings_file_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/settings

#include "tools/fuzz/FuzzSupport.h"

#include "readers/SettingsFileCheck.h"

#include <juce_data_structures/juce_data_structures.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const juce::StringArray xmlKeys { "audioSetup" };
    if (SettingsFileCheck::problemWith(data, size, xmlKeys).isNotEmpty())
        return 0;

    // Accepted: the framework may read it.
    const auto file = zor::fuzz::writeScratchFile(data, size);
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.doNotSave = true;
    juce::PropertiesFile properties(file, options);
    properties.getXmlValue("audioSetup");
    return 0;
}
