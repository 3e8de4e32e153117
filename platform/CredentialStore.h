#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zor::platform
{

// The one secret the instrument keeps: the user's trip key for the online library.
// A store answers whether a read found a key, found none, or failed; a failed read must
// never be mistaken for "no key" by callers that write back what they read.
class CredentialStore
{
public:
    enum class ReadResult
    {
        found,
        notFound,
        failed
    };

    virtual ~CredentialStore() = default;

    virtual ReadResult read (juce::String& secret) = 0;

    // True only when the store confirmed that it holds the secret.
    virtual bool write (const juce::String& secret) = 0;
};

// A store living in memory for the run (the fallback when no system store answers, and the
// test double). Reads and writes can be made to fail.
class MemoryCredentialStore : public CredentialStore
{
public:
    ReadResult read (juce::String& secret) override
    {
        ++numReads;
        if (failReads)
            return ReadResult::failed;
        if (! hasSecret)
            return ReadResult::notFound;
        secret = stored;
        return ReadResult::found;
    }

    bool write (const juce::String& secret) override
    {
        ++numWrites;
        if (failWrites)
            return false;
        stored = secret;
        hasSecret = true;
        return true;
    }

    bool failReads = false;
    bool failWrites = false;
    bool hasSecret = false;
    juce::String stored;
    int numReads = 0;
    int numWrites = 0;
};

// The desktop's Secret Service (GNOME Keyring, KWallet and the like) through libsecret.
// When no session bus or no service answers within a short time, the secret stays in memory
// for the run: it is never written anywhere in clear.
class SecretServiceCredentialStore : public CredentialStore
{
public:
    // service and account name the item; timeoutMs bounds every call to the service.
    SecretServiceCredentialStore (juce::String service, juce::String account, int timeoutMs = 3000);

    ReadResult read (juce::String& secret) override;
    bool write (const juce::String& secret) override;

    // False once the service failed to answer; later calls then go to memory only.
    bool isServiceAvailable() const noexcept { return serviceAvailable; }

    // True when a session bus address is known, so that talking to it cannot start one.
    static bool hasSessionBus();

private:
    juce::String service, account;
    int timeoutMs;
    bool serviceAvailable;
    MemoryCredentialStore memory;
};

// The store the instrument uses on this system.
std::unique_ptr<CredentialStore> createSystemCredentialStore();

} // namespace zor::platform
