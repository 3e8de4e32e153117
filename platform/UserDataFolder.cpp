/*
 * Settles the data folder from environment variables and the password database, reading them anew
 * on each call. getPath works on plain strings and may return a relative override; getFolder
 * builds on it and accepts only absolute paths.
 */
#include "platform/UserDataFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zor::platform
{

namespace
{
    std::string environmentValue (const char* name)
    {
        const char* value = std::getenv (name);
        // Unset and empty look the same to callers, so an empty variable falls through to the next
        // choice.
        return value != nullptr ? std::string (value) : std::string();
    }

    std::string withoutTrailingSlashes (std::string path)
    {
        // The length check keeps "/" whole, while "/data//" becomes "/data".
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }

    std::string homeFolder()
    {
        auto home = environmentValue ("HOME");
        if (! home.empty())
            return home;

        // Services started without a login environment have no HOME.
        if (const passwd* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
            return entry->pw_dir;

        return {};
    }
}

std::string UserDataFolder::getPath()
{
    if (auto overridden = environmentValue (overrideVariable); ! overridden.empty())
        return withoutTrailingSlashes (overridden);

    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (auto xdg = environmentValue ("XDG_DATA_HOME"); ! xdg.empty() && xdg.front() == '/')
        return withoutTrailingSlashes (xdg);

    auto home = homeFolder();
    if (home.empty())
        return {};

    // A home of "/" gives "/.local/share" and "/home/user/" gives "/home/user/.local/share", with
    // one slash between the parts either way.
    return withoutTrailingSlashes (home) + (home == "/" ? "" : "/") + ".local/share";
}

juce::File UserDataFolder::getFolder()
{
    const auto path = getPath();
    if (path.empty() || path.front() != '/')
        return {};
    return juce::File (juce::String (path));
}

} // namespace zor::platform
