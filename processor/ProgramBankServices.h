#pragma once

#include "platform/PlatformServices.h"
#include "processor/ProgramBank.h"
#include "processor/ZorAudioProcessor.h"

#include <memory>

// What the processor's bank and settings operations stand on: the platform services of the
// instance (containers, credential store, system language) and the bank helper over
// `programBank`. The services outlive the settings and the bank that refer to them.
struct ZorAudioProcessor::BankServices
{
    zor::platform::PlatformServices platform;
    std::unique_ptr<ProgramBank> bank;
};
