#include "platform/FileChooser.h"

#include <memory>

namespace zor::platform
{
namespace
{
FileChooserHandler& installedHandler()
{
    static FileChooserHandler handler;
    return handler;
}

// The framework's asynchronous chooser must outlive its dialog: the chooser is kept until
// its callback has run. One dialog at a time; a new request replaces an open one.
void showDialog (const FileChooserRequest& request, FileChooserCallback callback)
{
    static std::unique_ptr<juce::FileChooser> open;

    open = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.patterns, true);

    int flags = juce::FileBrowserComponent::canSelectFiles;
    if (request.mode == FileChooserRequest::Mode::save)
    {
        flags |= juce::FileBrowserComponent::saveMode;
        if (request.warnAboutOverwriting)
            flags |= juce::FileBrowserComponent::warnAboutOverwriting;
    }
    else
    {
        flags |= juce::FileBrowserComponent::openMode;
    }

    auto* chooser = open.get();
    chooser->launchAsync (flags, [callback = std::move (callback), chooser] (const juce::FileChooser& fc)
    {
        const auto result = fc.getResult();
        if (open.get() == chooser)
            juce::MessageManager::callAsync ([] { open.reset(); });
        if (callback)
            callback (result);
    });
}
} // namespace

void chooseFile (const FileChooserRequest& request, FileChooserCallback callback)
{
    if (auto& handler = installedHandler())
        handler (request, std::move (callback));
    else
        showDialog (request, std::move (callback));
}

void setFileChooserHandler (FileChooserHandler handler)
{
    installedHandler() = std::move (handler);
}

} // namespace zor::platform
