#pragma once

// Shared pieces of the libFuzzer targets.

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"
#include "engine/fx/Q7fxCore.h"
#include "processor/ProgramXml.h"

#include <juce_core/juce_core.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zor::fuzz
{
// The readers under test take files: the input goes to one scratch file per process.
inline juce::File writeScratchFile(const uint8_t* data, size_t size)
{
    static const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                       .getChildFile("zor-fuzz-" + juce::String((int) ::getpid()));
    file.replaceWithData(data, size);
    return file;
}

// The instrument's effect chain, built once.
inline const std::vector<Q7fxCore*>& effectChain()
{
    static auto chain = zor::fx::createEffectChain();
    static const std::vector<Q7fxCore*> pointers = [] {
        std::vector<Q7fxCore*> list;
        for (auto& effect : chain)
            list.push_back(effect.get());
        return list;
    }();
    return pointers;
}

inline std::vector<const Q7fxCore*> constEffectChain()
{
    return { effectChain().begin(), effectChain().end() };
}

// Loads a program tree's engine part and effect part as the processor loads them; values
// must stay within their tables whatever the tree says.
inline void loadProgramAndCheck(const juce::XmlElement& root)
{
    // The engine takes the program's values through its setters, which keep them in range.
    static ZorCore engine;
    ZorCore::Program program;
    if (ProgramXml::readEngineProgram(root, program, false))
    {
        engine.setProgram(program);
        for (int i = 0; i < ZorCore::numParameters; ++i)
        {
            const auto& info = ZorCore::parameterInfo[i];
            const float v = engine.program.values[i];
            if (!std::isfinite(v) || v < info.min || v > info.max)
                __builtin_trap();
        }
    }

    static const auto defaults = ProgramXml::createDefaultEffectSettings();
    std::vector<const juce::XmlElement*> defaultList;
    for (auto& d : defaults)
        defaultList.push_back(d.get());

    const auto& effects = effectChain();
    ProgramXml::loadEffectPart(root, effects, defaultList, nullptr);
    for (const auto* effect : effects)
        for (unsigned p = 0; p < effect->getNumberOfParameters(); ++p)
        {
            const auto* info = effect->getParameterInfo(p);
            const float v = effect->getParameterValue(p);
            if (info != nullptr && (!std::isfinite(v) || v < std::min(info->min, info->max) || v > std::max(info->min, info->max)))
                __builtin_trap();
        }
}
} // namespace zor::fuzz
