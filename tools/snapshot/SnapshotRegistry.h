#pragma once

// The registry of the snapshot tool (zor_snapshot): each area of the interface adds a file
// <Area>Snapshots.cpp to this folder with static Registration objects, one per component or
// variant ("Q7AlertComponent:yesno", "IphoneOscEditor", ...). A factory returns the component
// already at its own size; the tool paints it, at the scale asked for, into a PNG.
//
//   static zor::snapshot::Registration alert ("Q7AlertComponent:ok", [] (zor::snapshot::Context& c) {
//       return std::make_unique<...> (...);
//   });

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ZorAudioProcessor;

namespace zor::snapshot
{

class Context // one per run
{
public:
    Context (std::map<juce::String, juce::String> states, float scale);
    ~Context();

    // Created on first use, with a temporary data home (settings, bank and wave cache go
    // there and are deleted at exit) and in-memory platform services.
    ZorAudioProcessor& processor();

    // The processor on the program given as --state program=N, else on the fallback.
    ZorAudioProcessor& processorOnProgram (int fallbackProgram);

    // A value given on the command line as --state KEY=VALUE, else the fallback.
    juce::String state (const juce::String& key, const juce::String& fallback = {}) const;

    // The scale the component is painted at (--scale, 1 by default).
    float scale() const;

private:
    std::map<juce::String, juce::String> states;
    float paintScale = 1.0f;
    juce::File dataHome;
    std::optional<std::string> previousDataHome;
    std::unique_ptr<ZorAudioProcessor> instrument;
};

using Factory = std::function<std::unique_ptr<juce::Component> (Context&)>;

struct Registration
{
    Registration (const juce::String& name, Factory factory);
};

// Every registered name with its factory, sorted by name.
const std::map<juce::String, Factory>& registeredSnapshots();

} // namespace zor::snapshot
