#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The 32 factory sounds and the bank built from them: programs 0 to 31 are the sounds,
// 32 to 127 copies of program 0; author "VELMAR", comment "Factory Preset" (one program
// has an empty comment), a fresh PatchMD5 each.
constexpr int numFactorySounds = 32;
constexpr int numFactoryPrograms = 128;

const char* factorySoundName (int index);

// The "Programs" element of the whole bank.
std::unique_ptr<juce::XmlElement> buildFactoryBank();
