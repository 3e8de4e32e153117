#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zor::platform
{

// Every file dialog of the program goes through here, so that tests can answer the
// question themselves and no dialog ever opens under test.
struct FileChooserRequest
{
    enum class Mode { open, save };

    Mode mode = Mode::open;
    juce::String title;
    juce::File initialLocation;
    juce::String patterns;          // "*.zorprog" and the like; empty for any file
    bool warnAboutOverwriting = true; // save mode only
};

// Receives the chosen file, or juce::File() when the user cancelled. Called on the message
// thread.
using FileChooserCallback = std::function<void (const juce::File&)>;

// What answers a request: shows a dialog (the framework's asynchronous file chooser) or, in
// tests, answers directly.
using FileChooserHandler = std::function<void (const FileChooserRequest&, FileChooserCallback)>;

// Asks for a file. Message thread.
void chooseFile (const FileChooserRequest& request, FileChooserCallback callback);

// Replaces the handler (tests); an empty handler restores the framework's dialog.
void setFileChooserHandler (FileChooserHandler handler);

} // namespace zor::platform
