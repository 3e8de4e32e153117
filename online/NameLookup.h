#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace zor::online
{

// A host-name lookup that can be given up at any moment. The system's resolver may take as
// long as its name service likes (30 s is common when a server does not answer); an exchange
// waits for the lookup in short slices and abandons it at its time limit or on a cancel.
// An abandoned lookup is left to the C library, which ends it by itself: no thread of this
// program waits for it, so nothing of the program runs once the lookup ends.
class NameLookup
{
public:
    enum class State
    {
        pending,
        found,
        failed
    };

    // Never waits for the lookup.
    virtual ~NameLookup() = default;

    // Waits at most `waitMs` for the lookup to end; its state then.
    virtual State wait(int waitMs) = 0;

    // The numeric addresses found ("192.0.2.7", "2001:db8::7"), once found.
    virtual juce::StringArray getAddresses() const = 0;
};

// Starts looking up `host` with the system's resolver, or with the one a test installed.
std::unique_ptr<NameLookup> startNameLookup(const juce::String& host);

// Tests: lookups are started with `start` while this lives (a resolver that stalls, one
// that names a fixed address).
class ScopedNameLookup
{
public:
    using Starter = std::function<std::unique_ptr<NameLookup>(const juce::String& host)>;
    explicit ScopedNameLookup(Starter start);
    ~ScopedNameLookup();

private:
    JUCE_DECLARE_NON_COPYABLE(ScopedNameLookup)
};

} // namespace zor::online
