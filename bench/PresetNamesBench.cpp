// Time a scan of the user-preset folder at its limits when the presets use names no other
// file uses and when they share them. Each preset is valid and within every bound of one text
// (about 1,000 nodes, 1,000 attributes and 2,000 names); 300 of them fill the scan's budget of
// tags and attributes. The framework keeps every name it parses for the whole process, so
// presets of new names would make each later name dearer; the scan must take no longer with
// them than with shared ones. Each repetition uses names never used before.
//
//   ninja -C build PresetNamesBench && build/bench/PresetNamesBench

#include "processor/UserPresets.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace
{
constexpr int numPresets = 300;
constexpr int extraElements = 980; // each with one attribute

juce::int64 nameCounter = 0;

// A preset whose extra elements and attributes take names from `first` on.
juce::String presetText(int index, juce::int64 first)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZORState><CurrentProgram><ZORProgram><Name>Preset "
         << index << "</Name><Author/><Comment/><PatchMD5/><Parameters><Osc1SawLevel>1.00</Osc1SawLevel>";
    for (int k = 0; k < extraElements; ++k)
        text << "<e" << juce::String::toHexString(first + k) << " a" << juce::String::toHexString(first + k) << "=\"\"/>";
    text << "</Parameters></ZORProgram></CurrentProgram></ZORState>\r\n";
    return text.toString();
}

void scan(benchmark::State& state, bool distinct)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("zor-preset-names-bench-" + juce::String((int) ::getpid()));
    juce::XmlElement into("UserPresets");
    UserPresets::Summary summary;

    for (auto _ : state)
    {
        state.PauseTiming();
        folder.deleteRecursively();
        folder.createDirectory();
        for (int i = 0; i < numPresets; ++i)
        {
            folder.getChildFile("p" + juce::String(i) + ".xml")
                .replaceWithText(presetText(i, distinct ? nameCounter : 0), false, false, nullptr);
            nameCounter += extraElements;
        }
        state.ResumeTiming();
        summary = UserPresets::scan(folder, into);
    }

    state.counters["kept"] = summary.loaded;
    state.counters["refused"] = summary.refused;
    state.counters["unread"] = summary.leftUnread;
    folder.deleteRecursively();
}

const bool registered = [] {
    for (const bool distinct : { true, false })
        benchmark::RegisterBenchmark(distinct ? "PresetScan/distinctNames" : "PresetScan/sharedNames",
                                     [distinct](benchmark::State& s) { scan(s, distinct); })
            ->Iterations(1)
            ->Repetitions(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();
} // namespace
