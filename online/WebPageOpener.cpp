#include "online/WebPageOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace zor::online
{
namespace
{
std::function<bool(const juce::StringArray&)>& replacedOpener()
{
    static std::function<bool(const juce::StringArray&)> opener;
    return opener;
}

// The opener is started through "setsid --fork", which starts it in a session of its own
// and returns at once: the opener is never this program's child, so no thread of this
// program has to stay behind to reap it (a plug-in may be unloaded meanwhile).
bool startDetached(const juce::StringArray& arguments)
{
    std::vector<std::string> texts { "setsid", "--fork" };
    for (auto& a : arguments)
        texts.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

bool isOpenableWebAddress(const juce::String& url)
{
    if (!url.startsWith("https://") || url.length() <= 8 || url.length() > 2048)
        return false;
    const auto host = url.substring(8).upToFirstOccurrenceOf("/", false, false);
    if (host.isEmpty() || host.containsChar('@'))
        return false;
    return url.containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:?=&%#+,@");
}

juce::StringArray makeOpenCommand(const juce::String& url)
{
    if (!isOpenableWebAddress(url))
        return {};
    return { "xdg-open", url };
}

bool openWebPage(const juce::String& url)
{
    const auto command = makeOpenCommand(url);
    if (command.isEmpty())
        return false;
    if (auto& opener = replacedOpener())
        return opener(command);
    return startDetached(command);
}

ScopedWebPageOpener::ScopedWebPageOpener(std::function<bool(const juce::StringArray&)> run)
{
    replacedOpener() = std::move(run);
}

ScopedWebPageOpener::~ScopedWebPageOpener()
{
    replacedOpener() = nullptr;
}

} // namespace zor::online
