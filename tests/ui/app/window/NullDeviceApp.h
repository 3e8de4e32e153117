#pragma once

#include "ui/app/window/NullAudioDevice.h"

#include "ui/shell/StandaloneWindow.h"
#include "ui/app/ZorStandAloneApp.h"

// The application with the null device in place of whatever the system offers.
class NullDeviceApp : public ZorStandAloneApp
{
public:
    juce::StandaloneFilterWindow* createWindow() override
    {
        auto* window = ZorStandAloneApp::createWindow();
        auto& devices = window->getDeviceManager();
        devices.addAudioDeviceType (std::make_unique<NullAudioDeviceType>());
        devices.setCurrentAudioDeviceType ("Null", true);
        return window;
    }
};

// Makes this process a standalone application, as the real program is: the framework then
// installs its X error handlers, which let a window manager's missing atoms pass. Call it
// from a static initialiser of the test program.
inline bool registerNullDeviceApp()
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new NullDeviceApp(); };
    return true;
}
