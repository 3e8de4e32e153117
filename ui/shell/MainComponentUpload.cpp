// Uploading the current program to the online library.

#include "ui/shell/MainComponentBase.h"

#include "widgets/Q7AlertComponent.h"

void MainComponentBase::uploadCurrentProgram()
{
    juce::Component::SafePointer<MainComponentBase> self (this);
    q7juce::Q7AlertComponent::showYesNoAlert (
        this, "Upload your program", "You can upload your program only. Do you agree?", [self] (int result) {
            if (result != 1 || self == nullptr)
                return;
            auto onFinished = [self] (bool succeeded) {
                if (succeeded && self != nullptr)
                    q7juce::Q7AlertComponent::showOkAlert (self, "Upload Successful",
                                                           "The program has been uploaded successfully!", {});
            };
            (new UploadTask (self->processor, onFinished, self->startUploadToken()))->launch();
        });
}

zor::online::CancelToken MainComponentBase::startUploadToken()
{
    uploadCancel = zor::online::CancelToken();
    return uploadCancel;
}

//==============================================================================
UploadSender::UploadSender (ZorAudioProcessor* p, zor::online::CancelToken cancel)
    : link (p->getUploadLink()), token (std::move (cancel))
{
    // Gathered here, on the message thread: the sending thread reads nothing of the processor.
    upload = p->prepareUpload();
}

void UploadSender::send (ResultCallback onResult)
{
    auto cancelToken = token;
    ZorAudioProcessor::sendUpload (upload, link, [cancelToken, onResult = std::move (onResult)] (bool result) {
        juce::MessageManager::callAsync ([cancelToken, onResult, result] {
            onResult (result, cancelToken.isCancelled());
        });
    }, token);
}

//==============================================================================
MainComponentBase::UploadTask::UploadTask (ZorAudioProcessor* p, std::function<void (bool)> finished,
                                           zor::online::CancelToken token)
    : juce::ThreadWithProgressWindow ("Uploading...", false, true, 10000),
      onFinished (std::move (finished)),
      sender (p, std::move (token))
{
    addListener (this);
}

MainComponentBase::UploadTask::~UploadTask()
{
    // Ends a thread that is still waiting for its reply before the window goes.
    sender.cancel();
    stopThread (10000);
    removeListener (this);
}

void MainComponentBase::UploadTask::launch()
{
    launchThread();
}

void MainComponentBase::UploadTask::run()
{
    setStatusMessage ("Uploading...");
    // The task is deleted only on the message thread, after its thread has posted the result.
    sender.send ([this] (bool result, bool cancelled) {
        if (! cancelled && onFinished)
            onFinished (result);
        delete this;
    });
}

void MainComponentBase::UploadTask::exitSignalSent()
{
    // Cancel in the window: the request stops at once, and its late result is dropped.
    sender.cancel();
}

void MainComponentBase::UploadTask::threadComplete (bool) {}
