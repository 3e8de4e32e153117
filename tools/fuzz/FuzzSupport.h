#pragma once

// Shared pieces of the libFuzzer targets.

#include "engine/fx/EffectChain.h"
#include "engine/fx/Q7fxCore.h"

#include <juce_core/juce_core.h>

#include <unistd.h>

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
} // namespace zor::fuzz
