#pragma once

#include <juce_core/juce_core.h>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IUnitHandler;
}
} // namespace Steinberg

namespace zor::wrapper
{
// The VST3 host's unit handler, through which the plug-in tells its host that the names of
// its programs changed (the framework's VST3 client has no such message). The handler
// arrives with the host's component handler; a host without one is never told.
class HostUnitHandler
{
public:
    HostUnitHandler() = default;
    ~HostUnitHandler();

    // The host's component handler, or null when it lets go of it; any thread.
    void setComponentHandler(Steinberg::FUnknown* componentHandler);

    // Tells the host that every program name may have changed, so that it reads them again.
    // False when there is no host to tell. Any thread but the audio thread.
    bool notifyProgramListChanged();

    // The id the framework's VST3 client gives its only program list: that of its program
    // parameter.
    static constexpr int32_t programListId = 0x70727374; // 'prst'

private:
    juce::CriticalSection lock;
    Steinberg::Vst::IUnitHandler* handler = nullptr; // holds a reference

    JUCE_DECLARE_NON_COPYABLE(HostUnitHandler)
};
} // namespace zor::wrapper
