/*
 * Gives the app tests one shared program file and a name with markup characters.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace app_test
{

inline const juce::File fixtureProgram = juce::File (ZOR_TEST_DATA_DIR).getChildFile ("program/fixed_program.zorprog");
inline const juce::String fixtureName = "Fixture <Lead> & \"Co\"";

} // namespace app_test
