#pragma once

#include <string>

#include <juce_core/juce_core.h>

namespace zor::platform
{

// The per-user folder for application data (what other desktops call "Application
// Support"). In order of precedence:
//   $ZOR_DATA_HOME                 (lets tests and portable set-ups keep data elsewhere)
//   $XDG_DATA_HOME                 (only when it is an absolute path, as the XDG rules say)
//   $HOME/.local/share             (the home folder from the password database when HOME is unset)
// The folder is not created here; whoever writes below it creates what it needs.
class UserDataFolder
{
public:
    static constexpr const char* overrideVariable = "ZOR_DATA_HOME";

    // The folder's path without a trailing slash ("/" stays "/"); empty when no folder
    // can be determined.
    static std::string getPath();

    // The same folder as a file object; a default (empty) juce::File when none is known.
    static juce::File getFolder();
};

} // namespace zor::platform
