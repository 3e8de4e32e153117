#include "ui/app/ZorStandAloneApp.h"

// The standalone program's application object; the framework's program entry calls this
// once. Kept apart from the application class so that only the standalone program links it.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ZorStandAloneApp();
}
