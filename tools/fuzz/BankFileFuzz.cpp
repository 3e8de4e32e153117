// libFuzzer entry for the bank file: whatever lies on disk as "Default.zorpresets" is read
// as the processor reads it when it starts (the safe reader, the bank's limit, the check an
// import passes and the completion of every program), and every program of a bank it keeps
// is fingerprinted and read as a MIDI program change would prepare it. Any bytes must give a
// bank or a clean refusal (which sets the file aside), never a crash, a hang or a read out
// of bounds, and a bank kept is always a bank whose file the reader reads again.
//
//   ninja -C <build> bank_file_fuzzer
//   <build>/tools/fuzz/bank_file_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/bank

#include "tools/fuzz/FuzzSupport.h"

#include "engine/ZorCore.h"
#include "processor/ProgramBank.h"
#include "processor/ProgramXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = zor::fuzz::writeScratchFile(data, size);
    juce::String error;
    bool completed = false;
    const auto effects = zor::fuzz::constEffectChain();
    auto bank = ProgramBank::readCompletedBank(file, effects, error, completed);
    if (bank == nullptr)
    {
        if (error.isEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    const auto bytes = ProgramBank::toFileBytes(*bank);
    if (ProgramBank::checkBank(*bank).isNotEmpty() || bank->getNumChildElements() > ProgramBank::maxPrograms
        || ProgramBank::checkFileBytes(bytes).isNotEmpty())
        __builtin_trap();

    for (int i = 0; i < bank->getNumChildElements() && i < 256; ++i)
    {
        const auto* program = bank->getChildElement(i);
        ProgramBank::normaliseProgram(*program, effects);
        ProgramBank::getProgramAuthor(bank.get(), i);
        ProgramBank::getProgramComment(bank.get(), i);
        ZorCore::Program values;
        ProgramXml::readEngineProgram(*program, values, false);
        ProgramXml::readEffectValues(*program, effects, {});
    }
    return 0;
}
