/*
 * Keeps one counted reference to the host's unit handler and swaps or uses it under a lock, so a
 * notification never meets a handler released by another thread.
 */
#include "wrapper/HostUnitHandler.h"

#include <pluginterfaces/vst/ivstunits.h>

#include <utility>

namespace zor::wrapper
{
HostUnitHandler::~HostUnitHandler()
{
    setComponentHandler(nullptr);
}

void HostUnitHandler::setComponentHandler(Steinberg::FUnknown* componentHandler)
{
    Steinberg::Vst::IUnitHandler* found = nullptr;
    if (componentHandler != nullptr
        && componentHandler->queryInterface(Steinberg::Vst::IUnitHandler_iid, (void**) &found) != Steinberg::kResultOk)
        found = nullptr;

    Steinberg::Vst::IUnitHandler* previous = nullptr;
    {
        const juce::ScopedLock sl(lock);
        previous = std::exchange(handler, found);
    }
    // queryInterface added the reference given back here. Releasing after the lock is dropped
    // keeps the host's release code from running under it.
    if (previous != nullptr)
        previous->release();
}

bool HostUnitHandler::notifyProgramListChanged()
{
    // Held while the host reads the names, so that the handler stays for the call.
    const juce::ScopedLock sl(lock);
    if (handler == nullptr)
        return false;
    handler->notifyProgramListChange(programListId, Steinberg::Vst::kAllProgramInvalid);
    return true;
}
} // namespace zor::wrapper
