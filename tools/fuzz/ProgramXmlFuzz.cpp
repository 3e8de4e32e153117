// libFuzzer entry for the program loader: a program file, a user preset or an online
// patch is parsed through the safe reader, and its engine part and effect part are loaded
// as the processor loads them. Values must stay within their tables whatever the text.
//
//   ninja -C <build> program_xml_fuzzer
//   <build>/tools/fuzz/program_xml_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/program

#include "tools/fuzz/FuzzSupport.h"

#include "engine/ZorCore.h"
#include "processor/ProgramXml.h"
#include "processor/SafeXml.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto result = SafeXml::parse(data, size);
    if (result.root == nullptr)
        return 0;

    // The engine takes the program's values through its setters, which keep them in range.
    static ZorCore engine;
    ZorCore::Program program;
    if (ProgramXml::readEngineProgram(*result.root, program, false))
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

    const auto& effects = zor::fuzz::effectChain();
    ProgramXml::loadEffectPart(*result.root, effects, defaultList, nullptr);
    for (const auto* effect : effects)
        for (unsigned p = 0; p < effect->getNumberOfParameters(); ++p)
        {
            const auto* info = effect->getParameterInfo(p);
            const float v = effect->getParameterValue(p);
            if (info != nullptr && (!std::isfinite(v) || v < std::min(info->min, info->max) || v > std::max(info->min, info->max)))
                __builtin_trap();
        }
    return 0;
}
