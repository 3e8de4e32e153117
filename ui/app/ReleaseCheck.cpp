/*
 * Starts the update check for a processor through a replaceable function object: the entry point
 * claims the processor's flag, then calls the installed starter or, when that is empty, the
 * default one.
 */
#include "ui/app/ReleaseCheck.h"

#include "online/UpdateCheck.h"
#include "processor/ZorAudioProcessor.h"

#include <exception>

namespace zor::shell
{
namespace
{
ReleaseCheckStarter& installedStarter()
{
    // Built on first use, and empty until a starter is installed.
    static ReleaseCheckStarter starter;
    return starter;
}

void startDefault (juce::Component& anchor)
{
    zor::updatecheck::maybeStartUpdateCheck (anchor,
                                             zor::updatecheck::getProductId(),
                                             zor::updatecheck::getInstalledVersion());
}
} // namespace

void startReleaseCheck (ZorAudioProcessor& processor, juce::Component& anchor)
{
    // exchange sets and reads the flag in one step, so of two calls only one goes on; the flag
    // stays set when the start throws.
    if (processor.updateCheckStarted.exchange (true))
        return;

    try
    {
        if (auto& starter = installedStarter())
            starter (anchor);
        else
            startDefault (anchor);
    }
    catch (const std::exception&)
    {
        // No thread for the check (std::system_error and the like): this run goes without it.
    }
}

void setReleaseCheckStarter (ReleaseCheckStarter starter)
{
    installedStarter() = std::move (starter);
}

} // namespace zor::shell
