// libsecret's headers come first: they pull in GLib, whose macros must not meet JUCE's.
#include <libsecret/secret.h>

#include "platform/CredentialStore.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zor::platform
{
namespace
{
const SecretSchema* tripKeySchema()
{
    // Lookup and store share this schema and pass the same two attributes, so renaming an
    // attribute would leave keys already stored unfindable. The null name ends the attribute list.
    static const SecretSchema schema = {
        "com.velmar.ZOR3.Credential",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
    };
    return &schema;
}

// Cancels a libsecret call that has not come back in time: a locked keyring may want to show
// an unlock prompt that no one can answer, and the message thread must not hang on it.
class CallWatchdog
{
public:
    explicit CallWatchdog (int timeoutMs)
        : cancellable (g_cancellable_new()),
          thread ([this, timeoutMs] {
              std::unique_lock<std::mutex> lock (mutex);
              // wait_for gives false only when the time runs out with finished still false. The
              // cancelled call then returns an error, which read and write treat as a lost
              // service. The predicate also covers a call that ends before this thread starts
              // waiting.
              if (! condition.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return finished; }))
                  g_cancellable_cancel (cancellable);
          })
    {
    }

    // Wakes the timer as soon as the guarded call is over, without waiting out the timeout. The
    // join comes before the unref because the thread may still be using the cancellable.
    ~CallWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        condition.notify_all();
        thread.join();
        g_object_unref (cancellable);
    }

    GCancellable* get() const noexcept { return cancellable; }

private:
    GCancellable* cancellable;
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    // Must stay the last member: the thread starts during construction and uses the mutex,
    // condition and finished, which have to be initialised before it.
    std::thread thread;
};
} // namespace

// The bus check runs once, here. Without a bus, read and write never enter libsecret, and nothing
// sets serviceAvailable back to true later.
SecretServiceCredentialStore::SecretServiceCredentialStore (juce::String serviceName, juce::String accountName, int timeout)
    : service (std::move (serviceName)),
      account (std::move (accountName)),
      timeoutMs (timeout),
      serviceAvailable (hasSessionBus())
{
}

bool SecretServiceCredentialStore::hasSessionBus()
{
    // An empty variable counts as unset, so the check falls through to the socket path, for
    // example /run/user/1000/bus.
    if (auto* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;

    // GLib's default when the variable is unset; without it GLib would try to autolaunch a bus.
    if (auto* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
        return juce::File (juce::String (runtime)).getChildFile ("bus").exists();

    return false;
}

CredentialStore::ReadResult SecretServiceCredentialStore::read (juce::String& secret)
{
    if (serviceAvailable)
    {
        GError* error = nullptr;
        gchar* password = nullptr;
        {
            CallWatchdog watchdog (timeoutMs);
            password = secret_password_lookup_sync (tripKeySchema(), watchdog.get(), &error,
                                                    "service", service.toRawUTF8(),
                                                    "account", account.toRawUTF8(),
                                                    nullptr);
        }

        if (error == nullptr)
        {
            // No error and no password means the service answered but holds no such item; a key
            // that write kept in memory then takes its place.
            if (password == nullptr)
                return memory.hasSecret ? memory.read (secret) : ReadResult::notFound;

            secret = juce::String::fromUTF8 (password);
            secret_password_free (password);
            return ReadResult::found;
        }

        std::fprintf (stderr, "Secret Service unavailable: %s\n", error->message);
        g_error_free (error);
        serviceAvailable = false;
        // A key set earlier in this run is still known; otherwise the read failed.
        return memory.hasSecret ? memory.read (secret) : ReadResult::failed;
    }

    // Asking memory without the hasSecret check would turn an unreachable service into notFound
    // instead of failed.
    return memory.hasSecret ? memory.read (secret) : ReadResult::failed;
}

bool SecretServiceCredentialStore::write (const juce::String& secret)
{
    // Memory gets the secret first, so read can still return it during this run when the service
    // is missing or the store below fails, even though the result is then false.
    memory.write (secret);

    if (! serviceAvailable)
        return false;

    GError* error = nullptr;
    gboolean stored = FALSE;
    {
        CallWatchdog watchdog (timeoutMs);
        // The label is only for display, "ZOR3 trip key" for the system store; lookups go by the
        // two attributes.
        stored = secret_password_store_sync (tripKeySchema(), SECRET_COLLECTION_DEFAULT,
                                             (service + " trip key").toRawUTF8(),
                                             secret.toRawUTF8(), watchdog.get(), &error,
                                             "service", service.toRawUTF8(),
                                             "account", account.toRawUTF8(),
                                             nullptr);
    }

    if (error != nullptr)
    {
        std::fprintf (stderr, "Secret Service unavailable: %s\n", error->message);
        g_error_free (error);
        serviceAvailable = false;
        return false;
    }

    return stored == TRUE;
}

std::unique_ptr<CredentialStore> createSystemCredentialStore()
{
    return std::make_unique<SecretServiceCredentialStore> ("ZOR3", "TripKey");
}

} // namespace zor::platform
