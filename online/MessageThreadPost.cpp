#include "online/MessageThreadPost.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace zor::online
{
namespace
{
// Guards the gate and every post through it, so that the gate cannot close (and the message
// manager go) while a post is under way.
std::mutex gateLock;

class Gate : private juce::DeletedAtShutdown
{
public:
    static Gate* open;  // the open gate, if any (guarded by gateLock)

    ~Gate() override
    {
        const std::lock_guard<std::mutex> guard(gateLock);
        if (open == this)
            open = nullptr;
    }
};

Gate* Gate::open = nullptr;
} // namespace

void openMessageThreadPosts()
{
    const std::lock_guard<std::mutex> guard(gateLock);
    if (Gate::open == nullptr)
        Gate::open = new Gate();
}

bool postToMessageThread(std::function<void()> f)
{
    const std::lock_guard<std::mutex> guard(gateLock);
    if (Gate::open == nullptr)
        return false;
    return juce::MessageManager::callAsync(std::move(f));
}

} // namespace zor::online
