/*
 * Holds the one definition of the JUCE initialiser the wrapper suites share.
 */
#include "WrapperFixture.h"

std::unique_ptr<juce::ScopedJuceInitialiser_GUI> wrappertest::WrapperTest::initialiser;
